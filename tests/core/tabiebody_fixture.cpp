/*
 * Builds the IE test world: a main window and its body bar child, whose window procedures log the
 * accelerator, command and attach messages the IE bodies send and pass accelerator registrations
 * on to the paint manager. Free helpers build VARIANT arguments for IDispatch::Invoke and count
 * the thread's windows. IeTabTest wires the Pages to the test strip, pumps the thread's message
 * queue, opens IE tabs, and fires control events at a body's sink with the arguments reversed into
 * DISPPARAMS order. Teardown closes every page and pumps before the windows go.
 */
#include "tests/core/tabiebody_fixture.h"

#include <cstring>

#include "base/mainwndmsg.h"
#include "base/windowmessages.h"
#include "core/page.h"

namespace {

const wchar_t kMainClass[] = L"ZRTestIeMainWindow";
const wchar_t kBodyBarClass[] = L"ZRTestIeBodyBar";

// The one test main window that is alive, for GetMainWindowHandle.
HWND g_mainWindow = nullptr;

// Handed to SetMainWindowProvider, so main-window lookups see whichever test window exists now, or
// null between tests.
HWND TestMainWindow() {
  return g_mainWindow;
}

void RegisterClassOnce(const wchar_t* name, WNDPROC proc) {
  WNDCLASSW existing = {};
  // A class this module already registered is left as it is, so later fixtures reuse the first
  // registration and its procedure.
  if (GetClassInfoW(GetModuleHandleW(nullptr), name, &existing)) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

// A body counts as open only while some page of the Pages instance still holds it as its IE body;
// a null body or no instance gives false.
bool IsOpenIeBody(TabIeBody* body) {
  Pages* pages = Pages::GetInstance();
  for (int i = 0; body && pages && i < pages->Count(); ++i) {
    if (pages->GetAt(i)->GetIeBody() == static_cast<IBodyBar*>(body)) return true;
  }
  return false;
}

// Adds one for the window passed in and recurses into its children; always returns TRUE so
// enumeration runs to the end.
BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  EnumChildWindows(window, CountWindow, count);
  return TRUE;
}

}  // namespace

// ---- IeTestMainWindow ----

IeTestMainWindow::IeTestMainWindow() {
  // Both classes exist before CreateWindowExW; this object is the creation parameter, which each
  // procedure stores in GWLP_USERDATA on WM_NCCREATE.
  RegisterClassOnce(kMainClass, MainProc);
  RegisterClassOnce(kBodyBarClass, BodyBarProc);
  m_window = CreateWindowExW(0, kMainClass, L"IE test main window", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40,
                             40, 800, 600, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  m_bodyBar = CreateWindowExW(0, kBodyBarClass, L"bodyBar", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 60,
                              800, 500, m_window, nullptr, GetModuleHandleW(nullptr), this);
  // The paint manager is bound to the main window before it is shown and before the provider
  // points at it.
  m_manager.Init(m_window);
  ShowWindow(m_window, SW_SHOWNORMAL);
  g_mainWindow = m_window;
  SetMainWindowProvider(TestMainWindow);
}

IeTestMainWindow::~IeTestMainWindow() {
  // Main-window lookups return null from here on.
  g_mainWindow = nullptr;
  SetMainWindowProvider(nullptr);
  // m_window is already null if the window was destroyed earlier, because WM_NCDESTROY clears it.
  if (m_window) DestroyWindow(m_window);
}

bool IeTestMainWindow::PressThroughManager(UINT message, WPARAM key, HWND target) {
  MSG msg = {};
  msg.hwnd = target;
  msg.message = message;
  msg.wParam = key;
  msg.lParam = message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001) : 1;
  return CPaintManagerUI::TranslateMessage(&msg);
}

