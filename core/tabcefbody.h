#pragma once

#include "core/browserurl.h"
#include "core/ibodybar.h"
#include "include/cef_browser.h"
#include "include/cef_task.h"

class Page;

// The tab body of a Chromium page: one engine browser. The engine client
// creates it when the browser exists, keeps it by browser id and deletes it
// once the engine has closed the browser.
//
// Threads: the engine client builds the body on the engine's UI thread and
// hands it to the main thread before anything else sees it; from then on
// only the main thread uses it. After Close the body has no browser, and
// every operation does nothing and reports so (-1, a null window): a late
// call from a page or the body bar may still arrive before the body goes.
class TabCefBody : public IBodyBar {
 public:
  TabCefBody();
  virtual ~TabCefBody();
  TabCefBody(const TabCefBody&) = delete;
  TabCefBody& operator=(const TabCefBody&) = delete;

  // IBodyBar
  HWND GetHWND() override;
  int Navigate(const std::wstring& url, const std::wstring& extra1, const std::wstring& extra2) override;
  int Reload() override;
  int Stop() override;
  int ZoomIn() override;
  int ZoomOut() override;
  int Find(const std::wstring& text) override;
  void SetVisible(bool visible) override;
  void SetActive(bool active) override;

  virtual void Reserved() {}
  virtual bool IsVisible();
  virtual void SetPos(int left, int top, int right, int bottom);
  virtual void SetPage(Page* page);
  virtual Page* GetPage();

  // Navigate to |target|'s address, already resolved: the resolution goes
  // with the request loaded, so the engine client's check of this navigation
  // and the address it records take it instead of asking again.
  int Load(const ResolvedUrl& target);

  void SetBrowser(CefRefPtr<CefBrowser> browser);
  CefRefPtr<CefBrowser> GetBrowser();
  bool IsActive() const { return m_active; }
  // Stops the page, deactivates the body and asks the engine to close the
  // browser; the body lets go of the browser at once.
  void Close();

 private:
  CefRefPtr<CefBrowserHost> Host();

  CefRefPtr<CefBrowser> m_browser;
  bool m_visible = false;
  bool m_active = true;
  Page* m_page = nullptr;
};

// Zoom steps of a browser, run on the engine's UI thread, where the zoom
// level can be read. Each step is 0.2 of the engine's zoom units; the level
// stays between -8.0 and 9.0.
class CZoomInTask : public CefTask {
 public:
  explicit CZoomInTask(CefRefPtr<CefBrowserHost> host) : m_host(host) {}
  void Execute() override;

 private:
  CefRefPtr<CefBrowserHost> m_host;
  IMPLEMENT_REFCOUNTING(CZoomInTask);
};

class CZoomOutTask : public CefTask {
 public:
  explicit CZoomOutTask(CefRefPtr<CefBrowserHost> host) : m_host(host) {}
  void Execute() override;

 private:
  CefRefPtr<CefBrowserHost> m_host;
  IMPLEMENT_REFCOUNTING(CZoomOutTask);
};
