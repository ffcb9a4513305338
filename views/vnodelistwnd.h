#pragma once

// The VPN node list drop-down of the protection panel (layout
// "vnodelist.xml"), reached through ShowVNodeListWnd (views/dialogs.h): one
// 40-pixel row per country of the account session's node list, or per area
// (one node) of the country selected in the session. A click on a row closes
// it with that row's id as the choice; its cancel button and the loss of the
// keyboard focus close it without one. It is as tall as its rows, never
// taller than the work area of its monitor, and scrolls when they do not fit.
//
// The same class builds the rows with which the protection panel shows the
// chosen country and area in its own boxes (the static row builders).
//
// Ids are compared as texts: a row offers the record's id as it stands,
// whatever characters it holds.

#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"

class CVNodeListWnd : public WindowImplBase {
 public:
  enum Mode { kNothing = 0, kCountries = 1, kAreas = 2 };
  static constexpr int kRowHeight = 40;
  static constexpr int kRowWidth = 312;

  CVNodeListWnd() = default;
  ~CVNodeListWnd() override;

  // What the list shows; set before BuildList.
  void SetMode(int mode) { m_mode = mode; }
  // Fills the list for the mode from the account session; the number of
  // rows (0 for any other mode, or when the layout lacks its list).
  int BuildList();
  // Makes the window as tall as |rows| rows with its top-right corner at
  // |rightTop|, kept inside the work area of that point's monitor.
  void PlaceBelow(POINT rightTop, int rows);

  // The choices; empty while no row was chosen.
  std::wstring GetChosenCountryId() const { return m_chosenCountryId; }
  std::wstring GetChosenNodeId() const { return m_chosenNodeId; }

  // ---- Row builders of the protection panel ----
  // Add the picture, name and figure of the country |countryId| (of the
  // node |nodeId|) to |container|: -1 when the id is empty, else 0, also
  // when no record has the id (nothing is added then).
  static int AddCountryRow(CContainerUI* container, const std::wstring& countryId);
  static int AddAreaRow(CContainerUI* container, const std::wstring& nodeId);
  // Replaces the children of |container| by the area prompt and a
  // transparent "area_cb_btn" over it.
  static void ResetAreaBox(CContainerUI* container);

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRVNodeListWnd"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"vnodelist.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(TNotifyUI& msg) override;

 private:
  void OnRowChosen(const std::wstring& id);

  int m_mode = kNothing;
  std::wstring m_chosenCountryId;
  std::wstring m_chosenNodeId;
};
