/*
 * Counts running window procedures and notifications (Scope) and modal loops (ModalScope) in file
 * globals, and keeps parked controls in a function-local vector. FlushIfIdle runs each time a
 * Scope closes. It deletes parked controls newest first, but only when no Scope is open, at most
 * one modal loop is running and no flush is already under way. Park ignores duplicates, so each
 * control is deleted once. DiscardOf deletes one manager's parked controls whatever the counters
 * say.
 */
#include "platform/duilib/uidispatch.h"

#include <algorithm>
#include <vector>

#include "platform/duilib/uicontrol.h"

namespace duidispatch {
namespace {

int g_depth = 0;
int g_modal = 0;
bool g_flushing = false;

std::vector<CControlUI*>& Parked() {
  static std::vector<CControlUI*> parked;
  return parked;
}

}  // namespace

Scope::Scope() {
  ++g_depth;
}

Scope::~Scope() {
  --g_depth;
  FlushIfIdle();
}

ModalScope::ModalScope() {
  ++g_modal;
}

ModalScope::~ModalScope() {
  --g_modal;
}

void Park(CControlUI* control) {
  if (control && !IsParked(control)) Parked().push_back(control);
}

bool IsParked(CControlUI* control) {
  return std::find(Parked().begin(), Parked().end(), control) != Parked().end();
}

int ParkedCount() {
  return static_cast<int>(Parked().size());
}

void FlushIfIdle() {
  // A g_modal of 1 still allows the flush, because that is the outermost loop.
  if (g_depth > 0 || g_modal > 1 || g_flushing) return;
  g_flushing = true;
  // A destructor may park further controls; take them in the same pass.
  while (!Parked().empty()) {
    CControlUI* control = Parked().back();
    Parked().pop_back();
    delete control;
  }
  g_flushing = false;
}

void DiscardOf(CPaintManagerUI* manager) {
  std::vector<CControlUI*> mine;
  auto& parked = Parked();
  for (auto it = parked.begin(); it != parked.end();) {
    if ((*it)->GetManager() == manager) {
      mine.push_back(*it);
      it = parked.erase(it);
    } else {
      ++it;
    }
  }
  for (CControlUI* control : mine) delete control;
}

}  // namespace duidispatch
