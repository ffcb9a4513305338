/*
 * Wraps the engine's C settings, cookie, time and geometry structs in C++ classes that can be
 * passed wherever the C struct is expected, since each derives from it. CefStructBase runs the
 * life cycle for every sized wrapper: it zero-fills the struct, lets a Traits type apply defaults,
 * copies through Traits::set and frees through Traits::clear. Each Traits struct therefore only
 * names its struct type, its non-zero defaults and which of its members are strings. CefTime,
 * CefRect, CefPoint and CefSize skip the traits and give only zeroing constructors and small
 * helpers.
 */
#pragma once

#include <time.h>

#include <cstring>

#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"

// C++ wrappers over the engine's C structures. Each starts zero-filled with its
// `size` set, copies its strings on copy and releases them when it goes.
template <class Traits>
class CefStructBase : public Traits::struct_type {
 public:
  typedef typename Traits::struct_type struct_type;

  CefStructBase() { Init(); }
  // Init runs first so that set finds zeroed string members, not stack garbage, in the target it
  // replaces.
  CefStructBase(const CefStructBase& r) {
    Init();
    Traits::set(&r, this, true);
  }
  // Builds a deep copy from a bare C struct, such as one received from the C API.
  CefStructBase(const struct_type& r) {
    Init();
    Traits::set(&r, this, true);
  }
  // Frees only the members that clear names; every other field needs no freeing.
  ~CefStructBase() { Traits::clear(this); }

  // Forwards to the struct overload so that the self-check and the copy live in one place.
  CefStructBase& operator=(const CefStructBase& r) { return *this = static_cast<const struct_type&>(r); }
  CefStructBase& operator=(const struct_type& r) {
    // Self-assignment is skipped, so no member is copied onto itself.
    if (static_cast<const struct_type*>(this) != &r) Traits::set(&r, this, true);
    return *this;
  }
  // Leaves the wrapper as if newly built: strings freed, every other field zero again, then the
  // traits' defaults (such as size) applied again.
  void Reset() {
    Traits::clear(this);
    Init();
  }

 private:
  void Init() {
    // The cast limits the fill to the C struct part of the object.
    memset(static_cast<struct_type*>(this), 0, sizeof(struct_type));
    // Runs after the fill, so traits only set the fields whose default is not zero.
    Traits::init(this);
  }
};

namespace cef_internal {
// Copies a string member, releasing the target's previous text.
inline void CopyString(const cef_string_t* src, cef_string_t* dst) {
  // The final 1 asks for the characters to be copied, so the target owns its text and outlives the
  // source.
  cef_string_utf16_set(src->str, src->length, dst, 1);
}
}  // namespace cef_internal

