/*
 * Implements CefFrame for a frame that may be called from any thread. Each action copies its
 * arguments and hands the work to the frame's EngineBrowser on the engine's UI thread through
 * PostToBrowser. m_browser is the only state that crosses threads and is read under m_lock. Detach
 * nulls it, so work queued after the browser is gone does nothing. doc and nav are touched only on
 * the UI thread.
 */
#include "platform/cef/engine/engine_frame.h"

#include "platform/cef/engine/engine_browser.h"
#include "platform/cef/engine/engine_context.h"
#include "platform/cef/engine/engine_log.h"
#include "platform/cef/engine/function_task.h"
#include "platform/cef/engine/script_scan.h"

namespace {

// Runs `fn` with the frame's browser on the engine's UI thread.
void PostToBrowser(CefRefPtr<EngineFrame> frame, std::function<void(CefRefPtr<EngineBrowser>)> fn) {
  // With no running engine the call is dropped, and a visitor passed to GetSource or GetText is
  // never called.
  EngineContext* engine = EngineContext::Get();
  if (!engine) return;
  // The frame is captured by reference count, so it lives until the task runs. The browser is
  // looked up only then, so a frame detached in between does nothing.
  auto run = [frame, fn]() {
    CefRefPtr<EngineBrowser> browser = frame->Browser();
    if (browser) fn(browser);
  };
  if (engine->OnUiThread())
    run();
  else
    engine->UiThread()->PostTask(MakeTask(run));
}

}  // namespace

EngineFrame::EngineFrame(EngineBrowser* browser, int64 id, int index, const std::wstring& name)
    : m_browser(browser), m_id(id), m_index(index), m_name(name) {}

void EngineFrame::SetUrl(const std::wstring& url) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_url = url;
}

std::wstring EngineFrame::Url() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_url;
}

void EngineFrame::Detach() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_browser = nullptr;
}

CefRefPtr<EngineBrowser> EngineFrame::Browser() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_browser;
}

bool EngineFrame::IsValid() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_browser != nullptr;
}

// The engine's fields are not editable, so there is nothing to undo, cut or
// paste; copy and select-all act on the page selection.
void EngineFrame::Undo() {}
void EngineFrame::Redo() {}
void EngineFrame::Cut() {}
void EngineFrame::Paste() {}
void EngineFrame::Delete() {}

void EngineFrame::Copy() {
  PostToBrowser(this, [](CefRefPtr<EngineBrowser> b) { b->Copy(); });
}

void EngineFrame::SelectAll() {
  PostToBrowser(this, [](CefRefPtr<EngineBrowser> b) { b->SelectAll(); });
}

void EngineFrame::ViewSource() {
  engine_log::Info("View source is not offered by this engine");
}

void EngineFrame::GetSource(CefRefPtr<CefStringVisitor> visitor) {
  if (!visitor) return;
  CefRefPtr<EngineFrame> self = this;
  // FrameSource is given the frame itself, so an embedded frame returns its own source and not the
  // main document's.
  PostToBrowser(this, [self, visitor](CefRefPtr<EngineBrowser> b) { visitor->Visit(b->FrameSource(self)); });
}

void EngineFrame::GetText(CefRefPtr<CefStringVisitor> visitor) {
  if (!visitor) return;
  CefRefPtr<EngineFrame> self = this;
  PostToBrowser(this, [self, visitor](CefRefPtr<EngineBrowser> b) { visitor->Visit(b->FrameText(self)); });
}

void EngineFrame::LoadRequest(CefRefPtr<CefRequest> request) {
  if (!request) return;
  // The navigation's request keeps the identifier of the one loaded.
  CefRefPtr<EngineFrame> self = this;
  std::wstring target = request->GetURL().ToWString();
  uint64 id = request->GetIdentifier();
  PostToBrowser(this, [self, target, id](CefRefPtr<EngineBrowser> b) {
    // The trailing argument keeps the CefRequest identifier; LoadURL passes none.
    b->Navigate(self, target, TT_EXPLICIT, true, EngineBrowser::Initiator::User(),
                EngineBrowser::kUserGesture, std::wstring(), id);
  });
}

void EngineFrame::LoadURL(const CefString& url) {
  CefRefPtr<EngineFrame> self = this;
  std::wstring target = url.ToWString();
  PostToBrowser(this, [self, target](CefRefPtr<EngineBrowser> b) {
    b->Navigate(self, target, TT_EXPLICIT, true, EngineBrowser::Initiator::User(),
                EngineBrowser::kUserGesture);
  });
}

void EngineFrame::LoadString(const CefString& string_val, const CefString& url) {
  CefRefPtr<EngineFrame> self = this;
  std::wstring html = string_val.ToWString(), address = url.ToWString();
  PostToBrowser(this,
                [self, html, address](CefRefPtr<EngineBrowser> b) { b->ShowString(self, html, address); });
}

void EngineFrame::ExecuteJavaScript(const CefString& code, const CefString&, int) {
  CefRefPtr<EngineFrame> self = this;
  // The script is scanned on the calling thread into ScriptCall records; script_url and start_line
  // are not used. Code that yields no call posts nothing.
  std::vector<ScriptCall> calls = ScanScript(code.ToWString());
  if (calls.empty()) return;
  PostToBrowser(this, [self, calls](CefRefPtr<EngineBrowser> b) {
    b->RunScript(self, calls, EngineBrowser::kClientScript);
  });
}

CefRefPtr<CefFrame> EngineFrame::GetParent() {
  // An index below zero marks the main frame, which has no parent. Each embedded frame hangs
  // directly under the main frame.
  if (m_index < 0) return nullptr;
  CefRefPtr<EngineBrowser> b = Browser();
  return b ? b->GetMainFrame() : nullptr;
}

CefString EngineFrame::GetURL() {
  return Url();
}

CefRefPtr<CefBrowser> EngineFrame::GetBrowser() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_browser;
}
