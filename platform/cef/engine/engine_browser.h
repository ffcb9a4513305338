#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "platform/cef/engine/engine_frame.h"
#include "platform/cef/engine/http_fetch.h"
#include "platform/cef/engine/page_view.h"

class ContextMenuParamsImpl;
class MenuModelImpl;

// One browser of this engine: a window on the engine's UI thread showing the
// main frame's document as readable text. Implements both the browser and
// its host. Unless noted, members run on the engine's UI thread; the public
// API may be called from any thread and forwards there.
class EngineBrowser : public CefBrowser, public CefBrowserHost {
 public:
  // Who asks for a navigation, decided where it starts and carried with it:
  // the browser's user (the client's own loads, a new browser's address,
  // Back, Forward, Reload) or a page, named by its address (a link, a
  // script, an embedded frame, a window the page opens). A page reaches a
  // file: address only when it is a local file itself (PageMayOpenAddress).
  struct Initiator {
    bool byPage = false;
    std::wstring page;  // the asking page's address
    static Initiator User() { return Initiator(); }
    static Initiator Page(const std::wstring& address) { return Initiator{true, address}; }
    // Whether a navigation asked for this way may read a file of this
    // machine.
    bool MayOpenFiles() const;
  };

  // Creates the browser, its window and its first navigation (UI thread),
  // asked for by `initiator`. A popup's first navigation comes from `from`,
  // the page that opened it, as a followed link's does (empty: it carries
  // no Referer).
  static CefRefPtr<EngineBrowser> Create(const CefWindowInfo& info, CefRefPtr<CefClient> client,
                                         const std::wstring& url, const CefBrowserSettings& settings,
                                         EngineBrowser* opener, const Initiator& initiator,
                                         const std::wstring& from = std::wstring());

  // Takes the window down without calling the client (engine shutdown).
  void ForceDestroy();

  // Navigation (UI thread).
  // Who runs a script decides what it may do: a page's own script (run as
  // it loads) opens no window unless the browser's settings allow it.
  enum ScriptTrigger { kUserGesture, kPageScript, kClientScript };
  // A navigation `initiator` asked for; a page's request for a file: address
  // it may not open goes nowhere (no handler hears of it). A javascript:
  // address runs as `trigger` says. `from` is the address of the page a
  // link or script navigates from (empty for the client's own navigations
  // and for a link marked rel="noreferrer"): its requests carry the Referer
  // ReferrerFor gives. The request OnBeforeBrowse sees has the identifier
  // `requestId` when it is not 0 (the request the client loads with
  // LoadRequest), so the client knows its own navigation whatever the engine
  // makes of its address.
  void Navigate(CefRefPtr<EngineFrame> frame, const std::wstring& url, cef_transition_type_t transition,
                bool addToHistory, const Initiator& initiator, ScriptTrigger trigger = kPageScript,
                const std::wstring& from = std::wstring(), uint64 requestId = 0);
  void ShowString(CefRefPtr<EngineFrame> frame, const std::wstring& html, const std::wstring& url);
  void RunScript(CefRefPtr<EngineFrame> frame, const std::vector<ScriptCall>& calls, ScriptTrigger trigger);
  void Copy();
  void SelectAll();
  std::wstring FrameText(CefRefPtr<EngineFrame> frame);
  std::wstring FrameSource(CefRefPtr<EngineFrame> frame);
  void OnAuthAnswer(CefRefPtr<EngineFrame> frame, int seq, bool isProxy, bool ok, const std::wstring& user,
                    const std::wstring& password);
  void OnRequestAnswer(CefRefPtr<EngineFrame> frame, int seq, int stage, bool allow);

  // The Referer of a request for `target` made from the page at `page`: a
  // followed link, a download started from the page, and each of their
  // redirects (then `page` is the Referer the redirected request carried).
  // None from a page that is not http(s), nor from https to http; to another
  // origin the page's origin only ("https://a.test/"); to the same origin
  // the page's address. Never a user name, password or fragment. Any thread.
  static std::wstring ReferrerFor(const std::wstring& page, const std::wstring& target);

  // Window side (UI thread; browser_window.cpp).
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool PointOfText(const std::wstring& text, POINT* client);
  std::wstring DrawnTextForTesting(int* right = nullptr);
  const PageView::FirstPaint& FirstTextPaintForTesting() const { return m_view.FirstTextPaintForTesting(); }
  bool LaidOutWhole() const { return m_view.LaidOutWhole(); }