struct CefSettingsTraits {
  typedef cef_settings_t struct_type;
  // size is the only field whose default is not zero.
  static void init(struct_type* s) { s->size = sizeof(struct_type); }
  static void clear(struct_type* s) {
    cef_string_clear(&s->browser_subprocess_path);
    cef_string_clear(&s->cache_path);
    cef_string_clear(&s->user_data_path);
    cef_string_clear(&s->user_agent);
    cef_string_clear(&s->product_version);
    cef_string_clear(&s->locale);
    cef_string_clear(&s->log_file);
    cef_string_clear(&s->javascript_flags);
    cef_string_clear(&s->resources_dir_path);
    cef_string_clear(&s->locales_dir_path);
    cef_string_clear(&s->accept_language_list);
  }
  // Copies field by field: a field not named here keeps dst's current value, and size is never
  // copied, so dst keeps the size its own init gave it. The bool is unused.
  static void set(const struct_type* src, struct_type* dst, bool) {
    dst->single_process = src->single_process;
    dst->no_sandbox = src->no_sandbox;
    cef_internal::CopyString(&src->browser_subprocess_path, &dst->browser_subprocess_path);
    dst->multi_threaded_message_loop = src->multi_threaded_message_loop;
    dst->windowless_rendering_enabled = src->windowless_rendering_enabled;
    dst->command_line_args_disabled = src->command_line_args_disabled;
    cef_internal::CopyString(&src->cache_path, &dst->cache_path);
    cef_internal::CopyString(&src->user_data_path, &dst->user_data_path);
    dst->persist_session_cookies = src->persist_session_cookies;
    dst->persist_user_preferences = src->persist_user_preferences;
    cef_internal::CopyString(&src->user_agent, &dst->user_agent);
    cef_internal::CopyString(&src->product_version, &dst->product_version);
    cef_internal::CopyString(&src->locale, &dst->locale);
    cef_internal::CopyString(&src->log_file, &dst->log_file);
    dst->log_severity = src->log_severity;
    cef_internal::CopyString(&src->javascript_flags, &dst->javascript_flags);
    cef_internal::CopyString(&src->resources_dir_path, &dst->resources_dir_path);
    cef_internal::CopyString(&src->locales_dir_path, &dst->locales_dir_path);
    dst->pack_loading_disabled = src->pack_loading_disabled;
    dst->remote_debugging_port = src->remote_debugging_port;
    dst->uncaught_exception_stack_size = src->uncaught_exception_stack_size;
    dst->context_safety_implementation = src->context_safety_implementation;
    dst->ignore_certificate_errors = src->ignore_certificate_errors;
    dst->enable_net_security_expiration = src->enable_net_security_expiration;
    dst->background_color = src->background_color;
    cef_internal::CopyString(&src->accept_language_list, &dst->accept_language_list);
  }
};
typedef CefStructBase<CefSettingsTraits> CefSettings;

struct CefBrowserSettingsTraits {
  typedef cef_browser_settings_t struct_type;
  static void init(struct_type* s) { s->size = sizeof(struct_type); }
  static void clear(struct_type* s) {
    cef_string_clear(&s->standard_font_family);
    cef_string_clear(&s->fixed_font_family);
    cef_string_clear(&s->serif_font_family);
    cef_string_clear(&s->sans_serif_font_family);
    cef_string_clear(&s->default_encoding);
    cef_string_clear(&s->accept_language_list);
  }
  static void set(const struct_type* src, struct_type* dst, bool) {
    // Copy the plain fields wholesale, then the strings one by one.
    struct_type saved = *dst;
    // The byte copy also takes src's size and, for a moment, src's string pointers; the next six
    // lines put dst's own strings back before any of them is overwritten.
    memcpy(dst, src, sizeof(struct_type));
    dst->standard_font_family = saved.standard_font_family;
    dst->fixed_font_family = saved.fixed_font_family;
    dst->serif_font_family = saved.serif_font_family;
    dst->sans_serif_font_family = saved.sans_serif_font_family;
    dst->default_encoding = saved.default_encoding;
    dst->accept_language_list = saved.accept_language_list;
    // Each string is now copied into dst's own member, so dst never shares a buffer with src, and
    // dst's old text is released rather than lost.
    cef_internal::CopyString(&src->standard_font_family, &dst->standard_font_family);
    cef_internal::CopyString(&src->fixed_font_family, &dst->fixed_font_family);
    cef_internal::CopyString(&src->serif_font_family, &dst->serif_font_family);
    cef_internal::CopyString(&src->sans_serif_font_family, &dst->sans_serif_font_family);
    cef_internal::CopyString(&src->default_encoding, &dst->default_encoding);
    cef_internal::CopyString(&src->accept_language_list, &dst->accept_language_list);
  }
};
typedef CefStructBase<CefBrowserSettingsTraits> CefBrowserSettings;

struct CefRequestContextSettingsTraits {
  typedef cef_request_context_settings_t struct_type;
  static void init(struct_type* s) { s->size = sizeof(struct_type); }
  static void clear(struct_type* s) {
    cef_string_clear(&s->cache_path);
    cef_string_clear(&s->accept_language_list);
  }
  // As with CefSettings, only the named fields move, and size stays as dst's own init left it.
  static void set(const struct_type* src, struct_type* dst, bool) {
    cef_internal::CopyString(&src->cache_path, &dst->cache_path);
    dst->persist_session_cookies = src->persist_session_cookies;
    dst->persist_user_preferences = src->persist_user_preferences;
    dst->ignore_certificate_errors = src->ignore_certificate_errors;
    dst->enable_net_security_expiration = src->enable_net_security_expiration;
    cef_internal::CopyString(&src->accept_language_list, &dst->accept_language_list);
  }
};
typedef CefStructBase<CefRequestContextSettingsTraits> CefRequestContextSettings;

