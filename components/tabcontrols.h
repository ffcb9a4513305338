#pragma once

#include "components/taboption.h"
#include "core/tabstrip.h"
#include "platform/duilib/UIlib.h"

// One tab of the tab strip, built in code: a selection background that fills
// the tab (TabOption), and floating over it the favicon (TabIcon), the title
// (TabLabel) and the close button (TabCloseBtn).
//
// Each part kind has its own option group, so selecting the four parts of
// one tab deselects the parts of the tab selected before: only the active tab
// shows its selected background, icon, close picture and white title.

// The favicon. Its pictures are the default favicon until a page sets the
// site's own.
class TabIcon : public COptionUI {
 public:
  TabIcon();
  ~TabIcon() override;
  // Back to the default favicon pictures.
  void SetDefaultImage();
};

// The title; a new tab shows the language's "new tab" text.
class TabLabel : public COptionUI {
 public:
  TabLabel();
  ~TabLabel() override;
};

// The close button: a plain click, never a selection change of its own.
class TabCloseBtn : public COptionUI {
 public:
  TabCloseBtn();
  ~TabCloseBtn() override;
  bool Activate() override;
};

class Tab : public CHorizontalLayoutUI, public ITab {
 public:
  Tab();
  ~Tab() override;

  LPCTSTR GetClass() const override;
  // "Tab" answers the tab itself, so code walking the strip can tell tabs
  // from the add button.
  LPVOID GetInterface(LPCTSTR pstrName) override;
  // The layout gives the option the whole tab; the floating parts are then
  // placed relative to the tab: the icon at the left, the close button at
  // the right and the title between them.
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;

  // ITab: the parts, the tab itself as an item of the strip, and the
  // default favicon.
  TabOption* GetOption() override { return m_option; }
  TabIcon* GetIcon() override { return m_icon; }
  TabLabel* GetLabel() override { return m_label; }
  TabCloseBtn* GetCloseBtn() override { return m_close; }
  CControlUI* GetControl() override { return this; }
  void SetDefaultIcon() override { m_icon->SetDefaultImage(); }

 private:
  // Children of the tab, which owns and destroys them.
  TabIcon* m_icon;
  TabLabel* m_label;
  TabCloseBtn* m_close;
  TabOption* m_option;
};
