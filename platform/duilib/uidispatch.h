#pragma once

// When removed controls may be destroyed. A control taken out of its tree
// while a window message or a notification is being handled may still be on
// the stack (the sender of a "click" whose handler removed it, or the owner
// of a menu or dialog loop still running). Such controls are parked and
// destroyed once no kit window procedure, no notification and no nested
// modal loop is running any more.

class CControlUI;
class CPaintManagerUI;

namespace duidispatch {

// Marks a window procedure or a notification as running.
class Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

// Marks a modal loop as running (the outermost one does not count as nested).
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

void Park(CControlUI* control);
// Destroys the parked controls when it is safe (see above).
void FlushIfIdle();
// Destroys the parked controls of a manager that is going away.
void DiscardOf(CPaintManagerUI* manager);
bool IsParked(CControlUI* control);
int ParkedCount();

}  // namespace duidispatch
