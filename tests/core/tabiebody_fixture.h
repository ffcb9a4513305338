#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/pages.h"
#include "core/wb2base.h"
#include "platform/duilib/UIlib.h"
#include "tests/core/pages_fixture.h"

// IE tabs among real parts: the real WebBrowser control in real windows
// under the test display, the real Pages and Page with a SQLite file, and a
// main window that does with the IE bodies' messages what the browser's main
// window does: it registers a body for its keys on WM_ADD_IE_ACCELERATOR and
// takes it out on WM_REMOVE_IE_ACCELERATOR, through its UI kit's paint
// manager.

// A visible top-level window with a paint manager and a body bar child;
// while it lives it is the main window that GetMainWindowHandle answers.
class IeTestMainWindow {
 public:
  // What a body's registration message found when it arrived.
  struct Registration {
    UINT message;
    TabIeBody* body;
    bool bodyWindowShown;  // the body's window existed and was visible
    bool hasControl;       // the body still had its control
  };

  IeTestMainWindow();
  ~IeTestMainWindow();
  IeTestMainWindow(const IeTestMainWindow&) = delete;
  IeTestMainWindow& operator=(const IeTestMainWindow&) = delete;

  HWND Handle() const { return m_window; }
  HWND BodyBar() const { return m_bodyBar; }
  CPaintManagerUI& Manager() { return m_manager; }

  // A key message for |target| as the main loop hands it to the paint
  // manager; true when a registered body used it.
  bool PressThroughManager(UINT message, WPARAM key, HWND target);

  std::vector<Registration> registrations;
  // WM_COMMAND ids, in arrival order.
  std::vector<UINT> commands;
  // WM_ATTACH_IE_BODY at the body bar: (wParam window, lParam body).
  std::vector<std::pair<HWND, LPARAM>> attached;

 private:
  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK BodyBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  HWND m_bodyBar = nullptr;
  CPaintManagerUI m_manager;
};

// The tab strip as the pages use it, with the test main window's body bar,
// and a log of the toolbar refreshes it was asked for.
class IeTestTabStrip : public FakeTabStrip {
 public:
  explicit IeTestTabStrip(HWND bodyBar) : m_bodyBarWindow(bodyBar) {}
  HWND GetBodyBarWindow() override { return m_bodyBarWindow; }
  void UpdateToolbar(Page* page) override { toolbar.push_back(page); }

  std::vector<Page*> toolbar;

 private:
  HWND m_bodyBarWindow;
};

// The live windows of this thread, children included.
int ThreadWindowCount();

class IeTabTest : public PageModelTest {
 protected:
  IeTabTest() : strip(main.BodyBar()) {}
  void SetUp() override;
  void TearDown() override;

  // Dispatches this thread's messages until done() holds; false when it
  // does not within a generous time (a loaded machine included).
  static bool Pump(const std::function<bool()>& done, DWORD timeoutMs = 60000);
  // Dispatches what is queued now.
  static void PumpPending();

  // A new IE tab for |url| through CreateIeTab with the body bar as parent.
  TabIeBody* OpenTab(const std::wstring& url);
  // Sends the control's event |dispid| to the body's sink with |args| in
  // their declared order (the sink gets them reversed, as a control sends
  // them).
  static HRESULT Fire(TabIeBody* body, DISPID dispid, std::vector<VARIANT> args);
  // BeforeNavigate2 as the control sends it for a navigation of |frame| to
  // |url| aimed at the frame named |target|, with |postData| as its bytes
  // (none when null) and |headers| (none when null).
  static HRESULT FireBeforeNavigate2(TabIeBody* body, IDispatch* frame, const wchar_t* url,
                                     const wchar_t* target, VARIANT_BOOL* cancel,
                                     const char* postData = nullptr, const wchar_t* headers = nullptr);
  // NewWindow3 as the control sends it for a window a page asks for at |url|
  // from the page http://bank.example/, with |flags|.
  static HRESULT FireNewWindow3(TabIeBody* body, IDispatch** result, VARIANT_BOOL* cancel, DWORD flags,
                                const wchar_t* url);

  IeTestMainWindow main;
  IeTestTabStrip strip;
  Pages pages;
};

// Argument builders for Fire.
VARIANT DispatchArg(IDispatch* value);
VARIANT TextArg(const wchar_t* text);        // a BSTR owned by the caller's list
VARIANT VariantRefArg(VARIANT* target);      // VT_BYREF | VT_VARIANT
VARIANT BoolRefArg(VARIANT_BOOL* target);    // VT_BYREF | VT_BOOL
VARIANT DispatchRefArg(IDispatch** target);  // VT_BYREF | VT_DISPATCH
VARIANT LongArg(long value);
// Frees the BSTRs a list of arguments owns.
void ClearArgs(std::vector<VARIANT>* args);

// The reference count of a COM object, read by adding and dropping one.
ULONG RefCount(IUnknown* object);
