#include "core/wb2base.h"

TabIeBody* CreateIeTab(HWND, const std::wstring&) {
  // No WebBrowser control to host yet: an IE tab without content would only
  // hide the address, so none is opened.
  return nullptr;
}