struct CefPopupFeaturesTraits {
  typedef cef_popup_features_t struct_type;
  // Every visibility flag starts at 1, so a wrapper made without arguments describes a window with
  // all bars shown and resizable; the remaining fields stay zero.
  static void init(struct_type* s) {
    s->menuBarVisible = 1;
    s->statusBarVisible = 1;
    s->toolBarVisible = 1;
    s->locationBarVisible = 1;
    s->scrollbarsVisible = 1;
    s->resizable = 1;
  }
  static void clear(struct_type*) {}
  // These traits treat the struct as holding nothing to free: set is a plain struct copy and clear
  // does nothing.
  static void set(const struct_type* src, struct_type* dst, bool) { *dst = *src; }
};
typedef CefStructBase<CefPopupFeaturesTraits> CefPopupFeatures;

struct CefCookieTraits {
  typedef cef_cookie_t struct_type;
  // Every field starts at zero from the fill: not secure, not httponly, and has_expires 0.
  static void init(struct_type*) {}
  static void clear(struct_type* s) {
    cef_string_clear(&s->name);
    cef_string_clear(&s->value);
    cef_string_clear(&s->domain);
    cef_string_clear(&s->path);
  }
  static void set(const struct_type* src, struct_type* dst, bool) {
    cef_internal::CopyString(&src->name, &dst->name);
    cef_internal::CopyString(&src->value, &dst->value);
    cef_internal::CopyString(&src->domain, &dst->domain);
    cef_internal::CopyString(&src->path, &dst->path);
    dst->secure = src->secure;
    dst->httponly = src->httponly;
    dst->creation = src->creation;
    dst->last_access = src->last_access;
    dst->has_expires = src->has_expires;
    dst->expires = src->expires;
  }
};
typedef CefStructBase<CefCookieTraits> CefCookie;

// Calendar time (UTC) with conversions to and from time_t.
class CefTime : public cef_time_t {
 public:
  // Every field is zero, not the current time; call Now or SetTimeT to fill it.
  CefTime() { memset(static_cast<cef_time_t*>(this), 0, sizeof(cef_time_t)); }
  CefTime(const cef_time_t& r) : cef_time_t(r) {}
  explicit CefTime(time_t t) { SetTimeT(t); }
  void SetTimeT(time_t t) { cef_time_from_timet(t, this); }
  time_t GetTimeT() const {
    // t starts at 0, so 0 is returned if the conversion leaves it unwritten.
    time_t t = 0;
    cef_time_to_timet(this, &t);
    return t;
  }
  // Goes through time_t, so the result has whole seconds only.
  void Now() { SetTimeT(time(nullptr)); }
};

class CefRect : public cef_rect_t {
 public:
  CefRect() { x = y = width = height = 0; }
  CefRect(int x_, int y_, int w, int h) {
    x = x_;
    y = y_;
    width = w;
    height = h;
  }
  // Sizes that are not positive count as empty: a width of 0 or a height of -3 both give true,
  // whatever x and y are.
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // Compares all four fields exactly, so two empty rects at different places are not equal.
  bool operator==(const CefRect& r) const {
    return x == r.x && y == r.y && width == r.width && height == r.height;
  }
};

class CefPoint : public cef_point_t {
 public:
  CefPoint() { x = y = 0; }
  CefPoint(int x_, int y_) {
    x = x_;
    y = y_;
  }
};

class CefSize : public cef_size_t {
 public:
  CefSize() { width = height = 0; }
  CefSize(int w, int h) {
    width = w;
    height = h;
  }
};
