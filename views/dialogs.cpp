#include "views/dialogs.h"

#include <algorithm>
#include <utility>

#include "platform/duilib/UIlib.h"
#include "views/langtexts.h"

namespace {

std::function<UINT(CWindowWnd*, bool)>& Runner() {
  static std::function<UINT(CWindowWnd*, bool)> runner;
  return runner;
}

}  // namespace

POINT DialogCornerBelow(const RECT& anchor, DialogCorner corner, int gap) {
  return POINT{corner == DialogCorner::kTopRight ? anchor.right : anchor.left, anchor.bottom + gap};
}

void PlaceDialog(HWND dialog, POINT at, DialogCorner corner) {
  RECT rc = {};
  ::GetWindowRect(dialog, &rc);
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  int left = corner == DialogCorner::kTopRight ? at.x - width : at.x;
  int top = at.y;
  HWND owner = ::GetWindow(dialog, GW_OWNER);
  HMONITOR monitor = owner ? ::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                           : ::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (::GetMonitorInfoW(monitor, &info)) {
    const RECT& area = info.rcWork;
    // The right and bottom edges first: a dialog larger than the area
    // keeps its top-left corner on it.
    left = std::max(std::min(left, static_cast<int>(area.right) - width), static_cast<int>(area.left));
    top = std::max(std::min(top, static_cast<int>(area.bottom) - height), static_cast<int>(area.top));
  }
  ::MoveWindow(dialog, left, top, width, height, TRUE);
}

UINT RunDialog(CWindowWnd* dialog, bool takeFocus) {
  if (!dialog) return static_cast<UINT>(-1);
  // The layout's controls named after language keys speak the user's
  // language before the dialog shows; its own start-up may set others.
  if (auto* skinned = dynamic_cast<WindowImplBase*>(dialog)) ApplyKeyNamedTexts(skinned->GetManager());
  if (Runner()) return Runner()(dialog, takeFocus);
  return dialog->ShowModal(takeFocus);
}

void SetDialogRunnerForTesting(std::function<UINT(CWindowWnd*, bool)> runner) {
  Runner() = std::move(runner);
}
