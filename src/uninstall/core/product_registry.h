// What the product leaves in the registry and the uninstaller takes away: its
// settings keys, its document type, its uninstall entry and application path,
// and the image file types it may have claimed from other programs.
#pragma once

#include <array>
#include <string_view>

#include "base/core/product_keys.h"

namespace qs {

inline constexpr char kDocumentType[] = "QS6.Document";  // under HKEY_CLASSES_ROOT

// The user's own choices of programs for file types (HKEY_CURRENT_USER), whose
// "Application" value the product sets; without this key the types of
// HKEY_CLASSES_ROOT are used, through their default value.
inline constexpr char kFileExtsKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
inline constexpr char kFileExtsValue[] = "Application";
// Where the product keeps the program that a type belonged to before it.
inline constexpr char kPreviousOwnerValue[] = "QshotOld";

// The image file types that the product may claim, in the order they are given
// back.
inline constexpr std::array<const char*, 11> kClaimedExtensions = {
    ".bmp", ".dib", ".gif", ".jpg", ".jpeg", ".tif", ".tiff", ".png", ".cmp", ".tga", ".wpg",
};

// Whether a file type's program value names the product's executable
// ("Qshot6.exe", compared case-sensitively, anywhere in the text).
bool IsClaimedByProduct(std::string_view program);

}  // namespace qs
