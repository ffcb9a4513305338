#include <gtest/gtest.h>
#include <objidl.h>
#include <windows.h>
// GDI+ needs the COM declarations above.
#include <gdiplus.h>

#include <map>
#include <string>
#include <vector>

#include "platform/duilib/UIlib.h"
#include "platform/duilib/uiutil.h"
#include "platform/duilib/uizip.h"
#include "tests/platform/test_windows.h"

namespace {

// Stands in for the program's own controls of the custom tags.
class StandIns : public IDialogBuilderCallback {
 public:
  // Compares the tag's class name without regard to case and returns a stock control for each
  // custom tag the layouts use, so layouts holding those tags still build. Any other class name
  // gets nullptr.
  CControlUI* CreateControl(LPCTSTR cls) override {
    std::wstring c = cls;
    if (EqualNoCase(c, L"AddressEdit")) return new CLabelUI;
    if (EqualNoCase(c, L"BodyBar") || EqualNoCase(c, L"Icon")) return new CControlUI;
    if (EqualNoCase(c, L"RightClickButton")) return new CButtonUI;
    if (EqualNoCase(c, L"FavorBar") || EqualNoCase(c, L"TabBar")) return new CHorizontalLayoutUI;
    if (EqualNoCase(c, L"MenuContainer") || EqualNoCase(c, L"TreeNode")) return new CContainerUI;
    if (EqualNoCase(c, L"TreeView")) return new CVerticalLayoutUI;
    return nullptr;
  }
};

class SkinArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resource path and zip are set on the class rather than an instance, so they outlive the
    // test. The old values are kept here for TearDown to put back.
    oldPath = CPaintManagerUI::GetResourcePath();
    oldZip = CPaintManagerUI::GetResourceZip();
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
    // The zip name is relative to the resource path, which the line above has just set to the
    // executable's folder.
    CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);
    std::string bytes;
    // Reads the same archive again as raw bytes, so that zip can list and extract entries apart
    // from the paint manager's own loading.
    HANDLE h = CreateFileW((CPaintManagerUI::GetInstancePath() + L"skin\\normal.dat").c_str(), GENERIC_READ,
                           FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // An ASSERT in SetUp ends the test at once, so a missing archive fails every test with this
    // one message.
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << "skin/normal.dat is not beside the executable";
    DWORD size = GetFileSize(h, nullptr), read = 0;
    bytes.resize(size);
    ReadFile(h, &bytes[0], size, &read, nullptr);
    CloseHandle(h);
    // Open takes the whole archive from memory, and a failure here stops the test before its body
    // runs.
    ASSERT_TRUE(zip.Open(bytes));
  }
  void TearDown() override {
    CPaintManagerUI::SetResourcePath(oldPath.c_str());
    CPaintManagerUI::SetResourceZip(oldZip.c_str(), false);
  }
  // Starts from an empty string and returns whatever Extract leaves in it. Callers treat an empty
  // result as a missing or unreadable entry.
  std::string Entry(const std::wstring& name) {
    std::string out;
    zip.Extract(name, out);
    return out;
  }

  CZipReader zip;
  std::wstring oldPath, oldZip;
};

