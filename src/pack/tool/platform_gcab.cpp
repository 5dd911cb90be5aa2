// The tool on Linux and other systems without Windows' cabinet API: cabinets
// are written with libgcab.
#include <iconv.h>
#include <libgcab.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/core/file_names.h"
#include "pack/core/sfx_layout.h"
#include "pack/tool/glib_objects.h"
#include "pack/tool/tool_platform.h"

namespace qs {
namespace {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The name in the cabinet: the disk's name, in UTF-8 as Linux names are, which
// libgcab marks as UTF-8 when it goes beyond ASCII; the stub turns it into the
// installing Windows' code page. A disk name that is no UTF-8 is stored as the
// package names it.
std::string CabinetName(const CabinetFile& file) {
    std::string name;
    for (const std::filesystem::path& part : file.diskName) {
        if (!name.empty()) name += '\\';
        name += part.string();
    }
    return g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr) ? name
                                                                                   : file.name;
}

}  // namespace

std::optional<std::string> NameInCodePage(const std::filesystem::path& name, int codePage) {
    const std::string text = name.string();
    const bool utf8 = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
    // A name of UTF-8 names its file in a UTF-8 script as it is.
    if (codePage == kUtf8CodePage) return utf8 ? std::optional<std::string>(text) : std::nullopt;
    // A name of ASCII is the same in every code page; one that is no UTF-8 was
    // written in a Windows code page already (as an archive of the package may
    // have left it) and is taken as it lies.
    if (IsAscii(text) || !utf8) return text;
    const std::string target = "CP" + std::to_string(codePage);
    iconv_t convert = iconv_open(target.c_str(), "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in = text;
    std::string out(text.size() * 2 + 4, '\0');
    char* inBytes = in.data();
    size_t inLeft = in.size();
    char* outBytes = out.data();
    size_t outLeft = out.size();
    const size_t converted = iconv(convert, &inBytes, &inLeft, &outBytes, &outLeft);
    iconv_close(convert);
    if (converted == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::string Utf8FromCodePage(const std::string& text, int codePage) {
    if (IsAscii(text) || codePage == kUtf8CodePage) return text;
    constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
    const std::string source = "CP" + std::to_string(codePage);
    iconv_t convert = iconv_open("UTF-8", source.c_str());
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        std::string ascii;
        for (char c : text)
            ascii += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : kReplacement;
        return ascii;
    }
    std::string in = text;
    char* inBytes = in.data();
    size_t inLeft = in.size();
    std::string utf8;
    char buffer[256];
    while (inLeft > 0) {
        char* outBytes = buffer;
        size_t outLeft = sizeof buffer;
        const size_t converted = iconv(convert, &inBytes, &inLeft, &outBytes, &outLeft);
        utf8.append(buffer, sizeof buffer - outLeft);
        if (converted == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte the code page leaves undefined, or a lead byte cut off.
            utf8 += kReplacement;
            ++inBytes;
            --inLeft;
            iconv(convert, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(convert);
    return utf8;
}

std::string WriteCabinet(const std::string& cabinetPath, const std::vector<CabinetFile>& files) {
    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GObjectPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    GError* error = nullptr;
    for (const CabinetFile& file : files) {
        GObjectPtr<GFile> source(g_file_new_for_path(file.path.c_str()));
        GObjectPtr<GCabFile> entry(
            gcab_file_new_with_file(CabinetName(file).c_str(), source.get()));
        // A time set before the file is added is kept; else libgcab takes the
        // file's own.
        if (file.time) {
            std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> time(
                g_date_time_new_from_unix_utc(*file.time), &g_date_time_unref);
            if (time) gcab_file_set_date_time(entry.get(), time.get());
        }
        if (!gcab_folder_add_file(folder.get(), entry.get(), FALSE, nullptr, &error))
            return file.name + ": " + Message(error);
    }
    if (!gcab_cabinet_add_folder(cabinet.get(), folder.get(), &error)) return Message(error);
    GObjectPtr<GFile> target(g_file_new_for_path(cabinetPath.c_str()));
    GObjectPtr<GFileOutputStream> stream(
        g_file_replace(target.get(), nullptr, FALSE, G_FILE_CREATE_PRIVATE, nullptr, &error));
    if (!stream) return Message(error);
    if (!gcab_cabinet_write_simple(cabinet.get(), G_OUTPUT_STREAM(stream.get()), nullptr, nullptr,
                                   nullptr, &error) ||
        !g_output_stream_close(G_OUTPUT_STREAM(stream.get()), nullptr, &error)) {
        return Message(error);
    }
    return {};
}

std::string ToolFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return self.parent_path().string();
}

std::string UnpackSingleFile(const std::filesystem::path& file,
                             const std::filesystem::path& folder) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot be read";
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(file, error);
    if (error) return error.message();
    auto read = [&in](uint64_t offset, size_t count) {
        in.clear();
        std::string bytes(count, '\0');
        if (!in.seekg(static_cast<std::streamoff>(offset))) return std::string();
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        bytes.resize(static_cast<size_t>(in.gcount()));
        return bytes;
    };
    std::optional<SfxPayload> payload = FindSfxPayload(read, size);
    if (!payload) return "is no single file of qspack's, or it was cut short";
    const std::string cabinetBytes = read(payload->offset, payload->size);
    if (cabinetBytes.size() != payload->size ||
        Crc32(0, cabinetBytes.data(), cabinetBytes.size()) != payload->crc) {
        return "is damaged: its cabinet does not add up to its CRC";
    }
    std::unique_ptr<GBytes, decltype(&g_bytes_unref)> bytes(
        g_bytes_new(cabinetBytes.data(), cabinetBytes.size()), &g_bytes_unref);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GError* problem = nullptr;
    if (!gcab_cabinet_load(cabinet.get(), stream.get(), nullptr, &problem))
        return "its cabinet cannot be read: " + Message(problem);
    // Every name stays inside the folder; the first that would not stops all.
    struct Names {
        bool outside = false;
    } names;
    auto inside = [](GCabFile* entry, gpointer data) -> gboolean {
        const std::string name = gcab_file_get_name(entry);
        if (IsSafeCabinetName(name, LeadBytes::SingleByte())) return TRUE;
        static_cast<Names*>(data)->outside = true;
        return FALSE;
    };
    GObjectPtr<GFile> target(g_file_new_for_path(folder.c_str()));
    if (!gcab_cabinet_extract_simple(cabinet.get(), target.get(), inside, &names, nullptr,
                                     &problem)) {
        return "its cabinet cannot be unpacked: " + Message(problem);
    }
    if (names.outside) return "is damaged: its cabinet names a file outside its folder";
    return {};
}

}  // namespace qs

// GLib keeps its type system and caches for the life of the process on purpose;
// the leak checker of the sanitizer build is told so, and looks at everything
// else.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\nleak:libgcab-1.0\n";
}
