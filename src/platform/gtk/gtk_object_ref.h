#pragma once
// Owning holders for GLib/GObject handles, so no raw toolkit handle is owned by hand.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace zelvar::platform::gtk {

// A strong reference to a GObject (g_object_ref / g_object_unref).
template <class T>
class ObjectRef {
 public:
  ObjectRef() = default;
  // Takes over a reference the caller already owns (a "transfer full" return value).
  static ObjectRef adopt(T* object) {
    ObjectRef ref;
    ref.object_ = object;
    return ref;
  }
  // Adds a reference of its own.
  static ObjectRef share(T* object) {
    if (object) g_object_ref(object);
    return adopt(object);
  }
  ObjectRef(const ObjectRef& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ObjectRef& operator=(ObjectRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ObjectRef() { reset(); }

  void reset() {
    if (auto* object = std::exchange(object_, nullptr)) g_object_unref(object);
  }
  T* get() const { return object_; }
  // Gives up ownership of the reference without dropping it.
  T* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
// A string GLib allocated and we must g_free.
using OwnedString = std::unique_ptr<char, GFreeDeleter>;

struct GBytesDeleter {
  void operator()(::GBytes* bytes) const { g_bytes_unref(bytes); }
};
using BytesPtr = std::unique_ptr<::GBytes, GBytesDeleter>;

struct GErrorDeleter {
  void operator()(::GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<::GError, GErrorDeleter>;

}  // namespace zelvar::platform::gtk
