// The browser window: painting, scrolling, mouse and keyboard, and the
// context menu. Everything here runs on the engine's UI thread, which owns
// the window.

#include <windowsx.h>

#include <mutex>

#include "platform/cef/engine/context_menu_impl.h"
#include "platform/cef/engine/engine_browser.h"
#include "platform/cef/engine/engine_context.h"
#include "platform/cef/engine/engine_log.h"
#include "platform/cef/engine/function_task.h"

namespace {

// Class name passed to both RegisterClassExW and CreateWindowExW.
const wchar_t kBrowserWindowClass[] = L"CefBrowserWindow";
// Pixels the pointer must move on either axis from the press point before a move counts as a drag:
// pressing at (100,100) and moving to (103,102) is still a click, while (104,100) starts a drag.
const int kDragThreshold = 4;
// How long one slice of reading and laying out a page may take; input and
// painting run between slices.
const int kWorkSliceMs = 25;

// call_once registers the class a single time per process however many browsers are made.
// CS_DBLCLKS makes double-clicks arrive as WM_LBUTTONDBLCLK, which HandleMessage treats like a
// press. A failed registration shows up as CreateWindowExW failing in CreateHostWindow.
void RegisterBrowserClass() {
  static std::once_flag once;
  std::call_once(once, []() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &EngineBrowser::WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kBrowserWindowClass;
    RegisterClassExW(&wc);
  });
}

// Runs the done function at most once: Continue and Cancel swap it out under the lock, and Disarm
// clears it, so whichever comes first wins. Cancel passes -1, which RunMenuCommand ignores, but
// done still reports the dismissal.
class RunMenuCallback : public CefRunContextMenuCallback {
 public:
  typedef std::function<void(int, int)> Done;
  explicit RunMenuCallback(Done done) : m_done(done) {}
  void Continue(int command_id, EventFlags event_flags) override { Finish(command_id, event_flags); }
  void Cancel() override { Finish(-1, 0); }
  // Used when the client handler declines to show the menu, so that a later Continue or Cancel
  // from it does nothing while the engine shows the menu itself.
  void Disarm() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_done = nullptr;
  }

 private:
  // The function is taken out under the lock and called outside it, so done can run without
  // holding m_lock. With no engine context the choice is dropped.
  void Finish(int command, int flags) {
    Done done;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      done.swap(m_done);
    }
    if (!done) return;
    EngineContext* engine = EngineContext::Get();
    if (!engine) return;
    // done works on the browser and its window, which belong to the UI thread, so calls from other
    // threads are posted there.
    if (engine->OnUiThread())
      done(command, flags);
    else
      engine->UiThread()->PostTask(MakeTask([done, command, flags]() { done(command, flags); }));
  }
  std::mutex m_lock;
  Done m_done;
  IMPLEMENT_REFCOUNTING(RunMenuCallback);
};

}  // namespace

// A style of 0 picks defaults: a visible tab-stop child when there is a parent, otherwise an
// overlapped top-level window. `this` goes in as the creation parameter so WndProc can bind the
// window on WM_NCCREATE. Returns false when window creation fails.
bool EngineBrowser::CreateHostWindow(const CefWindowInfo& info) {
  RegisterBrowserClass();
  DWORD style = info.style;
  HWND parent = info.parent_window;
  int x = info.x, y = info.y, w = info.width, h = info.height;
  if (style == 0) {
    style = parent ? (WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE)
                   : (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE);
    // Only a top-level window lets the system choose its position and size.
    if (!parent) x = y = w = h = CW_USEDEFAULT;
  }
  // Always added, since page scrolling goes through the window's native vertical scroll bar.
  style |= WS_VSCROLL;
  DWORD exStyle = info.ex_style;
  // A child on another thread must not make its parent's thread answer a
  // sent WM_PARENTNOTIFY while that thread may be waiting for this one.
  if (style & WS_CHILD) exStyle |= WS_EX_NOPARENTNOTIFY;
  // The name may lack a terminator, so its length bounds the copy; a null name becomes empty.
  std::wstring name =
      info.window_name.str ? std::wstring(info.window_name.str, info.window_name.length) : L"";
  HWND hwnd = CreateWindowExW(exStyle, kBrowserWindowClass, name.c_str(), style, x, y, w, h, parent,
                              (style & WS_CHILD) ? nullptr : info.menu, GetModuleHandleW(nullptr), this);
  if (!hwnd) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  // WndProc may already have set the handle during creation messages; both writes store the same
  // handle.
  m_hwnd = hwnd;
  return true;
}

