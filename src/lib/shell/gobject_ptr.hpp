#pragma once
// RAII for the GLib handles the shell holds.

#include <glib-object.h>

#include <memory>

namespace ov::shell {

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* e) const {
        if (e) g_error_free(e);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
    void operator()(GBytes* b) const {
        if (b) g_bytes_unref(b);
    }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace ov::shell
