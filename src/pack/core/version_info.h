// The version information of a Windows program (its VS_VERSIONINFO resource),
// read from the product and written into the single file: Explorer's Details
// tab, SmartScreen and package managers read the version, name and maker of a
// download there, and the single file is the product's download.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/core/setup_context.h"
#include "pack/core/pe_image.h"
#include "pack/core/sfx_room.h"

namespace qs {

struct VersionInfo {
    ProductVersion fileVersion;
    ProductVersion productVersion;
    // The values of one string table ("CompanyName", "ProductName", ...), in
    // UTF-16 as the resource holds them, in their order.
    std::vector<std::pair<std::u16string, std::u16string>> strings;

    // A value of the string table, or nothing.
    std::optional<std::u16string> String(std::u16string_view name) const;
    // Sets a value, in place of one of that name or after the others.
    void Set(std::u16string_view name, std::u16string value);
};

// A VS_VERSIONINFO block: its fixed information and the values of its first
// string table. Nothing when the block is malformed.
std::optional<VersionInfo> ParseVersionInfo(std::string_view block);

// The block for the information: its fixed file information (an application
// for Windows NT), one string table for US English in UTF-16 ("040904B0"), and
// the translation that names it.
std::string EncodeVersionInfo(const VersionInfo& info);

// The program's version information, or nothing when it carries none that can
// be read.
std::optional<VersionInfo> ReadVersionInfo(const ByteRange& read);

// "6.31.0.0": a version as version resources write it in their strings.
std::u16string VersionText(const ProductVersion& version);

// The resource that the unpacking stub keeps free for the version information
// of the product it ships (type RCDATA, its bytes zero): the stub's resource
// script reserves it under the same ID.
constexpr uint32_t kVersionRoomId = QS_SFX_VERSION_ROOM_ID;

// Stamps the image (the stub's bytes) with the block: the block is written into
// the stub's free room, its version resource is pointed at it, and the image's
// checksum is made right again. Empty on success, else why it cannot be.
std::string StampVersionInfo(std::string& image, const std::string& block);

}  // namespace qs
