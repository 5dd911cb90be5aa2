// How a process of the product family is recognised.
#pragma once

#include <cstddef>
#include <string_view>

namespace qs {

// A main window of the product family has a title that begins with the
// product's name, case-sensitively. Titles are read into 512 bytes, so at most
// 511 characters of them count.
constexpr size_t kWindowTitleBuffer = 512;
bool IsMainWindowTitle(std::string_view title);

// Every executable of the family (the product, its setup and uninstaller)
// names its maker as the company in its version information. That is what
// tells a listed process from an unrelated one that was given a stale ID.
bool IsProductFamilyCompany(std::string_view companyName);

// Setup, the installed uninstaller and its temporary copy are one program,
// whose version information names setup's file as its original file name.
// Listed beside the product, it is an installation or a removal at work, never
// a running copy of the product to close.
bool IsSetupProgramFileName(std::string_view originalFilename);

}  // namespace qs
