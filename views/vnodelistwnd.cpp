/*
 * Builds and runs the node drop-down, and builds the rows the protection panel reuses.
 * ShowVNodeListWnd creates the window, sets the mode, fills the list from the account session with
 * BuildList and places it with PlaceBelow before running it; it then reads the id that OnRowChosen
 * kept. AddRowParts draws each row from a RowParts made by CountryParts or AreaParts. Over each
 * row floats a transparent button that carries the row's id as user data. The static row builders
 * draw the same parts into the panel's own boxes, without a window.
 */
#include "views/vnodelistwnd.h"

#include <algorithm>
#include <vector>

#include "base/languagemanager.h"
#include "net/accountsession.h"
#include "views/dialogs.h"

namespace {

// Attributes are fixed texts; names, ids and prompts are set as texts, so
// no quote in them can change a control's attributes.
const wchar_t kRowAttributes[] =
    L"height=\"40\" bkcolor=\"#FFF4F4F4\" bordersize=\"1\" bordercolor=\"#FFD4D4D4\"";
const wchar_t kPictureAttributes[] = L"width=\"25\" height=\"25\" mouse=\"false\"";
const wchar_t kNameAttributes[] = L"font=\"3\" textcolor=\"#FF282828\" mouse=\"false\"";
const wchar_t kFigureAttributes[] = L"font=\"4\" textcolor=\"#FF828282\" width=\"120\"";
const wchar_t kRowButtonAttributes[] = L"name=\"button_name\" float=\"true\" pos=\"0,0,312,40\"";
const wchar_t kAreaButtonAttributes[] = L"name=\"area_cb_btn\" float=\"true\" pos=\"0,0,312,40\"";
const wchar_t kPromptAttributes[] = L"textpadding=\"20,0,0,0\" font=\"1\"";
const int kAreaNameWidth = 160;

// What one row shows.
struct RowParts {
  std::wstring picture;  // a file of the skin's Dialog folder; empty: none
  std::wstring name;
  int nameWidth;  // 0: what is left
  std::wstring figure;
};

CControlUI* Spacer(int width) {
  auto* spacer = new CControlUI();
  spacer->SetFixedWidth(width);
  return spacer;
}

// The picture, the name and the figure with their spacing, added to
// |container|.
void AddRowParts(CContainerUI* container, const RowParts& parts) {
  // Left to right: a 22-pixel gap, the 25-pixel picture column, a 12-pixel gap, the name, a
  // 12-pixel gap and the 120-pixel figure; with nameWidth 0 the name takes the width left over.
  container->Add(Spacer(22));
  // The picture between two stretching controls: centred vertically.
  auto* column = new CVerticalLayoutUI();
  column->SetFixedWidth(25);
  column->Add(new CControlUI());
  auto* picture = new CControlUI();
  picture->ApplyAttributeList(kPictureAttributes);
  if (!parts.picture.empty()) picture->SetBkImage((L"file='Dialog\\" + parts.picture + L"'").c_str());
  column->Add(picture);
  column->Add(new CControlUI());
  container->Add(column);
  container->Add(Spacer(12));
  auto* name = new CLabelUI();
  name->ApplyAttributeList(kNameAttributes);
  if (parts.nameWidth > 0) name->SetFixedWidth(parts.nameWidth);
  name->SetText(parts.name.c_str());
  container->Add(name);
  container->Add(Spacer(12));
  auto* figure = new CLabelUI();
  figure->ApplyAttributeList(kFigureAttributes);
  figure->SetText(parts.figure.c_str());
  container->Add(figure);
}

// The figure is the localized "protect/canuse" text followed directly by the country's region_num.
RowParts CountryParts(const CountryRecord& country) {
  return RowParts{AccountSession::GetCountryFlag(country.Get(L"country_id")), country.Get(L"country"), 0,
                  LanguageManager::Instance()->GetString(L"protect/canuse") + country.Get(L"region_num")};
}

// Area names get a fixed 160-pixel width, so the figure starts at the same place in every area
// row.
RowParts AreaParts(const std::wstring& area, const std::wstring& ping) {
  return RowParts{L"house.png", area, kAreaNameWidth, ping};
}

// The first record whose |key| is |id|; null when none has it.
const TextRecord* FindRecord(const std::vector<TextRecord>& records, const wchar_t* key,
                             const std::wstring& id) {
  for (const TextRecord& record : records) {
    if (record.Get(key) == id) return &record;
  }
  return nullptr;
}

bool HasRecord(const std::vector<TextRecord>& records, const wchar_t* key, const std::wstring& id) {
  return FindRecord(records, key, id) != nullptr;
}

CContainerUI* AsContainer(CControlUI* control) {
  return control ? static_cast<CContainerUI*>(control->GetInterface(L"Container")) : nullptr;
}

}  // namespace

