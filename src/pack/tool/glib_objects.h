// Owners for what libgcab and GLib hand out, for the tool's Linux side.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace qs {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

// The error's message, and the error freed; "unknown error" without one.
inline std::string Message(GError* error) {
    std::string text = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

}  // namespace qs