// Maps each layout file to the control names the windows look up in it. An empty list only checks
// that the layout builds, and names such as menu/history are looked up exactly as written.
TEST_F(SkinArchive, EveryLayoutBuildsWithTheControlsTheWindowsLookUp) {
  const std::map<std::wstring, std::vector<std::wstring>> layouts = {
      {L"newmainwnd.xml", {L"browser_tabhead", L"browser_tabhead_top",
                           L"browser_tabadd",  L"home_go",
                           L"back_btn",        L"forward_btn",
                           L"refresh_btn",     L"stop_btn",
                           L"AddressEdit",     L"favor_btn",
                           L"protect_btn",     L"protect_btn_border",
                           L"protect_icon",    L"https_icon",
                           L"body_bar",        L"client_region",
                           L"searchmini_btn",  L"se_btn",
                           L"search_btn",      L"SearchEdit",
                           L"logo_btn",        L"download_btn",
                           L"empty_btn",       L"minbtn",
                           L"maxbtn",          L"restorebtn",
                           L"closebtn"}},
      {L"menu.xml",
       {L"version",       L"version_latest",   L"upgrade_btn",     L"login_btn",          L"logout_btn",
        L"nickname_lbl",  L"userphoto_ctl",    L"cancel_btn",      L"favor_btn",          L"history_btn",
        L"download_btn",  L"setting_btn",      L"newwnd_btn",      L"newincog_btn",       L"savepic_btn",
        L"savefile_btn",  L"search_btn",       L"fullscreen_btn",  L"screenshot_btn",     L"empty_btn",
        L"option_btn",    L"language_btn",     L"default_btn",     L"checkin_btn",        L"menu/history",
        L"menu/download", L"menu/setting",     L"menu/newwindow",  L"menu/newhidewindow", L"menu/pagesaveas",
        L"menu/find",     L"menu/fullscreen",  L"menu/screensave", L"menu/clearhistory",  L"menu/language",
        L"menu/options",  L"menu/checkupdate", L"menu/setdefault"}},
      {L"language.xml", {}},
      {L"favormenu.xml", {}},
      {L"favorrightmenu.xml", {}},
      {L"protect.xml",
       {L"protect_btn", L"protect_lbl", L"protect_region", L"country_layout", L"area_layout", L"tip_lbl",
        L"ensure_btn", L"cancel_btn", L"protect/protect", L"protect/protect_switch_on",
        L"protect/protect_switch_off", L"protect/descript", L"protect/speed", L"protect/canuse",
        L"protect/countryselect", L"protect/districtselect", L"protect/districtdescript",
        L"protect/connectbtn", L"protect/closebtn"}},
      {L"vnodelist.xml", {L"list_layout", L"cancel_btn"}},
      {L"download.xml",
       {L"download_list", L"deletefile_check", L"cancel_btn", L"download/total", L"download/pause",
        L"download/cancel", L"download/showfile", L"download/download", L"download/clearandremove",
        L"download/clearbtn"}},
      {L"favor.xml",
       {L"favor_tree", L"favor_node", L"name_edt", L"url_edt", L"favor/titledef", L"favor/folder",
        L"favor/favor", L"favor/title", L"favor/url", L"favor/newfold", L"favor/okbtn", L"favor/ccbtn"}},
      {L"rename.xml",
       {L"rename/rename_edit", L"rename/okbtn", L"rename/ccbtn", L"rename/", L"rename/title",
        L"rename/name"}},
      {L"history.xml",
       {L"cb_rec", L"cb_dl", L"cb_file", L"cb_cookie", L"cb_pwd", L"cb_form", L"exitclean_chk",
        L"history/clearbtn", L"cancel_btn", L"history/exitautoclear", L"history/descript", L"history/history",
        L"history/browselist", L"history/downloadlist", L"history/pics", L"history/cookie",
        L"history/password", L"history/form"}},
      {L"login.xml",
       {L"login_tab",
        L"p1_acct",
        L"p1_pwd",
        L"p1_acct_bad",
        L"p1_pwd_bad",
        L"login/loginbtn",
        L"login/p1_registperson",
        L"login/registperson",
        L"login/canlogin",
        L"tocompany_btn",
        L"p2_acct",
        L"p2_pwd",
        L"companyreg/agree",
        L"companyreg/regbtn",
        L"companyreg/login",
        L"p3_acct",
        L"p3_pwd",
        L"personreg/agree",
        L"personreg/regbtn",
        L"personreg/login",
        L"cancel_btn",
        L"login/regist",
        L"login/autologin",
        L"personreg/personreg",
        L"companyreg/companyreg",
        L"bg_img",
        L"login/noacct",
        L"login/email",
        L"companyreg/email",
        L"personreg/email",
        L"login/password",
        L"companyreg/password",
        L"personreg/password",
        L"login/registperson_label",
        L"tocompany_label",
        L"companyreg/descript",
        L"personreg/descript",
        L"companyreg/regor",
        L"personreg/regor",
        L"companyreg/license",
        L"personreg/license"}},
      {L"searchengine.xml",
       {L"baidu_btn", L"so_btn", L"sogou_btn", L"google_btn", L"cancel_btn", L"search/baidu", L"search/360",
        L"search/sogou", L"search/google"}},
      {L"messagebox.xml", {L"message", L"ensure_btn", L"cancel_btn", L"cancel_btn_btn", L"cancel_btn_sp"}},
      {L"first.xml", {L"firstwnd/bglabel"}},
      {L"tipbox.xml", {L"tipbox_layout"}},
  };
  StandIns standIns;
  for (const auto& layout : layouts) {
    // Narrows the wide name one character at a time, which is exact for these ASCII names. Every
    // failure below is then tagged with its layout.
    SCOPED_TRACE(testing::Message() << std::string(layout.first.begin(), layout.first.end()));
    // A fresh manager and builder for each layout means a name found in one layout can never
    // satisfy a lookup meant for another.
    CPaintManagerUI pm;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(layout.first.c_str(), nullptr, &standIns, &pm);
    // ASSERT ends the whole test at the first layout that fails to build, because the lookups
    // below need its root.
    ASSERT_NE(nullptr, root);
    pm.AttachDialog(root);
    for (const std::wstring& name : layout.second) {
      EXPECT_NE(nullptr, pm.FindControl(name.c_str())) << std::string(name.begin(), name.end());
    }
  }
  // The kinds the code relies on.
  CPaintManagerUI pm;
  CDialogBuilder builder;
  // Rebuilds the main layout to check what kind each control is. The loop above has already found
  // these names, so the results are used without a null check.
  pm.AttachDialog(builder.Create(L"newmainwnd.xml", nullptr, &standIns, &pm));
  EXPECT_NE(nullptr, pm.FindControl(L"favor_btn")->GetInterface(L"Option"));
  EXPECT_NE(nullptr, pm.FindControl(L"browser_tabhead")->GetInterface(L"IContainer"));
  EXPECT_NE(nullptr, pm.FindControl(L"client_region")->GetInterface(L"IContainer"));
  EXPECT_NE(nullptr, pm.FindControl(L"SearchEdit")->GetInterface(L"Edit"));
  // The last item of browser_tabhead must be the add button, so new tabs go in front of it. With
  // three items, GetCount() - 1 is 2, the add button's index.
  auto* tabhead = static_cast<CContainerUI*>(pm.FindControl(L"browser_tabhead")->GetInterface(L"Container"));
  EXPECT_EQ(L"browser_tabadd", tabhead->GetItemAt(tabhead->GetCount() - 1)->GetName());
}

