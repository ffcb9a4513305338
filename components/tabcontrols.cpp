/*
 * Builds a browser tab entirely in code. The Tab constructor creates a selection option, a
 * favicon, a title and a close button, each configured from an attribute list, and adds them as
 * children in that order. Tab::SetPos lets the horizontal layout give the option the whole tab,
 * then places the three floating parts in coordinates relative to the tab. The "Tab" interface
 * name is how the strip and the options recognise tab items.
 */
#include "components/tabcontrols.h"

#include "base/languagemanager.h"
#include "components/taboption.h"

namespace {

const wchar_t kIconAttributes[] =
    L"name=\"TabIcon\" group=\"tabiconGroup\" mouse=\"false\" float=\"true\" pos=\"5,5,0,0\" width=\"16\" "
    L"height=\"16\" normalimage=\"file='Tabbar\\favicon_tab.png'\" "
    L"selectedimage=\"file='Tabbar\\favicon_selectedtab.png'\"";

const wchar_t kDefaultIconImages[] =
    L"normalimage=\"file='Tabbar\\favicon_tab.png'\" "
    L"selectedimage=\"file='Tabbar\\favicon_selectedtab.png'\"";

const wchar_t kLabelAttributes[] =
    L"name=\"TabLabel\" group=\"tablblGroup\" mouse=\"false\" float=\"true\" pos=\"30,0,0,0\" width=\"210\" "
    L"height=\"20\" align=\"left\" font=\"4\" selectedtextcolor=\"#FFFFFFFF\" textcolor=\"#FF606060\"";

const wchar_t kCloseAttributes[] =
    L"name=\"TabClose\" group=\"tabcloseGroup\" float=\"true\" pos=\"96, 6, 0, 0\" width=\"16\" "
    L"height=\"16\" "
    L"normalimage=\"file='Tabbar\\tab_close.png'\" hotimage=\"file='Tabbar\\tab_close_hover.png'\" "
    L"selectedimage=\"file='Tabbar\\selectedtab_close.png'\"";

// Heights of the title line and the icon.
const int kLabelHeight = 20;
const int kIconSize = 16;

}  // namespace

TabIcon::TabIcon() {
  ApplyAttributeList(kIconAttributes);
}

TabIcon::~TabIcon() = default;

// Reapplies only the two image attributes, so the icon's name, group and size stay.
void TabIcon::SetDefaultImage() {
  ApplyAttributeList(kDefaultIconImages);
}

TabLabel::TabLabel() {
  ApplyAttributeList(kLabelAttributes);
  // Looked up at construction, so the text follows the language current at that moment.
  SetText(LanguageManager::Instance()->GetString(L"tab/new").c_str());
}

TabLabel::~TabLabel() = default;

TabCloseBtn::TabCloseBtn() {
  ApplyAttributeList(kCloseAttributes);
}

TabCloseBtn::~TabCloseBtn() = default;

bool TabCloseBtn::Activate() {
  return CButtonUI::Activate();
}

Tab::Tab()
    : m_icon(new TabIcon()), m_label(new TabLabel()), m_close(new TabCloseBtn()), m_option(new TabOption()) {
  // maxwidth caps each tab's share of the strip at 240 px.
  ApplyAttributeList(L"name=\"Tab\" maxwidth=\"240\"");
  // The option is added before the floating parts, so it comes first among the children.
  Add(m_option);
  Add(m_icon);
  Add(m_label);
  Add(m_close);
}

Tab::~Tab() = default;

LPCTSTR Tab::GetClass() const {
  return L"TabUI";
}

LPVOID Tab::GetInterface(LPCTSTR pstrName) {
  // The name is matched case-insensitively, and any other name falls back to the layout.
  if (pstrName && _wcsicmp(pstrName, L"Tab") == 0) return this;
  return CHorizontalLayoutUI::GetInterface(pstrName);
}

void Tab::SetPos(RECT rc, bool bNeedInvalidate) {
  // The base layout runs first, and only the option takes part in it; the floating parts are
  // placed afterwards.
  CHorizontalLayoutUI::SetPos(rc, bNeedInvalidate);
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;

  const int closeW = m_close->GetFixedWidth();
  const int closeH = m_close->GetFixedHeight();
  // A 200 by 30 tab with a 16 px button gives left 179, top 5, right 195, bottom 21.
  RECT close = {width - 5 - closeW, (height - closeH) / 2 - 2, 0, 0};
  close.right = close.left + closeW;
  close.bottom = close.top + closeH;
  m_close->SetPos(close, true);

  // In that tab, the title spans x 24 to 177 (2 px short of the button), with top 3 and bottom 23.
  RECT label = {24, (height - kLabelHeight) / 2 - 2, close.left - 2, 0};
  label.bottom = label.top + kLabelHeight;
  m_label->SetPos(label, true);

  // The icon spans x 5 to 21 and y 4 to 20 in the same tab, 1 px higher than the button's
  // centring.
  RECT icon = {5, (height - kIconSize) / 2 - 3, 5 + kIconSize, 0};
  icon.bottom = icon.top + kIconSize;
  m_icon->SetPos(icon, true);
}
