#!/usr/bin/env python3
"""Checks winget manifests against the rules of manifest schema 1.10.0 that
matter for a package of one installer: the required fields of each manifest
type, their patterns, lengths and enumerations, and that the three files are
one package.

    check_manifests.py DIR IDENTIFIER VERSION SHA256

Prints each rule broken, a line each, and ends with 1 when there is one.
"""
import os
import re
import sys

import yaml

MANIFEST_VERSION = "1.10.0"
IDENTIFIER = re.compile(r'^[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}$')
VERSION = re.compile(r'^[^\\/:*?"<>|\x01-\x1f]+$')
URL = re.compile(r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$")
SHA256 = re.compile(r"^[A-Fa-f0-9]{64}$")
INSTALLER_TYPES = {"msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa",
                   "portable"}
ARCHITECTURES = {"x86", "x64", "arm", "arm64", "neutral"}
SCOPES = {"user", "machine"}
UPGRADE_BEHAVIORS = {"install", "uninstallPrevious", "deny"}
INSTALL_MODES = {"interactive", "silent", "silentWithProgress"}
RESPONSES = {"packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse",
             "missingDependency", "diskFull", "insufficientMemory", "invalidParameter",
             "noNetwork", "contactSupport", "rebootRequiredToFinish", "rebootRequiredForInstall",
             "rebootInitiated", "cancelledByUser", "alreadyInstalled", "downgrade",
             "blockedByPolicy", "systemNotSupported", "custom"}
SWITCHES = {"Silent", "SilentWithProgress", "Interactive", "InstallLocation", "Log", "Upgrade",
            "Custom", "Repair"}
REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType",
                "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher",
                      "PackageName", "License", "ShortDescription", "ManifestType",
                      "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType",
                  "ManifestVersion"],
}
LENGTHS = {"Publisher": (2, 256), "PackageName": (2, 256), "License": (3, 512),
           "ShortDescription": (3, 256)}

broken = []


def rule(ok, text):
    if not ok:
        broken.append(text)


def check(manifest, identifier, version, sha256):
    kind = manifest.get("ManifestType")
    rule(kind in REQUIRED, f"ManifestType {kind!r} is none of {sorted(REQUIRED)}")
    for field in REQUIRED.get(kind, []):
        rule(field in manifest, f"{kind}: {field} is missing")
    rule(manifest.get("ManifestVersion") == MANIFEST_VERSION, f"{kind}: ManifestVersion")
    rule(manifest.get("PackageIdentifier") == identifier, f"{kind}: PackageIdentifier")
    rule(bool(IDENTIFIER.match(str(manifest.get("PackageIdentifier", "")))) and
         len(manifest.get("PackageIdentifier", "")) <= 128, f"{kind}: PackageIdentifier pattern")
    rule(isinstance(manifest.get("PackageVersion"), str) and
         manifest.get("PackageVersion") == version, f"{kind}: PackageVersion {version}, a text")
    rule(bool(VERSION.match(str(manifest.get("PackageVersion", "")))), f"{kind}: version pattern")
    if kind == "version":
        rule(manifest.get("DefaultLocale") == "en-US", "version: DefaultLocale")
    if kind == "defaultLocale":
        for field, (least, most) in LENGTHS.items():
            value = manifest.get(field, "")
            rule(isinstance(value, str) and least <= len(value) <= most,
                 f"defaultLocale: {field} of {least} to {most} characters")
        if "PublisherUrl" in manifest:
            rule(bool(URL.match(manifest["PublisherUrl"])), "defaultLocale: PublisherUrl")
    if kind == "installer":
        rule(manifest.get("InstallerType") in INSTALLER_TYPES, "installer: InstallerType")
        rule(manifest.get("Scope") in SCOPES, "installer: Scope")
        rule(manifest.get("UpgradeBehavior") in UPGRADE_BEHAVIORS, "installer: UpgradeBehavior")
        rule(set(manifest.get("InstallModes", [])) <= INSTALL_MODES, "installer: InstallModes")
        switches = manifest.get("InstallerSwitches", {})
        rule(set(switches) <= SWITCHES, "installer: InstallerSwitches names")
        rule(all(isinstance(v, str) and 1 <= len(v) <= 512 for v in switches.values()),
             "installer: switches of 1 to 512 characters")
        rule("Silent" in switches or "SilentWithProgress" in switches,
             "installer: an exe installer without Silent or SilentWithProgress")
        codes = manifest.get("ExpectedReturnCodes", [])
        rule(len(codes) <= 128, "installer: at most 128 ExpectedReturnCodes")
        for code in codes:
            rule(isinstance(code.get("InstallerReturnCode"), int) and
                 code.get("InstallerReturnCode") != 0, f"installer: return code {code}")
            rule(code.get("ReturnResponse") in RESPONSES, f"installer: ReturnResponse of {code}")
        success = manifest.get("InstallerSuccessCodes", [])
        rule(not set(success) & {c.get("InstallerReturnCode") for c in codes},
             "installer: a code both a success and an expected return code")
        installers = manifest.get("Installers", [])
        rule(1 <= len(installers) <= 1024, "installer: 1 to 1024 Installers")
        for installer in installers:
            for field in ("Architecture", "InstallerUrl", "InstallerSha256"):
                rule(field in installer, f"installer: an installer without {field}")
            rule(installer.get("Architecture") in ARCHITECTURES, "installer: Architecture")
            url = installer.get("InstallerUrl", "")
            rule(bool(URL.match(url)) and len(url) <= 2048, "installer: InstallerUrl")
            digest = str(installer.get("InstallerSha256", ""))
            rule(bool(SHA256.match(digest)), "installer: InstallerSha256 pattern")
            rule(digest.lower() == sha256.lower(), "installer: InstallerSha256 of the file")
            rule("InstallerType" in installer or "InstallerType" in manifest,
                 "installer: no InstallerType")
        for entry in manifest.get("AppsAndFeaturesEntries", []):
            rule(set(entry) <= {"DisplayName", "Publisher", "DisplayVersion", "ProductCode",
                                "UpgradeCode", "InstallerType"},
                 f"installer: AppsAndFeaturesEntries field {sorted(entry)}")


def main():
    folder, identifier, version, sha256 = sys.argv[1:5]
    names = {f"{identifier}.yaml": "version",
             f"{identifier}.locale.en-US.yaml": "defaultLocale",
             f"{identifier}.installer.yaml": "installer"}
    rule(sorted(os.listdir(folder)) == sorted(names), f"the files: {sorted(os.listdir(folder))}")
    for name, kind in names.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as file:
            manifest = yaml.safe_load(file)
        rule(manifest.get("ManifestType") == kind, f"{name}: ManifestType {kind}")
        check(manifest, identifier, version, sha256)
    for text in broken:
        print(text)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
