// Reading a single file's package with Windows' own cabinet API, as the stub
// unpacks it: the package goes into a private folder, which goes afterwards.
#include <windows.h>

#include "base/core/paths.h"
#include "base/win32/handles.h"
#include "base/win32/private_folder.h"
#include "pack/tool/single_file_reader.h"
#include "pack/win32/folder_removal.h"
#include "pack/win32/sfx_unpack.h"

namespace qs {

// Fetches one member of a single file's package as bytes. The payload is verified and its cabinet
// unpacked through the same open handle, so both steps see one file; the member is then read back
// from the unpacked copy. Each failure before or after unpacking puts its reason in error and
// gives nothing, while success leaves error as it was.
std::optional<std::string> ReadFromSingleFile(const std::string& path, const std::string& name,
                                              std::string& error) {
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = "cannot be read";
        return std::nullopt;
    }
    const std::optional<SfxPayload> payload = VerifiedPayload(file.Get());
    if (!payload) {
        error = "is no single file made by qspack sfx, or it was cut short or changed";
        return std::nullopt;
    }
    // Made only once the payload is verified, so the returns above have no folder to remove.
    const std::string folder = NewPrivateFolder("qsw");
    if (folder.empty()) {
        error = "no temporary folder";
        return std::nullopt;
    }
    std::optional<std::string> member;
    if (UnpackCabinet(file.Get(), *payload, folder) != UnpackResult::Unpacked) {
        error = "its cabinet cannot be unpacked";
    } else {
        // This handle must close before RemoveFolderTree below: it does not share deletion, so the
        // file could not be deleted while it is open. The inner block sees to that.
        UniqueFile unpacked(CreateFileA(JoinPath(folder, name, LeadBytes::SingleByte()).c_str(),
                                        GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!unpacked) {
            error = "its package has no " + name;
        } else {
            std::string bytes;
            char buffer[64 * 1024];
            DWORD read = 0;
            // At the end of the file ReadFile succeeds with zero bytes, so the count has to be
            // tested too.
            while (ReadFile(unpacked.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
                bytes.append(buffer, read);
            // An empty member gives an empty string, not the nullopt of a missing one.
            member = std::move(bytes);
        }
    }
    // Reached after a failed unpacking too, so a half-filled folder goes as well.
    RemoveFolderTree(folder);
    return member;
}

}  // namespace qs
