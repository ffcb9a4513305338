#pragma once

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
// which the panel closes.

#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"

class ProtectWnd : public WindowImplBase {
 public:
  // How much shorter the panel is without its VPN block.
  static constexpr int kVpnBlockHeight = 170;
  static constexpr DWORD kHintColor = 0xFF848484;
  static constexpr DWORD kFailureColor = 0xFFFF0000;
  static constexpr DWORD kSuccessColor = 0xFF00FF00;

  ProtectWnd() = default;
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
  void ResetTip() { ShowTip(L"protect/districtdescript", kHintColor); }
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
};
