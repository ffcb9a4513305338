#pragma once

// The main menu (layout "menu.xml"), reached through ShowMainMenu
// (views/dialogs.h): the signed-in user, the tiles and items, the interface
// language, and the running and the newest version with the update button.
//
// Most items close the menu and hand their work to the main window (a
// posted message or command), which does it once the menu's loop has ended.
// The two page saves ask for a file name in the system's Save dialog, owned
// by the main window, only after the menu has closed; a save that fails
// says so in a message box and leaves no file behind. The HTML save fetches
// in the background and tells its outcome when it has one. Find and the private
// window are shown greyed: nothing in the browser offers either.
//
// The menu closes when the focus goes to a window that is not one of its
// own (the user clicked elsewhere), and on Escape.

#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"

class CMenuUI;
class MainDuiWnd;
class Pages;

class MenuWnd : public WindowImplBase {
 public:
  // A menu acting on |main| and its page collection |pages|, both of which
  // outlive it.
  MenuWnd(MainDuiWnd& main, Pages& pages) : m_main(main), m_pages(pages) {}
  ~MenuWnd() override;

  // The main window's handle: where the menu's work goes.
  void SetParentHwnd(HWND mainWnd) { m_mainWnd = mainWnd; }
  // Once the menu's loop has ended: the page save the user asked for, if
  // any.
  void RunPendingSave();

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRMenuWnd"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"menu.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(TNotifyUI& msg) override;

 private:
  enum class Save { kNone, kHtml, kPicture };

  void OnWindowInit();
  void ApplyLanguage();
  void OnClick(const std::wstring& name);
  void OnLogin();
  void OnLogout();
  void OnFavorites();
  void OnUpgrade();
  // Closes the menu and asks the main window for |message| (a command id
  // when |command|).
  void CloseAndPost(UINT message, bool command);
  void CloseAndSave(Save save);
  // The signed-in look (or the signed-out one) of the user box.
  void ShowSignedIn(bool signedIn);

  // ---- The language menu (menuwnd_language.cpp) ----
  void ShowLanguageMenu();
  static void BuildLanguageMenu(CMenuUI* menu);

  // ---- Saving the active page (menuwnd_save.cpp) ----
  void SavePageAsHtml();
  void SavePageAsPicture();

  MainDuiWnd& m_main;
  Pages& m_pages;
  HWND m_mainWnd = nullptr;
  // A newer version's installer is ready, until the update button is
  // clicked.
  bool m_updatePending = false;
  Save m_save = Save::kNone;
};
