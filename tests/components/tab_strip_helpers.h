#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "components/tabcontrols.h"
#include "tests/components/ui_host.h"

// Tabs titled "tab 0", "tab 1"... put in front of the strip's add button
// (its last item), as the strip's controller puts them; the window is laid
// out afterwards.
inline std::vector<Tab*> AddTabsToStrip(UiHostWnd* host, CContainerUI* bar, int n) {
  std::vector<Tab*> tabs;
  for (int i = 0; i < n; ++i) {
    Tab* tab = new Tab();
    tab->GetLabel()->SetText((L"tab " + std::to_wstring(i)).c_str());
    bar->AddAt(tab, bar->GetCount() - 1);
    tabs.push_back(tab);
  }
  host->Layout();
  return tabs;
}

// Where every item of the strip is.
inline std::vector<RECT> StripPositions(CContainerUI* bar) {
  std::vector<RECT> out;
  for (int i = 0; i < bar->GetCount(); ++i) out.push_back(bar->GetItemAt(i)->GetPos());
  return out;
}