// WM_NCCREATE stores the browser pointer from the creation parameters in GWLP_USERDATA; messages
// before it find no browser and go to DefWindowProcW. On WM_NCDESTROY the pointer is cleared first
// so later messages reach nothing, and a reference keeps the browser alive while OnWindowDestroyed
// runs.
LRESULT CALLBACK EngineBrowser::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  EngineBrowser* self = reinterpret_cast<EngineBrowser*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    CefRefPtr<EngineBrowser> keep = self;
    self->OnWindowDestroyed();
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  {
    std::lock_guard<std::mutex> guard(self->m_lock);
    if (!self->m_hwnd) self->m_hwnd = hwnd;  // messages sent during creation
  }
  return self->HandleMessage(msg, wp, lp);
}

// A case that returns has handled the message; a break falls through to DefWindowProcW, as for
// other timers, WM_SETCURSOR outside the client area and unhandled keys.
LRESULT EngineBrowser::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = GetWindowHandle();
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      // Only the invalid rectangle from BeginPaint is redrawn.
      m_view.Paint(hwnd, dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      // The page as it shows now, drawn into the caller's device context.
      RECT client;
      GetClientRect(hwnd, &client);
      m_view.Paint(hwnd, reinterpret_cast<HDC>(wp), client);
      return 0;
    }
    // Reports the background as erased so nothing is filled before Paint draws over the whole
    // area.
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      // The whole view is marked for repaint after any size change.
      m_view.Invalidate(hwnd);
      return 0;
    case WM_TIMER:
      if (wp != PageView::kWorkTimer) break;
      OnWorkTimer();
      return 0;
    case WM_VSCROLL:
      m_view.OnVScroll(hwnd, LOWORD(wp));
      return 0;
    case WM_MOUSEWHEEL:
      // Ctrl+wheel is the zoom gesture; the program decides about zoom.
      if (GET_KEYSTATE_WPARAM(wp) & MK_CONTROL) return 0;
      // One notch forward gives a delta of 120, so the view scrolls by -120 * 48 / 120 = -48,
      // toward the top; a half notch of 60 scrolls 24.
      m_view.ScrollBy(hwnd, -GET_WHEEL_DELTA_WPARAM(wp) * 48 / WHEEL_DELTA);
      return 0;
    case WM_GETDLGCODE:
      // Inside a dialog, arrow keys and characters reach this window instead of moving focus.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETCURSOR:
      // The position comes from GetCursorPos because this message's lParam holds the hit-test
      // code, not coordinates. Links get a hand, text boxes that are not images an I-beam,
      // anything else an arrow; with cursor changes disabled, default processing sets the cursor.
      if (LOWORD(lp) == HTCLIENT && !m_cursorChangeDisabled) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        PageView::Hit hit = m_view.HitTest(hwnd, p);
        bool clickable = hit.link >= 0;
        SetCursor(
            LoadCursor(nullptr, clickable ? IDC_HAND : (hit.box >= 0 && !hit.image ? IDC_IBEAM : IDC_ARROW)));
        return TRUE;
      }
      break;
    // Takes focus so keys arrive here, and captures the mouse so moves and the release still
    // arrive outside the window. The press point and hit are kept for the drag test and the link
    // check on release. Any old selection is cleared and repainted, then a new one is anchored at
    // the box under the press, which may be -1.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      ::SetFocus(hwnd);
      POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      m_mouseDown = true;
      m_dragged = false;
      m_downPoint = p;
      m_downHit = m_view.HitTest(hwnd, p);
      SetCapture(hwnd);
      if (m_view.HasSelection()) {
        m_view.ClearSelection();
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      m_view.BeginSelection(m_downHit.box);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!m_mouseDown) return 0;
      POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // Until a drag starts, moves inside the threshold are ignored; after that every move extends
      // the selection.
      if (!m_dragged && abs(p.x - m_downPoint.x) < kDragThreshold &&
          abs(p.y - m_downPoint.y) < kDragThreshold)
        return 0;
      m_dragged = true;
      PageView::Hit hit = m_view.HitTest(hwnd, p);
      // Moving outside any text box keeps the selection as it is.
      if (hit.box >= 0) {
        m_view.ExtendSelection(hit.box);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!m_mouseDown) return 0;
      m_mouseDown = false;
      ReleaseCapture();
      // A drag ends here without following any link.
      if (m_dragged) return 0;
      POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      PageView::Hit hit = m_view.HitTest(hwnd, p);
      // The link is followed only when the release lands on a link in the same box as the press,
      // so pressing on one link and releasing on another does nothing. The reference keeps the
      // browser alive through FollowLink.
      if (hit.link >= 0 && hit.box == m_downHit.box) {
        bool ctrl = (wp & MK_CONTROL) != 0, shift = (wp & MK_SHIFT) != 0;
        CefRefPtr<EngineBrowser> keep = this;
        FollowLink(hit.frame, hit.link, ctrl, shift, false);
      }
      return 0;
    }
    // No press is tracked for the middle button: a release over a link follows it with ctrl set
    // and true as the last argument.
    case WM_MBUTTONUP: {
      POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      PageView::Hit hit = m_view.HitTest(hwnd, p);
      if (hit.link >= 0) {
        CefRefPtr<EngineBrowser> keep = this;
        FollowLink(hit.frame, hit.link, true, (wp & MK_SHIFT) != 0, true);
      }
      return 0;
    }
    case WM_RBUTTONUP: {
      POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      CefRefPtr<EngineBrowser> keep = this;
      ShowContextMenu(p);
      return 0;
    }
    case WM_CONTEXTMENU: {
      // From the keyboard (the mouse case is handled on button up).
      if (lp != -1) return 0;
      CefRefPtr<EngineBrowser> keep = this;
      ShowContextMenu(POINT{10, 10});
      return 0;
    }
    case WM_KEYDOWN: {
      bool ctrl = GetKeyState(VK_CONTROL) < 0;
      // A line is 40 pixels and a page is the client height less one line, so one line stays
      // visible: a 600-pixel client scrolls 560. End goes through SB_BOTTOM so the view works out
      // the last position; C and A without Ctrl are still consumed.
      int line = 40;
      RECT rc;
      GetClientRect(hwnd, &rc);
      switch (wp) {
        case VK_UP:
          m_view.ScrollBy(hwnd, -line);
          return 0;
        case VK_DOWN:
          m_view.ScrollBy(hwnd, line);
          return 0;
        case VK_PRIOR:
          m_view.ScrollBy(hwnd, -(rc.bottom - line));
          return 0;
        case VK_NEXT:
        case VK_SPACE:
          m_view.ScrollBy(hwnd, rc.bottom - line);
          return 0;
        case VK_HOME:
          m_view.ScrollTo(hwnd, 0);
          return 0;
        case VK_END:
          m_view.OnVScroll(hwnd, SB_BOTTOM);
          return 0;
        case 'C':
          if (ctrl) Copy();
          return 0;
        case 'A':
          if (ctrl) SelectAll();
          return 0;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Each tick runs a work slice of at most kWorkSliceMs milliseconds, then reports the main document
// once it is complete or absent. The timer stops only when no work is left and no parse is
// awaited, and IsWindow guards against the window being gone after the slice or the callback.
void EngineBrowser::OnWorkTimer() {
  HWND hwnd = GetWindowHandle();
  if (!hwnd) return;
  bool more = m_view.Work(hwnd, kWorkSliceMs);
  if (m_awaitingParse && (!m_main->doc || m_main->doc->Complete())) OnMainDocumentParsed();
  if (!more && !m_awaitingParse && IsWindow(hwnd)) KillTimer(hwnd, PageView::kWorkTimer);
}

// Builds the menu parameters from what lies under the point, falling back to the main frame when
// the hit index gives no frame. The client may change the model in OnBeforeContextMenu and may
// show the menu itself through RunContextMenu; otherwise the engine shows a native popup. When
// nothing is shown, done is never called, so no dismissal is reported.
void EngineBrowser::ShowContextMenu(POINT client) {
  HWND hwnd = GetWindowHandle();
  if (!hwnd || m_closing) return;
  PageView::Hit hit = m_view.HitTest(hwnd, client);
  CefRefPtr<EngineFrame> frame = FrameByIndex(hit.frame);
  if (!frame) frame = m_main;
  CefRefPtr<ContextMenuParamsImpl> params = new ContextMenuParamsImpl();
  params->x = client.x;
  params->y = client.y;
  params->pageUrl = m_main->Url();
  params->frameUrl = frame->Url();
  int flags = frame->IsMain() ? CM_TYPEFLAG_PAGE : CM_TYPEFLAG_FRAME;
  // The link flag is set only for an index inside the frame's link list whose href is non-empty.
  if (hit.link >= 0 && frame->doc && hit.link < static_cast<int>(frame->doc->links.size()) &&
      !frame->doc->links[hit.link].href.empty()) {
    flags |= CM_TYPEFLAG_LINK;
    params->linkUrl = frame->doc->links[hit.link].href;
  }
  if (hit.image) {
    flags |= CM_TYPEFLAG_MEDIA;
    params->mediaType = CM_MEDIATYPE_IMAGE;
    params->sourceUrl = hit.imageSrc;
    params->hasImage = !hit.imageSrc.empty();
  }
  if (hit.editable) {
    flags |= CM_TYPEFLAG_EDITABLE;
    params->editable = true;
  }
  if (m_view.HasSelection()) {
    flags |= CM_TYPEFLAG_SELECTION;
    params->selectionText = m_view.SelectedText();
  }
  params->typeFlags = flags;

  // The engine's own menu, which the client may change.
  CefRefPtr<MenuModelImpl> model = new MenuModelImpl();
  // Menu choice goes editable first, then selection, then navigation.
  if (hit.editable) {
    model->AddItem(MENU_ID_UNDO, L"&Undo");
    model->AddItem(MENU_ID_REDO, L"&Redo");
    model->AddSeparator();
    model->AddItem(MENU_ID_CUT, L"Cu&t");
    model->AddItem(MENU_ID_COPY, L"&Copy");
    model->AddItem(MENU_ID_PASTE, L"&Paste");
    model->AddItem(MENU_ID_DELETE, L"&Delete");
    model->AddSeparator();
    model->AddItem(MENU_ID_SELECT_ALL, L"Select &all");
    // Fields are shown, not edited, in this engine.
    for (int id : {MENU_ID_UNDO, MENU_ID_REDO, MENU_ID_CUT, MENU_ID_PASTE, MENU_ID_DELETE})
      model->SetEnabled(id, false);
  } else if (flags & CM_TYPEFLAG_SELECTION) {
    model->AddItem(MENU_ID_COPY, L"&Copy");
  } else {
    model->AddItem(MENU_ID_BACK, L"&Back");
    model->AddItem(MENU_ID_FORWARD, L"&Forward");
    model->AddSeparator();
    model->AddItem(MENU_ID_RELOAD, L"Re&load");
    model->SetEnabled(MENU_ID_BACK, CanGoBack());
    model->SetEnabled(MENU_ID_FORWARD, CanGoForward());
  }
  CefRefPtr<CefContextMenuHandler> handler = m_client ? m_client->GetContextMenuHandler() : nullptr;
  if (handler) handler->OnBeforeContextMenu(this, frame.get(), params.get(), model.get());
  // The handler may close the browser or empty the model, so both are checked again before
  // anything is shown.
  if (m_closing || model->GetCount() == 0) return;

  CefRefPtr<EngineBrowser> self = this;
  // Holding the browser, parameters and frame keeps them alive until a client-shown menu finishes.
  auto done = [self, params, frame](int command, int eventFlags) {
    self->RunMenuCommand(params, command, eventFlags);
    CefRefPtr<CefContextMenuHandler> h = self->m_client ? self->m_client->GetContextMenuHandler() : nullptr;
    if (h) h->OnContextMenuDismissed(self.get(), frame.get());
  };
  if (handler) {
    CefRefPtr<RunMenuCallback> callback = new RunMenuCallback(done);
    if (handler->RunContextMenu(this, frame.get(), params.get(), model.get(), callback.get())) return;
    // Disarm makes the callback ignore any later answer from the handler.
    callback->Disarm();  // the engine shows the menu itself
  }
  HMENU menu = CreatePopupMenu();
  for (const MenuModelImpl::Item& item : model->Items()) {
    // Hidden items are left out; each remaining id is used directly as the popup item id.
    if (!item.visible) continue;
    if (item.type == MENUITEMTYPE_SEPARATOR) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT f = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED) | (item.checked ? MF_CHECKED : 0);
    AppendMenuW(menu, f, static_cast<UINT_PTR>(item.id), item.label.c_str());
  }
  POINT screen = client;
  ClientToScreen(hwnd, &screen);
  // TPM_NONOTIFY sends no WM_COMMAND, so the choice exists only as the return value, which is 0 on
  // cancel and becomes -1 below.
  int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0,
                               hwnd, nullptr);
  DestroyMenu(menu);
  done(command > 0 ? command : -1, 0);
}

// A negative command, that is a cancel, or a closing browser does nothing. The client handler gets
// the first chance and takes the command by returning true.
void EngineBrowser::RunMenuCommand(CefRefPtr<ContextMenuParamsImpl> params, int command, int flags) {
  if (command < 0 || m_closing) return;
  CefRefPtr<CefContextMenuHandler> handler = m_client ? m_client->GetContextMenuHandler() : nullptr;
  if (handler && handler->OnContextMenuCommand(this, m_main.get(), params.get(), command,
                                               static_cast<cef_event_flags_t>(flags)))
    return;
  switch (command) {
    case MENU_ID_BACK:
      GoBack();
      break;
    case MENU_ID_FORWARD:
      GoForward();
      break;
    case MENU_ID_RELOAD:
    // Both reload commands do the same plain reload.
    case MENU_ID_RELOAD_NOCACHE:
      Reload();
      break;
    case MENU_ID_STOPLOAD:
      StopAll(true);
      break;
    case MENU_ID_COPY:
      Copy();
      break;
    case MENU_ID_SELECT_ALL:
      SelectAll();
      break;
    default:
      break;  // editing commands have nothing to act on here
  }
}
