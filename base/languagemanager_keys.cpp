#include "base/languagemanager.h"

// The one list of the keys the program looks up, by the windows that show
// them; every shipped language file holds each of them. A new
// GetString key goes here and into every file under lang/.
const std::vector<std::wstring>& LanguageManager::KnownKeys() {
  static const std::vector<std::wstring>* keys = new std::vector<std::wstring>{
      // Registration pages of the login window.
      L"companyreg/companyreg",
      L"personreg/personreg",
      // Downloads window and download prompts. "download/file_" and
      // "download/_notexists" go before and after a file path,
      // "download/file_not_deleted" before one.
      L"download/_notexists",
      L"download/cancel",
      L"download/continue",
      L"download/delfile",
      L"download/execfile",
      L"download/file_",
      L"download/file_downloading",
      L"download/file_exists_cover",
      L"download/file_not_deleted",
      L"download/pause",
      L"download/showfile",
      L"download/stopstatus",
      L"download/total",
      // Favourites: the bar's question before a folder goes with its
      // contents, the root folder's title, the add-favourite window (with
      // its words on a favourite or a new folder the store refused) and the
      // main window's star (its word on a removal the store refused).
      L"favor/deletefolder",
      L"favor/folder",
      L"favor/newfold",
      L"favor/newfoldfailed",
      L"favor/removefailed",
      L"favor/savefailed",
      L"favor/titledef",
      // The main menu's language entries.
      L"language/china",
      L"language/usa",
      L"language/thailand",
      L"language/vietnam",
      // Login window.
      L"login/autologin",
      L"login/regist",
      L"login/tip_badpwd",
      L"login/tip_noacct",
      L"login/tip_pleasecheck",
      L"login/tip_regfailed",
      L"login/tip_title",
      L"login/tip_unreachable",
      // Main window tooltips.
      L"mainwnd/tooltip/clear",
      L"mainwnd/tooltip/closebtn",
      L"mainwnd/tooltip/download",
      L"mainwnd/tooltip/flash",
      L"mainwnd/tooltip/flashstop",
      L"mainwnd/tooltip/goback",
      L"mainwnd/tooltip/goforward",
      L"mainwnd/tooltip/gohome",
      L"mainwnd/tooltip/maxbtn",
      L"mainwnd/tooltip/minbtn",
      L"mainwnd/tooltip/restorebtn",
      L"mainwnd/tooltip/searchengine",
      // Main menu; "menu/replacefile" and "menu/savefailed" are its
      // questions and messages when it saves a page.
      L"menu/checkin",
      L"menu/checkupdate",
      L"menu/clearhistory",
      L"menu/download",
      L"menu/favor",
      L"menu/find",
      L"menu/fullscreen",
      L"menu/history",
      L"menu/language",
      L"menu/login",
      L"menu/logout",
      L"menu/newhidewindow",
      L"menu/newwindow",
      L"menu/options",
      L"menu/pagesaveas",
      L"menu/replacefile",
      L"menu/savefailed",
      L"menu/screensave",
      L"menu/setdefault",
      L"menu/setting",
      // Protection button, panel and node list.
      L"protect/areaprompt",
      L"protect/btntip_leftclose",
      L"protect/btntip_leftclose_right",
      L"protect/btntip_leftopen",
      L"protect/btntip_leftopen_right",
      L"protect/canuse",
      L"protect/closebtn",
      L"protect/connect_failed_retry",
      L"protect/connectbtn",
      L"protect/countryprompt",
      L"protect/countryselect",
      L"protect/des_brfailed",
      L"protect/des_failed",
      L"protect/des_notime",
      L"protect/des_success",
      L"protect/descript",
      L"protect/districtdescript",
      L"protect/districtselect",
      L"protect/nodelist_empty",
      L"protect/nodelist_failed",
      L"protect/protect",
      L"protect/protect_switch_off",
      L"protect/protect_switch_on",
      L"protect/speed",
      L"protect/vpn403",
      // The skinned message box's title and buttons.
      L"messagebox/cancel",
      L"messagebox/ensure",
      L"messagebox/title",
      // Search-engine chooser.
      L"search/360",
      L"search/baidu",
      L"search/google",
      L"search/sogou",
      // The default tab title.
      L"tab/new",
  };
  return *keys;
}