// Collects every picture name the code builds plus every file='...' in every layout. Each one must
// then extract non-empty and decode with a positive width.
TEST_F(SkinArchive, HoldsEveryPictureTheLayoutsAndTheCodeName) {
  std::vector<std::wstring> names = {L"Tabbar\\normal_bg.png",
                                     L"Tabbar\\selected_bg.png",
                                     L"Tabbar\\hot_bg.png",
                                     L"Tabbar\\favicon_tab.png",
                                     L"Tabbar\\favicon_selectedtab.png",
                                     L"Tabbar\\favicon_newtab.png",
                                     L"Tabbar\\tab_close.png",
                                     L"Tabbar\\tab_close_hover.png",
                                     L"Tabbar\\selectedtab_close.png",
                                     L"Toolbar\\bookmark_folder.png",
                                     L"Toolbar\\tick.png",
                                     L"Toolbar\\favorbar_bg.png",
                                     L"Toolbar\\logo_dev.png",
                                     L"Toolbar\\btn_on.png",
                                     L"Toolbar\\btn_off.png",
                                     L"Dialog\\menu_bk.png",
                                     L"Dialog\\right_arrow.png",
                                     L"Dialog\\house.png",
                                     L"Dialog\\progress_fore.png",
                                     L"Dialog\\menu_user.png",
                                     L"Dialog\\menu_user_disable.png"};
  // Two sizes per search engine: baidu gives Toolbar\baidu_22px.png and Dialog\baidu_50px.png, so
  // the four engines add eight names.
  for (const wchar_t* e : {L"baidu", L"360", L"sogou", L"google"}) {
    names.push_back(std::wstring(L"Toolbar\\") + e + L"_22px.png");
    names.push_back(std::wstring(L"Dialog\\") + e + L"_50px.png");
  }
  for (const wchar_t* f : {L"CN", L"US", L"KR", L"JP"})
    names.push_back(std::wstring(L"Dialog\\") + f + L".png");
  for (const wchar_t* l :
       {L"china", L"usa", L"thailand", L"vietnam", L"hongkong", L"indonesia", L"japan", L"korea"}) {
    names.push_back(std::wstring(L"Language\\flag_") + l + L".png");
  }
  // Each of the nine pictures appears once per language folder, 36 names in all. For example,
  // dl_title.png with CN gives LangPic\CN\dl_title.png.
  for (const wchar_t* p :
       {L"dl_title.png", L"dl_btn01_hover.png", L"menu_pagesavehtml.png", L"bg_login.jpg", L"first_bg.jpg",
        L"bookmark_btn03_hover.png", L"rename_btn02.png", L"clear_08.png", L"register_btn_personal.png"}) {
    for (const wchar_t* lang : {L"CN", L"TH", L"EN", L"VN"}) {
      names.push_back(std::wstring(L"LangPic\\") + lang + L"\\" + p);
    }
  }
  // Every file='...' of every layout.
  for (const CZipReader::Entry& e : zip.Entries()) {
    // The size check comes first because compare with a start position past the end throws, which
    // would happen for names under four characters. Only names ending in lowercase .xml are
    // scanned.
    if (e.name.size() < 4 || e.name.compare(e.name.size() - 4, 4, L".xml") != 0) continue;
    std::string xml = Entry(e.name);
    // Scans the raw layout bytes for file=' and takes the text up to the next single quote, then
    // searches again from at + 1. For example, file='Tabbar\normal_bg.png' yields
    // Tabbar\normal_bg.png. Images written without file= are not collected here.
    for (size_t at = xml.find("file='"); at != std::string::npos; at = xml.find("file='", at + 1)) {
      size_t end = xml.find('\'', at + 6);
      std::string file = xml.substr(at + 6, end - at - 6);
      names.push_back(std::wstring(file.begin(), file.end()));
    }
  }
  // Names use backslashes and mixed case, which Extract matches against the stored names, as the
  // zip reader tests show.
  for (const std::wstring& name : names) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    std::string bytes = Entry(name);
    // ASSERT stops at the first empty entry, and the trace above names it.
    ASSERT_FALSE(bytes.empty());
    // The decoded image must report a width above zero, and FreeImage releases it before the next
    // name is checked.
    TImageInfo* image = DecodeImage(bytes, 0);
    ASSERT_NE(nullptr, image);
    EXPECT_GT(image->nX, 0);
    FreeImage(image);
  }
}

