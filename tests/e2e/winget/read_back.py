#!/usr/bin/env python3
"""Runs qspack winget on a single file with texts that YAML does not allow
raw, or reads as others, reads the three manifests of each run back with a
YAML reader, and compares every value with what was given, or with what setup
registers for the single file's product.

    read_back.py QSPACK SINGLE_FILE OUT_DIR

Prints each value that differs, a line each, and ends with 1 when there is
one.
"""
import hashlib
import os
import subprocess
import sys

import yaml

IDENTIFIER = "Brackenfold.Quillshot6"
# What YAML's printable set leaves out (C0 controls but tab, LF and CR; DEL;
# C1 controls but NEL; U+FFFE and U+FFFF), what its readers take for line
# breaks (CR, NEL, U+2028, U+2029), the byte order mark, and what its syntax
# reads: quotes, backslashes, comment and key marks.
UNPRINTABLE = ("\x01\x08\x0b\x0c\x1b\x1f\x7f\x80\x84\x85\x86\x9f\u2028\u2029\ufeff\ufffe\uffff"
               "\r\t\n\"\\'#: - ")
# (license, description), a manifest pair each.
TEXTS = [
    ("Proprietary" + UNPRINTABLE, "An image editor" + UNPRINTABLE + "end"),
    ("\x85\x85\x85", "\ufffe\uffff\ufeff"),
    (" - MIT, see: #licence ", "\u00a0\u2028An editor\u2029\u00a0"),
    ("\U0001F5BC licence \u00e9\u00e8", "yes"),
]
RETURN_CODES = [(1, "contactSupport"), (2, "diskFull"), (1602, "cancelledByUser"),
                (1603, "contactSupport"), (1618, "installInProgress"),
                (1622, "invalidParameter"), (3010, "rebootRequiredToFinish")]


def expected(license_text, description, url, digest):
    head = {"PackageIdentifier": IDENTIFIER, "PackageVersion": "6.30.02",
            "ManifestVersion": "1.10.0"}
    return {
        f"{IDENTIFIER}.yaml": dict(head, DefaultLocale="en-US", ManifestType="version"),
        f"{IDENTIFIER}.locale.en-US.yaml": dict(
            head, PackageLocale="en-US", Publisher="Brackenfold Technology LLC",
            PackageName="Quillshot 6", License=license_text, ShortDescription=description,
            ManifestType="defaultLocale"),
        f"{IDENTIFIER}.installer.yaml": dict(
            head, InstallerType="exe", Scope="machine",
            InstallModes=["interactive", "silent", "silentWithProgress"],
            InstallerSwitches={"Silent": "-quiet", "SilentWithProgress": "-quiet",
                               "InstallLocation": '-instdir "<INSTALLPATH>"',
                               "Log": '-log "<LOGPATH>"'},
            ExpectedReturnCodes=[{"InstallerReturnCode": code, "ReturnResponse": response}
                                 for code, response in RETURN_CODES],
            UpgradeBehavior="install",
            AppsAndFeaturesEntries=[{"DisplayName": "Quillshot 6",
                                     "Publisher": "Brackenfold Technology LLC",
                                     "DisplayVersion": "6.30.02", "ProductCode": "Quillshot 6"}],
            InstallationMetadata={"DefaultInstallLocation": "%ProgramFiles(x86)%\\Quillshot 6"},
            Installers=[{"Architecture": "x86", "InstallerUrl": url, "InstallerSha256": digest}],
            ManifestType="installer"),
    }


def main():
    qspack, single, out = sys.argv[1:4]
    with open(single, "rb") as file:
        digest = hashlib.sha256(file.read()).hexdigest()
    broken = []
    for number, (license_text, description) in enumerate(TEXTS):
        folder = os.path.join(out, str(number))
        url = f"https://downloads.example/{number}/Quillshot630.exe"
        run = subprocess.run([qspack, "winget", single, "--url", url, "--out", folder,
                              "--license", license_text, "--description", description],
                             capture_output=True)
        if run.returncode != 0:
            broken.append(f"texts {number}: qspack winget ended with {run.returncode}: "
                          f"{run.stderr.decode(errors='replace').strip()}")
            continue
        for name, values in expected(license_text, description, url, digest).items():
            try:
                with open(os.path.join(folder, name), encoding="utf-8") as file:
                    manifest = yaml.safe_load(file)
            except (OSError, UnicodeError, yaml.YAMLError) as error:
                broken.append(f"texts {number}: {name} cannot be read: {error}")
                continue
            url_of_publisher = manifest.pop("PublisherUrl", None)
            if "Publisher" in values and not str(url_of_publisher).startswith("https://"):
                broken.append(f"texts {number}: {name}: PublisherUrl {url_of_publisher!r}")
            if isinstance(manifest.get("Installers"), list):
                for installer in manifest["Installers"]:
                    installer["InstallerSha256"] = str(installer.get("InstallerSha256")).lower()
            for key in sorted(set(values) | set(manifest)):
                if manifest.get(key) != values.get(key):
                    broken.append(f"texts {number}: {name}: {key} reads back as "
                                  f"{manifest.get(key)!r}, not {values.get(key)!r}")
    for text in broken:
        print(text)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
