#include "views/dialogs.h"

#include <utility>

#include "platform/duilib/UIlib.h"

namespace {

std::function<UINT(CWindowWnd*)>& Runner() {
  static std::function<UINT(CWindowWnd*)> runner;
  return runner;
}

}  // namespace

UINT RunDialog(CWindowWnd* dialog) {
  if (!dialog) return static_cast<UINT>(-1);
  if (Runner()) return Runner()(dialog);
  return dialog->ShowModal(true);
}

void SetDialogRunnerForTesting(std::function<UINT(CWindowWnd*)> runner) {
  Runner() = std::move(runner);
}