// Checks two files kept outside the archive in the executable's folder: the blank favicon must
// load as an icon, and home.html must exist.
TEST_F(SkinArchive, ShipsTheBlankFaviconAndTheHomePageBesideTheExecutable) {
  std::wstring dir = CPaintManagerUI::GetInstancePath();
  // LR_LOADFROMFILE makes the first argument a file path, and LR_DEFAULTSIZE with a requested size
  // of 0 by 0 loads the icon at the system's default icon size.
  HICON icon = static_cast<HICON>(LoadImageW(nullptr, (dir + L"Favicon\\blank_favicon.ico").c_str(),
                                             IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE));
  ASSERT_NE(nullptr, icon);
  DestroyIcon(icon);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir + L"home.html").c_str()));
}

// A SkinWnd on the main layout whose CreateControl forwards to StandIns, so custom tags build the
// same way as in the first test.
class MainLayoutWnd : public SkinWnd {
 public:
  MainLayoutWnd() : SkinWnd(L"newmainwnd.xml") {}
  CControlUI* CreateControl(LPCTSTR cls) override { return standIns.CreateControl(cls); }
  StandIns standIns;
};

TEST_F(SkinArchive, MainWindowLayoutPaintsItsToolbarAndTabStrip) {
  MainLayoutWnd wnd;
  // The window is 1000 by 600, the same size as the bitmap captured below, so control positions
  // index the capture directly.
  ASSERT_NE(nullptr, wnd.Create(nullptr, L"main", WS_POPUP, 0, 20, 20, 1000, 600));
  ::ShowWindow(wnd.GetHWND(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(wnd.GetHWND());
  wnd.Find(L"AddressEdit")->SetText(L"https://www.example.com/维洛");
  wnd.Find(L"SearchEdit")->SetText(L"搜索");
  static_cast<COptionUI*>(wnd.Find(L"favor_btn"))->Selected(true, false);
  wnd.Find(L"https_icon")->SetVisible(true);
  // Two tabs built the way the tab strip builds them.
  auto* tabhead = static_cast<CContainerUI*>(wnd.Find(L"browser_tabhead")->GetInterface(L"Container"));
  for (int i = 0; i < 2; ++i) {
    auto* tab = new COptionUI;
    tab->ApplyAttributeList(
        L"name=\"TabOption\" normalimage=\"file='Tabbar\\normal_bg.png'\" "
        L"selectedimage=\"file='Tabbar\\selected_bg.png'\" hotimage=\"Tabbar\\hot_bg.png\" "
        L"group=\"tabGroup\" padding=\"0,0,0,4\" width=\"220\" align=\"left\" "
        L"textpadding=\"30,0,20,0\" selectedtextcolor=\"#FFFFFFFF\" textcolor=\"#FF606060\"");
    tab->SetText(i == 0 ? L"维洛浏览器 - 新标签页" : L"Example Domain");
    // AddAt with index i keeps the add button last: starting from [tabadd], tab 0 goes in at 0,
    // then tab 1 at 1, giving [tab0, tab1, tabadd].
    tabhead->AddAt(tab, i);
    if (i == 0) tab->Selected(true, false);
  }
  ::UpdateWindow(wnd.GetHWND());
  BITMAPINFO bmi = {};
  // The negative height makes a top-down bitmap, so row 0 is the top and pixel (x, y) is bits[y *
  // 1000 + x]. With 32 bits per pixel and BI_RGB, each pixel is one uint32_t.
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 1000, -600, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(mem, dib);
  ::SendMessageW(wnd.GetHWND(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  ::GdiFlush();
  // With blue stored first in little-endian memory, each pixel reads as 0x00RRGGBB. The mask drops
  // the unused top byte, so white compares as 0xFFFFFF.
  auto at = [&](POINT pt) { return static_cast<uint32_t*>(bits)[pt.y * 1000 + pt.x] & 0xFFFFFF; };
  // Control positions are client coordinates, which match the capture because WM_PRINTCLIENT
  // paints the client area from its origin.
  const RECT& toolbar = wnd.Find(L"toolbar")->GetPos();
  EXPECT_EQ(0xFFFFFFu, at(POINT{toolbar.right - 3, toolbar.top + 2}));
  EXPECT_EQ(0xDEE1E6u, at(POINT{500, 3}));  // the caption's background
  const RECT& fav = wnd.Find(L"favor_btn")->GetPos();
  EXPECT_NE(0xFFFFFFu, at(POINT{(fav.left + fav.right) / 2, (fav.top + fav.bottom) / 2}));
  ::SelectObject(mem, old);
  ::CreateDirectoryW(L"..\\artifacts", nullptr);
  {
    // The block destroys the GDI+ bitmap before the DIB it was made from is deleted below. The
    // save path is relative to the current directory, and CreateDirectoryW's result is ignored
    // when the folder already exists.
    Gdiplus::Bitmap image(dib, nullptr);
    CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    EXPECT_EQ(Gdiplus::Ok, image.Save(L"..\\artifacts\\skin_newmainwnd.png", &png, nullptr));
  }
  ::DeleteDC(mem);
  ::DeleteObject(dib);
  ::DestroyWindow(wnd.GetHWND());
}

}  // namespace
