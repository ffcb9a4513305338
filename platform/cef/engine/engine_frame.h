#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "include/cef_frame.h"
#include "platform/cef/engine/html_document.h"
#include "platform/cef/engine/http_fetch.h"
#include "platform/cef/engine/request_impl.h"

class EngineBrowser;

// The progress of one frame's navigation (engine UI thread only).
struct NavState {
  int seq = 0;  // bumped by every new navigation and by Stop
  bool active = false;
  bool committed = false;    // the main frame waits for its embedded frames
  bool ownsLoading = false;  // counted in the browser's loading state
  std::wstring url;          // the address being requested
  std::wstring originalUrl;  // the address the navigation began with, before any redirect
  cef_transition_type_t transition = TT_EXPLICIT;
  bool addToHistory = true;
  // Decided where the navigation started: it may read a file of this
  // machine (the user asked, or a local file page did).
  bool mayOpenFiles = false;
  int redirects = 0;
  int proxyAuthTries = 0;
  int serverAuthTries = 0;
  std::wstring proxyAuthorization;
  std::wstring proxyAuthorizationFor;  // "host:port" of the proxy that asked
  std::wstring serverAuthorization;
  bool ignoreCertificateErrors = false;
  CefRefPtr<RequestImpl> request;
  std::shared_ptr<HttpFetch::Canceller> canceller;
  int httpStatus = 0;
  ProxyServer proxy;                        // the proxy of the request in flight (empty: direct)
  std::shared_ptr<HtmlDocument> challenge;  // shown if credentials never come
  size_t nextFrame = 0;                     // main frame: the next embedded frame to load
};

// One frame: the main frame or an embedded one. Reached from any thread;
// the work happens on the engine's UI thread.
class EngineFrame : public CefFrame {
 public:
  EngineFrame(EngineBrowser* browser, int64 id, int index, const std::wstring& name);

  // -1 for the main frame, else the frame's index in the main document.
  int Index() const { return m_index; }
  void SetUrl(const std::wstring& url);
  std::wstring Url();
  void Detach();
  CefRefPtr<EngineBrowser> Browser();

  std::shared_ptr<HtmlDocument> doc;  // UI thread
  NavState nav;                       // UI thread

  bool IsValid() override;
  void Undo() override;
  void Redo() override;
  void Cut() override;
  void Copy() override;
  void Paste() override;
  void Delete() override;
  void SelectAll() override;
  void ViewSource() override;
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override;
  void GetText(CefRefPtr<CefStringVisitor> visitor) override;
  void LoadRequest(CefRefPtr<CefRequest> request) override;
  void LoadURL(const CefString& url) override;
  void LoadString(const CefString& string_val, const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return m_index < 0; }
  bool IsFocused() override { return m_index < 0; }
  CefString GetName() override { return m_name; }
  int64 GetIdentifier() override { return m_id; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;

 private:
  std::mutex m_lock;
  EngineBrowser* m_browser;  // guarded; null once the browser is gone
  int64 m_id;
  int m_index;
  std::wstring m_name;
  std::wstring m_url;
  IMPLEMENT_REFCOUNTING(EngineFrame);
};
