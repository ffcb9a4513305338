#pragma once

#include <windows.h>

#include <string>

// A tab body: the engine view that renders one page, whichever engine it is.
// Page, the body bar and the main window reach a body only through this.
// There is no virtual destructor: a body is deleted through its own class
// (the engine client deletes Chromium bodies, the page deletes IE bodies).
class IBodyBar {
 public:
  // The window of the engine view; null when there is none.
  virtual HWND GetHWND() = 0;
  // Loads |url|; the other two texts are passed empty by every caller.
  // 0 when the load was started, -1 when the body refused it.
  virtual int Navigate(const std::wstring& url, const std::wstring& extra1, const std::wstring& extra2) = 0;
  virtual int Reload() = 0;
  virtual int Stop() = 0;
  virtual int ZoomIn() = 0;
  virtual int ZoomOut() = 0;
  virtual int Find(const std::wstring& text) = 0;
  virtual void SetVisible(bool visible) = 0;
  // An inactive body refuses to load anything and is hidden.
  virtual void SetActive(bool active) = 0;

 protected:
  ~IBodyBar() = default;
};