std::wstring ShowVNodeListWnd(int mode, POINT rightTop) {
  CVNodeListWnd wnd;
  if (!wnd.Create(nullptr, L"node_list", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) return std::wstring();
  wnd.SetMode(mode);
  int rows = wnd.BuildList();
  // Nothing to choose from: no window shows.
  if (rows == 0) return std::wstring();
  wnd.PlaceBelow(rightTop, rows);
  RunDialog(&wnd);
  return mode == CVNodeListWnd::kCountries ? wnd.GetChosenCountryId() : wnd.GetChosenNodeId();
}

// Destroys the window that is still open when ShowVNodeListWnd returns before running it, as when
// there are no rows.
CVNodeListWnd::~CVNodeListWnd() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

int CVNodeListWnd::BuildList() {
  CContainerUI* list = AsContainer(m_PaintManager.FindControl(L"list_layout"));
  if (!list) return 0;
  AccountSession* session = AccountSession::Instance();
  std::vector<std::pair<RowParts, std::wstring>> rows;
  if (m_mode == kCountries) {
    for (const CountryRecord& country : session->GetCountries())
      rows.emplace_back(CountryParts(country), country.Get(L"country_id"));
  } else if (m_mode == kAreas) {
    // Areas come from the country currently selected in the session; an area's id serves as the
    // node id that OnRowChosen later checks against the node list.
    for (const AreaRecord& area : session->GetAreas(session->GetSelectedCountryId()))
      rows.emplace_back(AreaParts(area.Get(L"area"), area.Get(L"ping")), area.Get(L"id"));
  }
  for (const auto& row : rows) {
    auto* layout = new CHorizontalLayoutUI();
    layout->ApplyAttributeList(kRowAttributes);
    AddRowParts(layout, row.first);
    auto* button = new CButtonUI();
    button->ApplyAttributeList(kRowButtonAttributes);
    // The id rides on the button as user data; Notify reads it back on a click.
    button->SetUserData(row.second.c_str());
    layout->Add(button);
    list->Add(layout);
  }
  return static_cast<int>(rows.size());
}

void CVNodeListWnd::PlaceBelow(POINT rightTop, int rows) {
  RECT rc = {};
  ::GetWindowRect(m_hWnd, &rc);
  int width = rc.right - rc.left;
  int height = rows * kRowHeight;
  int left = rightTop.x - width, top = rightTop.y;
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  if (::GetMonitorInfoW(::MonitorFromPoint(rightTop, MONITOR_DEFAULTTONEAREST), &mi)) {
    const RECT& work = mi.rcWork;
    // Too many rows scroll; a list that does not fit below its point rises.
    height = std::min(height, static_cast<int>(work.bottom - work.top));
    // Example: with a work area from 0 to 1040, five rows (200 pixels) and a point at y 900, top =
    // max(0, min(900, 840)) = 840, so the list rises 60 pixels; thirty rows are cut to 1040 pixels
    // and start at 0.
    top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - height));
    // The list hangs to the left of its point and is pushed back inside the work area's left and
    // right edges.
    left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width));
  }
  ::MoveWindow(m_hWnd, left, top, width, height, TRUE);
}

int CVNodeListWnd::AddCountryRow(CContainerUI* container, const std::wstring& countryId) {
  if (countryId.empty()) return -1;
  // The records are held in a local vector because FindRecord returns a pointer into it.
  std::vector<CountryRecord> countries = AccountSession::Instance()->GetCountries();
  const CountryRecord* country = FindRecord(countries, L"country_id", countryId);
  if (country && container) AddRowParts(container, CountryParts(*country));
  return 0;
}

int CVNodeListWnd::AddAreaRow(CContainerUI* container, const std::wstring& nodeId) {
  if (nodeId.empty()) return -1;
  AccountSession* session = AccountSession::Instance();
  std::vector<NodeRecord> nodes = session->GetNodeList();
  const NodeRecord* node = FindRecord(nodes, L"id", nodeId);
  // A missing node or container adds nothing, yet the call still returns 0.
  if (!node || !container) return 0;
  // The node's measured round trip, or nothing.
  std::vector<AreaRecord> areas = session->GetAreas(node->Get(L"country_id"));
  const AreaRecord* area = FindRecord(areas, L"id", nodeId);
  AddRowParts(container, AreaParts(node->Get(L"area"), area ? area->Get(L"ping") : std::wstring()));
  return 0;
}

void CVNodeListWnd::ResetAreaBox(CContainerUI* container) {
  if (!container) return;
  // Any earlier country or area row is dropped before the prompt is added.
  container->RemoveAll();
  auto* prompt = new CLabelUI();
  prompt->ApplyAttributeList(kPromptAttributes);
  prompt->SetText(LanguageManager::Instance()->GetString(L"protect/districtselect").c_str());
  container->Add(prompt);
  auto* button = new CButtonUI();
  // The button floats over the whole 312 by 40 box, so a click anywhere on the prompt reaches
  // "area_cb_btn".
  button->ApplyAttributeList(kAreaButtonAttributes);
  container->Add(button);
}

LRESULT CVNodeListWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The base handles the message first and the window closes after it, with the code 1 that every
  // close here uses, so callers tell a choice only by the chosen ids.
  LRESULT result = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  // A click anywhere else ends the choice.
  if (uMsg == WM_KILLFOCUS) Close(1);
  return result;
}

void CVNodeListWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == L"click" && msg.pSender) {
    CDuiString name = msg.pSender->GetName();
    if (name == L"cancel_btn") {
      Close(1);
    } else if (name == L"button_name") {
      OnRowChosen(msg.pSender->GetUserData());
    }
  }
  // Every notification, handled or not, also goes to the base.
  WindowImplBase::Notify(msg);
}

void CVNodeListWnd::OnRowChosen(const std::wstring& id) {
  AccountSession* session = AccountSession::Instance();
  // The id is checked again against the session's current records; an id that matches none leaves
  // the window open and nothing chosen.
  if (m_mode == kCountries && HasRecord(session->GetCountries(), L"country_id", id)) {
    m_chosenCountryId = id;
    Close(1);
  } else if (m_mode == kAreas && HasRecord(session->GetNodeList(), L"id", id)) {
    m_chosenNodeId = id;
    Close(1);
  }
}