LRESULT CALLBACK IeTestMainWindow::MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<IeTestMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE carry no user data and go straight to the default procedure.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_ADD_IE_ACCELERATOR:
    case WM_REMOVE_IE_ACCELERATOR: {
      // What the browser's main window does with these: the body's key
      // translator goes on or off its paint manager's list.
      TabIeBody* body = reinterpret_cast<TabIeBody*>(wParam);
      // Posted: the tab may have closed before this arrives, and a closed
      // body is never touched.
      if (message == WM_ADD_IE_ACCELERATOR && !IsOpenIeBody(body)) return 0;
      // Every such message is logged, even for a null body, with whether the body's window was up
      // and visible and whether the body still had its control.
      HWND bodyWindow = body ? body->GetHWND() : nullptr;
      self->registrations.push_back({message, body,
                                     bodyWindow && IsWindow(bodyWindow) && IsWindowVisible(bodyWindow),
                                     body && body->GetWebBrowser() != nullptr});
      if (body && message == WM_ADD_IE_ACCELERATOR) self->m_manager.AddTranslateAccelerator(body);
      if (body && message == WM_REMOVE_IE_ACCELERATOR) self->m_manager.RemoveTranslateAccelerator(body);
      return 0;
    }
    case WM_COMMAND:
      // Only WM_COMMAND with COMMAND_NOTIFY_CODE in the high word is logged, by its id; every
      // WM_COMMAND returns 0.
      if (HIWORD(wParam) == COMMAND_NOTIFY_CODE) self->commands.push_back(LOWORD(wParam));
      return 0;
    case WM_NCDESTROY:
      // Clearing m_window here keeps the destructor from destroying the window a second time.
      self->m_window = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK IeTestMainWindow::BodyBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<IeTestMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Only WM_ATTACH_IE_BODY is logged; everything else, including messages before user data is set,
  // goes to DefWindowProcW.
  if (self && message == WM_ATTACH_IE_BODY) {
    self->attached.emplace_back(reinterpret_cast<HWND>(wParam), lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// ---- helpers ----

int ThreadWindowCount() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

namespace {

// VariantInit leaves the value empty and only vt is set; each builder fills the matching union
// member.
VARIANT Typed(VARTYPE type) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  return v;
}

}  // namespace

VARIANT DispatchArg(IDispatch* value) {
  VARIANT v = Typed(VT_DISPATCH);
  v.pdispVal = value;
  return v;
}

VARIANT TextArg(const wchar_t* text) {
  VARIANT v = Typed(VT_BSTR);
  v.bstrVal = SysAllocString(text);
  return v;
}

VARIANT VariantRefArg(VARIANT* target) {
  VARIANT v = Typed(VT_BYREF | VT_VARIANT);
  v.pvarVal = target;
  return v;
}

VARIANT BoolRefArg(VARIANT_BOOL* target) {
  VARIANT v = Typed(VT_BYREF | VT_BOOL);
  v.pboolVal = target;
  return v;
}

VARIANT DispatchRefArg(IDispatch** target) {
  VARIANT v = Typed(VT_BYREF | VT_DISPATCH);
  v.ppdispVal = target;
  return v;
}

VARIANT LongArg(long value) {
  VARIANT v = Typed(VT_I4);
  v.lVal = value;
  return v;
}

void ClearArgs(std::vector<VARIANT>* args) {
  for (VARIANT& v : *args) {
    // Only VT_BSTR values are freed; dispatch and by-reference values are borrowed, so those
    // entries are just reset.
    if (v.vt == VT_BSTR) SysFreeString(v.bstrVal);
    VariantInit(&v);
  }
}

ULONG RefCount(IUnknown* object) {
  object->AddRef();
  // The AddRef and Release pair leaves the count as it was, and Release returns that count.
  return object->Release();
}

// ---- IeTabTest ----

void IeTabTest::SetUp() {
  PageModelTest::SetUp();
  // main is built with the fixture, so its window must already exist; the Pages then get the test
  // strip as their tab window.
  ASSERT_TRUE(IsWindow(main.Handle()));
  pages.SetTabWnd(&strip);
}

void IeTabTest::TearDown() {
  // The pages go before the windows they live in.
  while (pages.Count() > 0) pages.Close(pages.GetAt(0));
  // Handles what the closing posted while the windows are still alive.
  PumpPending();
  PageModelTest::TearDown();
}

bool IeTabTest::Pump(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap.
    if (GetTickCount() - start > timeoutMs) return false;
    // Waits at most 20 ms or until input arrives, so done() is checked at least that often.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    PumpPending();
  }
}

void IeTabTest::PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

TabIeBody* IeTabTest::OpenTab(const std::wstring& url) {
  return CreateIeTab(main.BodyBar(), url);
}

HRESULT IeTabTest::Fire(TabIeBody* body, DISPID dispid, std::vector<VARIANT> args) {
  // Invoke takes arguments last-first, so the list is reversed: {frame, address} goes out as
  // {address, frame}.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  // No named arguments; an empty list sends a null array with a count of zero.
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                       static_cast<UINT>(reversed.size()), 0};
  IDispatch* sink = static_cast<IDispatch*>(body);
  // Called as a method with no result, exception or argument-error slot.
  return sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                      nullptr);
}

HRESULT IeTabTest::FireBeforeNavigate2(TabIeBody* body, IDispatch* frame, const wchar_t* url,
                                       const wchar_t* target, VARIANT_BOOL* cancel, const char* postData,
                                       const wchar_t* headers) {
  // flags is a VT_I4 zero; post and extra stay VT_EMPTY unless data is given, and all of them live
  // on this frame and are passed by reference.
  CComVariant address(url), flags(0L), name(target), post, extra;
  if (postData) {
    size_t n = strlen(postData);
    // The post body is a one-dimensional VT_UI1 SAFEARRAY of strlen bytes without the terminating
    // zero: amount=5 gives 8 bytes.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(n));
    void* data = nullptr;
    if (bytes && SUCCEEDED(SafeArrayAccessData(bytes, &data))) {
      memcpy(data, postData, n);
      SafeArrayUnaccessData(bytes);
    }
    post.vt = VT_ARRAY | VT_UI1;
    // post owns the array from here, so CComVariant frees it when the call is done.
    post.parray = bytes;
  }
  if (headers) extra = CComVariant(headers);
  return Fire(body, DISPID_BEFORENAVIGATE2,
              {DispatchArg(frame), VariantRefArg(&address), VariantRefArg(&flags), VariantRefArg(&name),
               VariantRefArg(&post), VariantRefArg(&extra), BoolRefArg(cancel)});
}

HRESULT IeTabTest::FireNewWindow3(TabIeBody* body, IDispatch** result, VARIANT_BOOL* cancel, DWORD flags,
                                  const wchar_t* url) {
  // flags goes through as a VT_I4; the two BSTRs are the referring page and the requested address,
  // and ClearArgs frees them after the call.
  std::vector<VARIANT> args = {DispatchRefArg(result), BoolRefArg(cancel), LongArg(static_cast<long>(flags)),
                               TextArg(L"http://bank.example/"), TextArg(url)};
  HRESULT hr = Fire(body, DISPID_NEWWINDOW3, args);
  ClearArgs(&args);
  return hr;
}
