// The protection panel (layout "protect.xml"), reached through
// ShowProtectWnd (views/dialogs.h). Its switch turns the mirror list on and
// off at once. Members of the internal user group also choose a VPN country
// and area there (from the node list drop-down) and connect to that node;
// for everyone else the panel hides that block with its Connect button and
// is shorter by the block's height. The choices live in the account session, the switch in the mirror
// list's setting, so both outlive the panel.
//
// The result of a connection shows in the panel's tip: no time left and
// other failures in red (the panel stays open), success in green, after
// which the panel closes. A node list that could not be fetched, or is
// empty, is said in red in the tip, and the panel then offers no Connect.

#include <windows.h>

#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "net/accountsession.h"
#include "net/domainlistmanager.h"
#include "platform/duilib/UIlib.h"
#include "views/dialogs.h"
#include "views/langtexts.h"
#include "views/vnodelistwnd.h"

class ProtectWnd : public WindowImplBase {
 public:
  // How much shorter the panel is without its VPN block.
  static constexpr int kVpnBlockHeight = 170;
  static constexpr DWORD kHintColor = 0xFF848484;
  static constexpr DWORD kFailureColor = 0xFFFF0000;
  static constexpr DWORD kSuccessColor = 0xFF00FF00;

  // |nodeListResult|: that of the node list fetch made for the panel.
  explicit ProtectWnd(int nodeListResult) : m_nodeListResult(nodeListResult) {}
  ~ProtectWnd() override;

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRProtectWnd"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"protect.xml"; }
  void Notify(TNotifyUI& msg) override;

 private:
  void OnWindowInit();
  void ApplyTexts();
  void OnMirrorSwitch();
  // The switch selected and its label as |on| says.
  void ShowMirrorState(bool on);
  void UpdateMirrorLabel(bool on);
  void ShowTip(const wchar_t* key, DWORD color);
  // The hint, or what keeps the node list from being used.
  void ResetTip();
  // The chosen country's row in "country_layout" (the layout's own prompt
  // while none is chosen), then the area box.
  void RefreshCountryBox();
  // The chosen area's row in "area_layout", or the area prompt.
  void RefreshAreaBox();
  // Opens the node list below |button| in |mode|; the chosen id, or empty.
  std::wstring ChooseFromList(const wchar_t* button, int mode);
  void OnCountryButton();
  void OnAreaButton();
  void OnConnect();
  CContainerUI* Container(const wchar_t* name);

  int m_nodeListResult;
  // The text that says why no node can be connected; null while one can.
  const wchar_t* m_listProblem = nullptr;
};

namespace {

const wchar_t kCountryButtonAttributes[] = L"name=\"country_cb_btn\" float=\"true\" pos=\"0,0,312,40\"";
const wchar_t kAreaButtonAttributes[] = L"name=\"area_cb_btn\" float=\"true\" pos=\"0,0,312,40\"";

// The controls named after the language key of their text.
const wchar_t* const kKeyNamedControls[] = {
    L"protect/protect",
    L"protect/protect_switch_on",
    L"protect/protect_switch_off",
    L"protect/descript",
    L"protect/speed",
    L"protect/canuse",
    L"protect/countryselect",
    L"protect/districtselect",
    L"protect/districtdescript",
    L"protect/connectbtn",
    L"protect/closebtn",
};

std::wstring Text(const wchar_t* key) {
  return LanguageManager::Instance()->GetString(key);
}

}  // namespace

void ShowProtectWnd(HWND mainWnd, POINT rightTop, int nodeListResult) {
  ProtectWnd wnd(nodeListResult);
  if (!wnd.Create(mainWnd, L"protect_dialog", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) return;
  PlaceDialog(wnd.GetHWND(), rightTop, DialogCorner::kTopRight);
  RunDialog(&wnd);
}

ProtectWnd::~ProtectWnd() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void ProtectWnd::Notify(TNotifyUI& msg) {
  CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (msg.sType == L"windowinit") {
    OnWindowInit();
  } else if (msg.sType == L"click") {
    if (name == L"cancel_btn") {
      Close(1);
    } else if (name == L"ensure_btn") {
      OnConnect();
    } else if (name == L"protect_btn") {
      OnMirrorSwitch();
    } else if (name == L"country_cb_btn") {
      OnCountryButton();
    } else if (name == L"area_cb_btn") {
      OnAreaButton();
    }
  } else if (msg.sType == L"selectchanged" && name == L"protect_btn") {
    // The switch turns itself after its click was handled: it is set back
    // to what the store holds, which differs when the store refused.
    ShowMirrorState(DomainListManager::Instance()->IsEnabled());
  }
  WindowImplBase::Notify(msg);
}

void ProtectWnd::OnWindowInit() {
  ShowMirrorState(DomainListManager::Instance()->IsEnabled());

  AccountSession* session = AccountSession::Instance();
  bool choosesNodes = session->RestoreLogin() && session->IsInternalUser();
  if (choosesNodes && m_nodeListResult < 0) {
    m_listProblem = m_nodeListResult == -3 ? L"protect/vpn403" : L"protect/nodelist_failed";
  } else if (choosesNodes && session->GetNodeList().empty()) {
    m_listProblem = L"protect/nodelist_empty";
  }
  CControlUI* region = m_PaintManager.FindControl(L"protect_region");
  if (region) region->SetVisible(choosesNodes);
  // Connecting belongs to the VPN block: without the block, or without a
  // node to go to, no button offers it.
  for (const wchar_t* name : {L"connect_box", L"ensure_btn"}) {
    CControlUI* control = m_PaintManager.FindControl(name);
    if (control) control->SetVisible(choosesNodes && !m_listProblem);
  }
  if (!choosesNodes) {
    RECT rc = {};
    ::GetWindowRect(m_hWnd, &rc);
    ::MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top - kVpnBlockHeight, TRUE);
  }
  RefreshCountryBox();
  ApplyTexts();
}

