#pragma once

// Builds a control tree from an XML layout: a file of the skin resources
// or the XML text itself (anything that starts with '<'). The root element
// is either <Window> (window settings, Font and Default elements, then the
// root control) or a control element. Tags are matched without regard to
// case; the callback is asked first, then the kit's own controls.

#include "platform/duilib/uicontrol.h"

class CDialogBuilder {
 public:
  // Returns the root control (owned by the caller, or by pParent when one is
  // given: the built controls are added to it). Null when the layout cannot
  // be read or holds no control.
  CControlUI* Create(LPCTSTR xml, LPCTSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                     CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);

  // The kit's own control for a tag, or null.
  static CControlUI* CreateStockControl(LPCTSTR pstrClass);
};
