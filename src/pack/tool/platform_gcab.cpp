// The tool on Linux and other systems without Windows' cabinet API: cabinets
// are written with libgcab.
#include <gio/gio.h>
#include <iconv.h>
#include <libgcab.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/core/file_names.h"
#include "pack/core/sfx_layout.h"
#include "pack/tool/glib_objects.h"
#include "pack/tool/output_folder.h"
#include "pack/tool/package_tree.h"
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
    for (const std::filesystem::path& part : file.relative) {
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

namespace {

using BytesPtr = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>;

struct Mapping {
    void* start;
    size_t size;
};

// The bytes of the file opened as itself, mapped from its descriptor rather
// than read into memory: libgcab holds every file's bytes until the cabinet is
// written, and a package may be as large as a cabinet. Null when it cannot
// be mapped.
BytesPtr MappedBytes(const PackageFile& file) {
    if (file.Size() == 0) return BytesPtr(g_bytes_new(nullptr, 0), &g_bytes_unref);
    const auto size = static_cast<size_t>(file.Size());
    void* start = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Native(), 0);
    if (start == MAP_FAILED) return BytesPtr(nullptr, &g_bytes_unref);
    auto* mapping = new Mapping{start, size};
    return BytesPtr(g_bytes_new_with_free_func(
                        start, size,
                        [](gpointer data) {
                            auto* mapped = static_cast<Mapping*>(data);
                            (void)munmap(mapped->start, mapped->size);
                            delete mapped;
                        },
                        mapping),
                    &g_bytes_unref);
}

}  // namespace
}  // namespace qs

// A stream that writes to a descriptor, and seeks on it: libgcab writes a
// cabinet only to a stream it can seek on, and GLib's own stream of a
// descriptor cannot. The descriptor stays its owner's.
struct QsDescriptorStream {
    GOutputStream parent;
    int fd;
};
struct QsDescriptorStreamClass {
    GOutputStreamClass parent_class;
};

static void qs_descriptor_stream_seekable_init(GSeekableIface* iface);

G_DEFINE_TYPE_WITH_CODE(QsDescriptorStream, qs_descriptor_stream, G_TYPE_OUTPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_SEEKABLE, qs_descriptor_stream_seekable_init))

static void SetSystemError(GError** error) {
    const int code = errno;
    g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(code), std::strerror(code));
}

static gssize DescriptorWrite(GOutputStream* stream, const void* buffer, gsize count, GCancellable*,
                              GError** error) {
    const int fd = reinterpret_cast<QsDescriptorStream*>(stream)->fd;
    while (true) {
        const ssize_t written = write(fd, buffer, count);
        if (written >= 0) return written;
        if (errno != EINTR) {
            SetSystemError(error);
            return -1;
        }
    }
}

static gboolean DescriptorClose(GOutputStream*, GCancellable*, GError**) {
    return TRUE;
}

static goffset DescriptorTell(GSeekable* seekable) {
    return lseek(reinterpret_cast<QsDescriptorStream*>(seekable)->fd, 0, SEEK_CUR);
}

static gboolean DescriptorCanSeek(GSeekable*) {
    return TRUE;
}

static gboolean DescriptorSeek(GSeekable* seekable, goffset offset, GSeekType type, GCancellable*,
                               GError** error) {
    const int whence = type == G_SEEK_SET ? SEEK_SET : type == G_SEEK_CUR ? SEEK_CUR : SEEK_END;
    if (lseek(reinterpret_cast<QsDescriptorStream*>(seekable)->fd, offset, whence) >= 0)
        return TRUE;
    SetSystemError(error);
    return FALSE;
}

static gboolean DescriptorCanTruncate(GSeekable*) {
    return FALSE;
}

static gboolean DescriptorTruncate(GSeekable*, goffset, GCancellable*, GError** error) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "no truncation");
    return FALSE;
}

static void qs_descriptor_stream_seekable_init(GSeekableIface* iface) {
    iface->tell = DescriptorTell;
    iface->can_seek = DescriptorCanSeek;
    iface->seek = DescriptorSeek;
    iface->can_truncate = DescriptorCanTruncate;
    iface->truncate_fn = DescriptorTruncate;
}

static void qs_descriptor_stream_class_init(QsDescriptorStreamClass* type) {
    type->parent_class.write_fn = DescriptorWrite;
    type->parent_class.close_fn = DescriptorClose;
}

static void qs_descriptor_stream_init(QsDescriptorStream* stream) {
    stream->fd = -1;
}

namespace qs {

std::string WriteCabinet(const PackageTree& tree, const std::vector<CabinetFile>& files,
                         const std::optional<int64_t>& latest, OutputFolder& out,
                         const std::filesystem::path& cabinetName) {
    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GObjectPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    GError* error = nullptr;
    std::string problem;
    for (const CabinetFile& file : files) {
        std::unique_ptr<PackageFile> source = tree.OpenFile(file.relative, problem);
        if (!source) return problem;
        if (source->Size() > kMaxCabinetBytes) return file.name + ": larger than a cabinet holds";
        BytesPtr bytes = MappedBytes(*source);
        if (!bytes) return file.name + ": cannot be read (" + std::strerror(errno) + ")";
        GObjectPtr<GCabFile> entry(
            gcab_file_new_with_bytes(CabinetName(file).c_str(), bytes.get()));
        // What libgcab stores of a file it reads itself.
        gcab_file_set_attributes(entry.get(), GCAB_FILE_ATTRIBUTE_ARCH);
        const int64_t stored = latest ? std::min(source->Modified(), *latest) : source->Modified();
        std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> time(
            g_date_time_new_from_unix_utc(stored), &g_date_time_unref);
        if (time) gcab_file_set_date_time(entry.get(), time.get());
        if (!gcab_folder_add_file(folder.get(), entry.get(), FALSE, nullptr, &error))
            return file.name + ": " + Message(error);
    }
    if (!gcab_cabinet_add_folder(cabinet.get(), folder.get(), &error)) return Message(error);
    std::unique_ptr<OutputFile> target = out.MakeFile(cabinetName, problem);
    if (!target) return problem;
    GObjectPtr<GOutputStream> stream(
        G_OUTPUT_STREAM(g_object_new(qs_descriptor_stream_get_type(), nullptr)));
    reinterpret_cast<QsDescriptorStream*>(stream.get())->fd = target->Native();
    if (!gcab_cabinet_write_simple(cabinet.get(), stream.get(), nullptr, nullptr, nullptr,
                                   &error) ||
        !g_output_stream_close(stream.get(), nullptr, &error)) {
        return Message(error);
    }
    if (!target->Close()) return (out.Path() / cabinetName).string() + ": cannot be written";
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