void ProtectWnd::ApplyTexts() {
  for (const wchar_t* key : kKeyNamedControls) {
    CControlUI* control = m_PaintManager.FindControl(key);
    if (control) control->SetText(Text(key).c_str());
  }
  // The country box says what to choose in it, as the area box does.
  ApplyLangTexts(&m_PaintManager, {{L"protect/countryprompt", L"protect/countryselect"}});
}

void ProtectWnd::OnMirrorSwitch() {
  DomainListManager* mirrors = DomainListManager::Instance();
  mirrors->SetEnabled(!mirrors->IsEnabled());
  // The label tells what is stored, also when the store refused the change
  // the click asked for; so does the switch once it has turned.
  UpdateMirrorLabel(mirrors->IsEnabled());
}

void ProtectWnd::ShowMirrorState(bool on) {
  CControlUI* control = m_PaintManager.FindControl(L"protect_btn");
  auto* option = control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
  if (option) option->Selected(on, false);
  UpdateMirrorLabel(on);
}

void ProtectWnd::UpdateMirrorLabel(bool on) {
  CControlUI* label = m_PaintManager.FindControl(L"protect_lbl");
  if (label) label->SetText(Text(on ? L"protect/protect_switch_on" : L"protect/protect_switch_off").c_str());
}

void ProtectWnd::ShowTip(const wchar_t* key, DWORD color) {
  CControlUI* tip = m_PaintManager.FindControl(L"tip_lbl");
  auto* label = tip ? static_cast<CLabelUI*>(tip->GetInterface(L"Label")) : nullptr;
  if (!label) return;
  label->SetTextColor(color);
  label->SetText(Text(key).c_str());
}

void ProtectWnd::ResetTip() {
  if (m_listProblem) {
    ShowTip(m_listProblem, kFailureColor);
  } else {
    ShowTip(L"protect/districtdescript", kHintColor);
  }
}

CContainerUI* ProtectWnd::Container(const wchar_t* name) {
  CControlUI* control = m_PaintManager.FindControl(name);
  return control ? static_cast<CContainerUI*>(control->GetInterface(L"Container")) : nullptr;
}

void ProtectWnd::RefreshCountryBox() {
  ResetTip();
  std::wstring countryId = AccountSession::Instance()->GetSelectedCountryId();
  CContainerUI* box = Container(L"country_layout");
  if (box && !countryId.empty()) {
    box->RemoveAll();
    CVNodeListWnd::AddCountryRow(box, countryId);
    auto* button = new CButtonUI();
    button->ApplyAttributeList(kCountryButtonAttributes);
    box->Add(button);
  }
  RefreshAreaBox();
}

void ProtectWnd::RefreshAreaBox() {
  ResetTip();
  std::wstring nodeId = AccountSession::Instance()->GetSelectedNodeId();
  CContainerUI* box = Container(L"area_layout");
  if (!box) return;
  if (nodeId.empty()) {
    CVNodeListWnd::ResetAreaBox(box);
    return;
  }
  box->RemoveAll();
  CVNodeListWnd::AddAreaRow(box, nodeId);
  auto* button = new CButtonUI();
  button->ApplyAttributeList(kAreaButtonAttributes);
  box->Add(button);
}

std::wstring ProtectWnd::ChooseFromList(const wchar_t* button, int mode) {
  CControlUI* control = m_PaintManager.FindControl(button);
  if (!control) return std::wstring();
  const RECT& rc = control->GetPos();
  POINT corner = {rc.right, rc.bottom};
  ::ClientToScreen(m_hWnd, &corner);
  return ShowVNodeListWnd(mode, corner);
}

void ProtectWnd::OnCountryButton() {
  std::wstring chosen = ChooseFromList(L"country_cb_btn", CVNodeListWnd::kCountries);
  if (chosen.empty()) return;
  AccountSession* session = AccountSession::Instance();
  // An area belongs to its country: another country waits for its own.
  if (chosen != session->GetSelectedCountryId()) session->SetSelectedNodeId(std::wstring());
  session->SetSelectedCountryId(chosen);
  RefreshCountryBox();
}

void ProtectWnd::OnAreaButton() {
  std::wstring chosen = ChooseFromList(L"area_cb_btn", CVNodeListWnd::kAreas);
  if (chosen.empty()) return;
  AccountSession::Instance()->SetSelectedNodeId(chosen);
  RefreshAreaBox();
}

void ProtectWnd::OnConnect() {
  AccountSession* session = AccountSession::Instance();
  std::wstring nodeId = session->GetSelectedNodeId();
  if (nodeId.empty() || m_listProblem) return;
  bool listed = false;
  for (const NodeRecord& candidate : session->GetNodeList())
    listed = listed || candidate.Get(L"id") == nodeId;
  // A node that left the list has no address of its own to go to.
  if (!listed) {
    ShowTip(L"protect/des_failed", kFailureColor);
    return;
  }
  // An open connection is cancelled before the new one is asked for; the
  // node's address is set with the connection.
  int result = session->ConnectNode(nodeId);
  if (result < 0) {
    ShowTip(result == -2 ? L"protect/des_notime" : L"protect/des_failed", kFailureColor);
    return;
  }
  session->ApplyProxy();
  ShowTip(L"protect/des_success", kSuccessColor);
  Close(1);
}
