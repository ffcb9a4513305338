#pragma once

#include <windows.h>

#include <string>

#include "core/ibodybar.h"

class Page;

// The body of an IE tab: the tab body for the addresses that must be shown
// by the Internet Explorer engine (bank sites, mirrored addresses).
//
// The WebBrowser control is not hosted yet: this body has no window, loads
// nothing and refuses what needs a control, so an IE page is a tab without
// content. The page owns its IE body and deletes it.
class TabIeBody : public IBodyBar {
 public:
  TabIeBody() = default;
  virtual ~TabIeBody() = default;
  TabIeBody(const TabIeBody&) = delete;
  TabIeBody& operator=(const TabIeBody&) = delete;

  // IBodyBar
  HWND GetHWND() override { return nullptr; }
  int Navigate(const std::wstring&, const std::wstring&, const std::wstring&) override { return -1; }
  int Reload() override { return 0; }
  int Stop() override { return 0; }
  int ZoomIn() override { return 0; }
  int ZoomOut() override { return 0; }
  int Find(const std::wstring&) override { return 0; }
  void SetVisible(bool) override {}
  void SetActive(bool active) override { SetVisible(active); }

  void SetPage(Page* page) { m_page = page; }
  Page* GetPage() const { return m_page; }
  // Stops the body and hides it before its page goes.
  void Close() {
    Stop();
    SetActive(false);
  }

 private:
  Page* m_page = nullptr;
};

// Opens |url| in a new IE tab whose window is a child of |parent| (the body
// bar), and returns its body. Until the WebBrowser control is hosted it
// opens nothing and returns null.
TabIeBody* CreateIeTab(HWND parent, const std::wstring& url);
