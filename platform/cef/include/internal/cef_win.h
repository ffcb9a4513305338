/*
 * Maps the engine's window and cursor handles to HWND and HCURSOR, and declares the two C structs
 * that carry the process instance and the parameters of a new browser window. CefWindowInfo wraps
 * the window struct with CefStructBase, so it owns its window name, and adds setters that fill
 * those parameters for a child, popup or windowless browser.
 */
#pragma once

#include <windows.h>

#include <cstring>

#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"
#include "include/internal/cef_types_wrappers.h"

typedef HWND cef_window_handle_t;
typedef HCURSOR cef_cursor_handle_t;
typedef cef_window_handle_t CefWindowHandle;
typedef cef_cursor_handle_t CefCursorHandle;

extern "C" {

typedef struct _cef_main_args_t {
  HINSTANCE instance;
} cef_main_args_t;

// Where and how a browser window is created.
typedef struct _cef_window_info_t {
  DWORD ex_style;
  cef_string_t window_name;
  DWORD style;
  int x;
  int y;
  int width;
  int height;
  cef_window_handle_t parent_window;
  HMENU menu;
  int windowless_rendering_enabled;
  int transparent_painting_enabled;
  cef_window_handle_t window;
} cef_window_info_t;

}  // extern "C"

// The process's entry arguments.
class CefMainArgs : public cef_main_args_t {
 public:
  CefMainArgs() { instance = nullptr; }
  explicit CefMainArgs(HINSTANCE hInstance) { instance = hInstance; }
};

struct CefWindowInfoTraits {
  typedef cef_window_info_t struct_type;
  static void init(struct_type*) {}
  static void clear(struct_type* s) { cef_string_clear(&s->window_name); }
  // Copies every member; window_name, the only string, is duplicated rather than shared, while
  // handles and the menu are copied as bare values, so both copies refer to the same windows.
  static void set(const struct_type* src, struct_type* dst, bool) {
    dst->ex_style = src->ex_style;
    cef_internal::CopyString(&src->window_name, &dst->window_name);
    dst->style = src->style;
    dst->x = src->x;
    dst->y = src->y;
    dst->width = src->width;
    dst->height = src->height;
    dst->parent_window = src->parent_window;
    dst->menu = src->menu;
    dst->windowless_rendering_enabled = src->windowless_rendering_enabled;
    dst->transparent_painting_enabled = src->transparent_painting_enabled;
    dst->window = src->window;
  }
};

class CefWindowInfo : public CefStructBase<CefWindowInfoTraits> {
 public:
  // A child window of `parent` at `windowRect` (client coordinates).
  void SetAsChild(CefWindowHandle parent, RECT windowRect) {
    style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE;
    parent_window = parent;
    x = windowRect.left;
    y = windowRect.top;
    // Width and height come from the rect's edges: {10, 20, 110, 70} gives x 10, y 20, width 100,
    // height 50. ex_style, window_name and the windowless flags keep their values.
    width = windowRect.right - windowRect.left;
    height = windowRect.bottom - windowRect.top;
  }
  // A top-level popup window owned by `parent`, titled `windowName`.
  void SetAsPopup(CefWindowHandle parent, const CefString& windowName) {
    style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    parent_window = parent;
    // CW_USEDEFAULT lets Windows choose the popup's position and size when it is created.
    x = CW_USEDEFAULT;
    y = CW_USEDEFAULT;
    width = CW_USEDEFAULT;
    height = CW_USEDEFAULT;
    // Copies the title's characters (the final 1), so the CefString may go away afterwards; any
    // earlier title is replaced.
    cef_string_utf16_set(windowName.c_str(), windowName.length(), &window_name, 1);
  }
  // Off-screen rendering is not offered by this engine; kept for the API.
  void SetAsWindowless(CefWindowHandle parent, bool transparent) {
    // Position, size and style are left as they were.
    windowless_rendering_enabled = 1;
    parent_window = parent;
    transparent_painting_enabled = transparent ? 1 : 0;
  }
};
