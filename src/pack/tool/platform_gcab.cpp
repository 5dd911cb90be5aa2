// The tool on Linux and other systems without Windows' cabinet API: cabinets
// are written with libgcab.
#include <libgcab.h>

#include <filesystem>
#include <memory>

#include "pack/tool/tool_platform.h"

namespace qs {
namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

std::string Message(GError* error) {
    std::string text = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

}  // namespace

std::string WriteCabinet(const std::string& cabinetPath, const std::vector<CabinetFile>& files) {
    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GObjectPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    GError* error = nullptr;
    for (const CabinetFile& file : files) {
        GObjectPtr<GFile> source(g_file_new_for_path(file.path.c_str()));
        GObjectPtr<GCabFile> entry(gcab_file_new_with_file(file.name.c_str(), source.get()));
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

}  // namespace qs

// GLib keeps its type system and caches for the life of the process on purpose;
// the leak checker of the sanitizer build is told so, and looks at everything
// else.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0\nleak:libgobject-2.0\nleak:libgio-2.0\nleak:libgcab-1.0\n";
}