  // CefBrowser
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override;
  void Reload() override;
  void ReloadIgnoreCache() override;
  void StopLoad() override;
  int GetIdentifier() override { return m_id; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override { return m_popup; }
  bool HasDocument() override;
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override;
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
  size_t GetFrameCount() override;
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;
  bool SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  bool TryCloseBrowser() override;
  void SetFocus(bool focus) override;
  void SetWindowVisibility(bool visible) override;
  CefWindowHandle GetWindowHandle() override;
  CefWindowHandle GetOpenerWindowHandle() override { return m_opener; }
  bool HasView() override { return false; }
  CefRefPtr<CefClient> GetClient() override { return m_client; }
  CefRefPtr<CefRequestContext> GetRequestContext() override;
  double GetZoomLevel() override;
  void SetZoomLevel(double zoomLevel) override;
  void StartDownload(const CefString& url) override;
  void Print() override;
  void Find(int identifier, const CefString& searchText, bool forward, bool matchCase,
            bool findNext) override;
  void StopFinding(bool clearSelection) override;
  void SetMouseCursorChangeDisabled(bool disabled) override { m_cursorChangeDisabled = disabled; }
  bool IsMouseCursorChangeDisabled() override { return m_cursorChangeDisabled; }
  bool IsWindowRenderingDisabled() override { return false; }
  void WasResized() override;
  void WasHidden(bool hidden) override;
  void NotifyMoveOrResizeStarted() override {}

 private:
  EngineBrowser(CefRefPtr<CefClient> client, const CefBrowserSettings& settings, HWND opener, bool popup);
  ~EngineBrowser();

  // Runs `fn` on the UI thread (now, when already there).
  void OnUi(std::function<void()> fn);
  CefRefPtr<CefLifeSpanHandler> LifeSpan();
  CefRefPtr<CefLoadHandler> Load();
  CefRefPtr<CefDisplayHandler> Display();
  CefRefPtr<CefRequestHandler> Requests();

  // Close sequence.
  void DoCloseBrowser();
  void OnWindowDestroyed();
  void FinishClose();

  // Navigation steps (engine_browser_navigation.cpp, engine_browser_load.cpp).
  void BeginLoading();
  void EndLoading();
  void StartRequest(CefRefPtr<EngineFrame> frame);
  void RunHop(CefRefPtr<EngineFrame> frame);
  void OnHopDone(CefRefPtr<EngineFrame> frame, int seq, const FetchResponse& response);
  void HandleRedirect(CefRefPtr<EngineFrame> frame, const std::wstring& location);
  // The answer of navigation `seq` is a download: the navigation ends and
  // leaves its fetch to the download. False when it has ended already.
  bool HandOverToDownload(CefRefPtr<EngineFrame> frame, int seq);
  void Commit(CefRefPtr<EngineFrame> frame, std::shared_ptr<HtmlDocument> doc, int status);
  // The main frame has committed `url` (a new document or a jump within
  // it): the back list takes it as the navigation's transition says.
  void RecordInHistory(const std::wstring& url, cef_transition_type_t transition, bool addToHistory);
  // The main document has been read whole: its late title and icons, then
  // its embedded frames and its load event.
  void OnMainDocumentParsed();
  void StartFrames(CefRefPtr<EngineFrame> main);
  void LoadNextFrame(CefRefPtr<EngineFrame> main);
  void FinishFrame(CefRefPtr<EngineFrame> frame, int status);
  void Fail(CefRefPtr<EngineFrame> frame, int error, const std::wstring& url);
  // The main frame shows the error page of the load of `url` that failed.
  void ReportErrorPage(CefRefPtr<EngineFrame> frame, const std::wstring& url);
  void CancelNavigation(CefRefPtr<EngineFrame> frame);
  void StopAll(bool notify);
  // A new tab or window for `url`, through the client's OnBeforePopup; its
  // requests come from the page at `from` (see Navigate).
  void OpenPopup(CefRefPtr<EngineFrame> frame, const std::wstring& url, const std::wstring& name,
                 cef_window_open_disposition_t disposition, bool userGesture, const std::wstring& features,
                 const std::wstring& from);
  void FollowLink(int frameIndex, int link, bool ctrl, bool shift, bool middle);
  void UpdateFrameDocument(CefRefPtr<EngineFrame> frame);
  CefRefPtr<EngineFrame> FrameByIndex(int index);
  bool ReportFind(int identifier, int count, const RECT& rect, int ordinal);

  // Window (browser_window.cpp).
  bool CreateHostWindow(const CefWindowInfo& info);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  // One slice of reading and laying out the page (the view's work timer).
  void OnWorkTimer();
  void ShowContextMenu(POINT client);
  void RunMenuCommand(CefRefPtr<ContextMenuParamsImpl> params, int command, int flags);

  const int m_id;
  CefRefPtr<CefClient> m_client;
  CefBrowserSettings m_settings;
  const HWND m_opener;
  const bool m_popup;
  CefRefPtr<EngineBrowser> m_self;  // held while the window lives
  HWND m_hwnd = nullptr;
  std::mutex m_lock;  // guards m_hwnd, m_zoom, m_loading for other threads
  bool m_closing = false;
  bool m_closed = false;
  bool m_silent = false;
  double m_zoom = 0;
  bool m_cursorChangeDisabled = false;
  int m_loadingCount = 0;
  bool m_loading = false;
  std::vector<std::wstring> m_history;
  int m_historyIndex = -1;
  CefRefPtr<EngineFrame> m_main;
  std::vector<CefRefPtr<EngineFrame>> m_frames;  // embedded frames of the main document
  PageView m_view;
  // The main document is still being read; its load completes once it is
  // whole, unless navigation `m_parseSeq` has been replaced meanwhile.
  bool m_awaitingParse = false;
  int m_parseSeq = 0;
  std::wstring m_shownTitle;  // the title the client was told at commit
  size_t m_shownIcons = 0;    // how many of the document's icons it was told
  int m_findId = 0;
  // Mouse state.
  bool m_mouseDown = false;
  bool m_dragged = false;
  POINT m_downPoint = {0, 0};
  PageView::Hit m_downHit;
  IMPLEMENT_REFCOUNTING(EngineBrowser);
};
