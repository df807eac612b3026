#pragma once
// RAII for the GLib handles the shell holds.

#include <glib-object.h>

#include <memory>
#include <utility>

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

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// A counted reference that can be copied, each copy holding one reference of
// its own: for handles captured by callbacks that must be copyable
// (std::function). Released where the last copy goes, so a callback that
// owns one must end on the thread the handle belongs to.
template <typename T, auto ref, auto unref>
class SharedRef {
public:
    SharedRef() = default;
    // Takes a reference of its own; the caller keeps theirs.
    static SharedRef share(T* p) {
        if (p) ref(p);
        return SharedRef(p);
    }
    SharedRef(const SharedRef& other) : p_(other.p_) {
        if (p_) ref(p_);
    }
    SharedRef(SharedRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    SharedRef& operator=(SharedRef other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~SharedRef() {
        if (p_) unref(p_);
    }
    T* get() const { return p_; }

private:
    explicit SharedRef(T* p) : p_(p) {}
    T* p_ = nullptr;
};

inline void object_ref(gpointer p) {
    g_object_ref(p);
}
inline void object_unref(gpointer p) {
    g_object_unref(p);
}
template <typename T>
using GRef = SharedRef<T, object_ref, object_unref>;

}  // namespace ov::shell
