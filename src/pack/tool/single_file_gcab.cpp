// Reading a single file's package with libgcab, where the tool writes it so.
#include <glib/gstdio.h>
#include <libgcab.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pack/core/sfx_layout.h"
#include "pack/tool/glib_objects.h"
#include "pack/tool/single_file_reader.h"

namespace qs {
namespace {

// Which member is extracted, and the name it is extracted under; whether a
// name of the cabinet reaches outside its folder, which every stub refuses.
struct Wanted {
    std::string name;
    std::string extractedAs;
    bool outside = false;
};

gboolean ExtractOnlyWanted(GCabFile* file, gpointer data) {
    auto* wanted = static_cast<Wanted*>(data);
    if (!IsSafeCabinetName(gcab_file_get_name(file), LeadBytes::SingleByte())) {
        wanted->outside = true;
        return FALSE;
    }
    if (g_ascii_strcasecmp(gcab_file_get_name(file), wanted->name.c_str()) != 0) return FALSE;
    const char* as = gcab_file_get_extract_name(file);
    wanted->extractedAs = as != nullptr ? as : gcab_file_get_name(file);
    return TRUE;
}

}  // namespace

std::optional<std::string> ReadFromSingleFile(const std::string& path, const std::string& name,
                                              std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return std::nullopt;
    }
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    const ByteRange read = [&bytes](uint64_t offset, size_t count) {
        return offset >= bytes.size() ? std::string() : bytes.substr(offset, count);
    };
    const std::optional<SfxPayload> payload = FindSfxPayload(read, bytes.size());
    if (!payload || Crc32(0, bytes.data() + payload->offset, static_cast<size_t>(payload->size)) !=
                        payload->crc) {
        error = "is no single file made by qspack sfx, or it was cut short or changed";
        return std::nullopt;
    }

    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(
        bytes.data() + payload->offset, static_cast<gssize>(payload->size), nullptr));
    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GError* failure = nullptr;
    if (!gcab_cabinet_load(cabinet.get(), stream.get(), nullptr, &failure)) {
        error = "its cabinet cannot be read: " + Message(failure);
        return std::nullopt;
    }
    gchar* folder = g_dir_make_tmp("qspack-XXXXXX", &failure);
    if (folder == nullptr) {
        error = "no temporary folder: " + Message(failure);
        return std::nullopt;
    }
    const std::filesystem::path temporary(folder);
    g_free(folder);
    Wanted wanted{name, {}};
    GObjectPtr<GFile> target(g_file_new_for_path(temporary.c_str()));
    std::optional<std::string> member;
    if (!gcab_cabinet_extract_simple(cabinet.get(), target.get(), ExtractOnlyWanted, &wanted,
                                     nullptr, &failure)) {
        error = "its cabinet cannot be unpacked: " + Message(failure);
    } else if (wanted.outside) {
        error = "is damaged: its cabinet names a file outside its folder, so every stub refuses it";
    } else if (wanted.extractedAs.empty()) {
        error = "its package has no " + name;
    } else {
        std::ifstream file(temporary / wanted.extractedAs, std::ios::binary);
        member = std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::error_code ignored;
    std::filesystem::remove_all(temporary, ignored);
    return member;
}

}  // namespace qs
