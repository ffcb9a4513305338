// The downloads window: the popup under the main window's download button
// that lists the downloads, newest first, with a progress row for each one
// that runs and a result row for each one that ended.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "components/ciconui.h"
#include "core/downloadmanager.h"
#include "platform/duilib/UIlib.h"
#include "views/dialogs.h"

namespace {

// The window's own messages and timer.
const UINT kRefreshMessage = WM_APP + 1;  // the manager's list changed
const UINT_PTR kAutoCloseTimer = 1;
const UINT kAutoCloseDelayMs = 1000;

const wchar_t kRunningRow[] = L"running";
const wchar_t kFinishedRow[] = L"stop";

bool IsRunning(int status) {
  return status == DOWNLOAD_RUNNING || status == DOWNLOAD_PAUSED || status == DOWNLOAD_RESUME_REQUESTED;
}

// A row's kind: the same kind of row can be brought up to date in place.
const wchar_t* RowKind(int status) {
  if (IsRunning(status)) return L"running";
  return status == DOWNLOAD_COMPLETE ? L"complete" : L"ended";
}

// Downloads are named in tags by the low 32 bits of their ids (the engine's
// ids and those of stored rows both fit).
UINT_PTR TagOf(int64_t id) {
  return static_cast<UINT_PTR>(static_cast<uint32_t>(id));
}
int64_t IdOf(UINT_PTR tag) {
  return static_cast<int64_t>(static_cast<uint32_t>(tag));
}

std::wstring Text(const wchar_t* key) {
  return LanguageManager::Instance()->GetString(key);
}

// "%.2f" with a "," before every third digit left of the point.
std::wstring FormatDecimal(double value) {
  wchar_t buffer[64];
  swprintf(buffer, 64, L"%.2f", value);
  std::wstring text = buffer;
  size_t point = text.find(L'.');
  if (point == std::wstring::npos) point = text.size();
  size_t firstDigit = text[0] == L'-' ? 1 : 0;
  for (size_t i = point; i > firstDigit + 3;) {
    i -= 3;
    text.insert(i, L",");
  }
  return text;
}

// A byte count in the largest unit it exceeds (strictly): 1024 bytes stay
// "1024 B"; |perSecond| adds "/s".
std::wstring SizeText(int64_t bytes, bool perSecond) {
  double n = static_cast<double>(bytes);
  const wchar_t* suffix = perSecond ? L"/s" : L"";
  if (n / 1073741824.0 > 1) return FormatDecimal(n / 1073741824.0) + L" GB" + suffix;
  if (n / 1048576.0 > 1) return FormatDecimal(n / 1048576.0) + L" MB" + suffix;
  if (n / 1024.0 > 1) return FormatDecimal(n / 1024.0) + L" KB" + suffix;
  return std::to_wstring(bytes) + L" B" + suffix;
}

// Speed - received, "total" total[ paused], with the language's separator.
std::wstring StatusText(const DownloadItem& item) {
  std::wstring text = SizeText(item.speed, true) + L" - " + SizeText(item.received, false) +
                      Text(L"download/sizeseparator") + Text(L"download/total") + L" " +
                      SizeText(item.total, false);
  if (item.status == DOWNLOAD_PAUSED) text += Text(L"download/stopstatus");
  return text;
}

// The progress in percent; 0 while the size is unknown.
int Percent(const DownloadItem& item) {
  if (item.total <= 0) return 0;
  return static_cast<int>(static_cast<double>(item.received) * 100.0 / static_cast<double>(item.total));
}

template <typename Control>
Control* Make(const wchar_t* attributes) {
  Control* control = new Control();
  control->ApplyAttributeList(attributes);
  return control;
}

}  // namespace

class DownloadWnd : public WindowImplBase, public DownloadListener {
 public:
  DownloadWnd(DownloadManager* manager, bool autoClose) : m_manager(manager), m_autoClose(autoClose) {}
  ~DownloadWnd() override {
    m_manager->ClearListener(this);
    for (auto& icon : m_icons)
      if (icon.second) DestroyIcon(icon.second);
  }

  LPCTSTR GetWindowClassName() const override { return L"ZRDownloadWnd"; }
  void Notify(TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  CControlUI* CreateControl(LPCTSTR pstrClass) override;

  // Any thread, with the manager's lock held: only a note to itself.
  void OnDownloadsChanged() override { ::PostMessageW(m_hWnd, kRefreshMessage, 0, 0); }

 protected:
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"download.xml"; }

 private:
  void OnClick(CControlUI* sender);
  // Leaves the manager and closes the window.
  void Dismiss();
  void ApplyTexts();
  void ClearFinished();
  // Deletes the download's file and, when it went, closes the window.
  void DeleteDownload(int64_t id);
  // Tells which files could not be deleted, in a message of the window's
  // own (it keeps the window open).
  void SayNotDeleted(const std::vector<std::wstring>& paths);
  // Brings the rows in line with the manager's items: one row per item,
  // newest first, found again by id.
  void Refresh();
  CContainerUI* List();
  CControlUI* BuildRow(const DownloadItem& item);
  void UpdateRunningRow(CControlUI* row, const DownloadItem& item);
  // The shell's icon for the name's file type, kept for the window's life.
  HICON FileIcon(const std::wstring& name);

  DownloadManager* m_manager;
  bool m_autoClose;
  bool m_dismissed = false;
  std::map<std::wstring, HICON> m_icons;
};

void DownloadWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == L"windowinit") {
    m_manager->SetListener(this);
    Refresh();
    ApplyTexts();
    if (m_autoClose) ::SetTimer(m_hWnd, kAutoCloseTimer, kAutoCloseDelayMs, nullptr);
  } else if (msg.sType == L"click" && msg.pSender) {
    OnClick(msg.pSender);
  }
}

void DownloadWnd::OnClick(CControlUI* sender) {
  CDuiString name = sender->GetName();
  int64_t id = IdOf(sender->GetTag());
  if (name == L"cancel_btn") {
    Dismiss();
  } else if (name == L"dlpause_btn") {
    m_manager->TogglePause(id);
  } else if (name == L"dlcancel_btn") {
    m_manager->Cancel(id);
  } else if (name == L"dlopendir_btn") {
    m_manager->ShowInFolder(id);
    Dismiss();
  } else if (name == L"dlexecfile_btn") {
    m_manager->OpenFile(id);
    Dismiss();
  } else if (name == L"dldelfile_btn") {
    DeleteDownload(id);
  } else if (name == L"download/clearbtn") {
    ClearFinished();
  }
}

LRESULT DownloadWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == kRefreshMessage) {
    Refresh();
    return 0;
  }
  LRESULT result = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  // The focus went elsewhere than to a message of the window's own: the
  // user clicked outside it. A window shown without the focus never loses it
  // and stays until its timer.
  HWND to = reinterpret_cast<HWND>(wParam);
  if (uMsg == WM_KILLFOCUS && !(to && ::GetWindow(::GetAncestor(to, GA_ROOT), GW_OWNER) == m_hWnd)) {
    Dismiss();
  } else if (uMsg == WM_TIMER && wParam == kAutoCloseTimer) {
    // Only its own timer: the kit's control timers come here too.
    ::KillTimer(m_hWnd, kAutoCloseTimer);
    Dismiss();
  }
  return result;
}

CControlUI* DownloadWnd::CreateControl(LPCTSTR pstrClass) {
  if (pstrClass && _wcsicmp(pstrClass, L"Icon") == 0) return new CIconUI();
  return nullptr;
}

void DownloadWnd::Dismiss() {
  m_manager->ClearListener(this);
  if (m_dismissed) return;
  m_dismissed = true;
  Close(1);
}

void DownloadWnd::ApplyTexts() {
  for (const wchar_t* name :
       {L"download/total", L"download/pause", L"download/cancel", L"download/showfile"}) {
    if (CControlUI* control = m_PaintManager.FindControl(name)) control->SetText(Text(name).c_str());
  }
  LanguageManager* texts = LanguageManager::Instance();
  if (CControlUI* title = m_PaintManager.FindControl(L"download/download"))
    title->SetBkImage(texts->LangPicPath(L"dl_title.png").c_str());
  if (CControlUI* label = m_PaintManager.FindControl(L"download/clearandremove"))
    label->SetBkImage(texts->LangPicPath(L"dl_01.png").c_str());
  if (CButtonUI* clear = static_cast<CButtonUI*>(m_PaintManager.FindControl(L"download/clearbtn"))) {
    clear->SetNormalImage(texts->LangPicPath(L"dl_btn01.png").c_str());
    clear->SetHotImage(texts->LangPicPath(L"dl_btn01_hover.png").c_str());
  }
}

void DownloadWnd::ClearFinished() {
  COptionUI* check = static_cast<COptionUI*>(m_PaintManager.FindControl(L"deletefile_check"));
  std::vector<std::wstring> undeleted = m_manager->ClearFinished(check && check->IsSelected());
  Refresh();
  if (!undeleted.empty()) SayNotDeleted(undeleted);
}

void DownloadWnd::DeleteDownload(int64_t id) {
  std::wstring path;
  for (const DownloadItem& item : m_manager->Items()) {
    if (item.id == id) path = item.path;
  }
  if (m_manager->DeleteDownloadedFile(id))
    Dismiss();
  else
    SayNotDeleted({path});
}

void DownloadWnd::SayNotDeleted(const std::vector<std::wstring>& paths) {
  std::wstring text;
  for (const std::wstring& path : paths)
    text += (text.empty() ? L"" : L"\n") + Text(L"download/file_not_deleted") + path;
  // Owned by this window: its loop gives the focus back here when it closes.
  ShowMessageBox(m_hWnd, text, false);
}

CContainerUI* DownloadWnd::List() {
  CControlUI* list = m_PaintManager.FindControl(L"download_list");
  return list ? static_cast<CContainerUI*>(list->GetInterface(L"Container")) : nullptr;
}

void DownloadWnd::Refresh() {
  CContainerUI* list = List();
  if (!list) return;
  std::vector<DownloadItem> items = m_manager->Items();
  SIZE scroll = list->GetScrollPos();
  std::map<int64_t, CControlUI*> rows;
  for (int i = 0; i < list->GetCount(); ++i) {
    CControlUI* row = list->GetItemAt(i);
    rows[IdOf(row->GetTag())] = row;
  }
  int index = 0;
  for (auto it = items.rbegin(); it != items.rend(); ++it, ++index) {
    const DownloadItem& item = *it;
    CControlUI* row = nullptr;
    auto found = rows.find(item.id);
    if (found != rows.end()) {
      row = found->second;
      rows.erase(found);
    }
    if (row && row->GetUserData() == RowKind(item.status)) {
      if (IsRunning(item.status)) UpdateRunningRow(row, item);
      if (list->GetItemIndex(row) != index) list->SetItemIndex(row, index);
      continue;
    }
    if (row) list->Remove(row);
    list->AddAt(BuildRow(item), index);
  }
  // Rows of downloads that left the list.
  for (auto& gone : rows) list->Remove(gone.second);
  list->SetScrollPos(scroll);
}

CControlUI* DownloadWnd::BuildRow(const DownloadItem& item) {
  bool running = IsRunning(item.status);
  CVerticalLayoutUI* row =
      Make<CVerticalLayoutUI>(running ? L"name=\"running\" height=\"153\"" : L"name=\"stop\" height=\"106\"");
  row->SetTag(TagOf(item.id));
  row->SetUserData(RowKind(item.status));
  CHorizontalLayoutUI* body = Make<CHorizontalLayoutUI>(running ? L"height=\"152\"" : L"height=\"105\"");
  row->Add(body);

  CIconUI* icon = Make<CIconUI>(L"padding=\"7,26,0,0\" width=\"32\" height=\"32\"");
  icon->SetIcon(FileIcon(item.name));
  body->Add(icon);
  body->Add(
      Make<CLabelUI>(L"bordersize=\"1\" bordercolor=\"#FFD4D4D4\" width=\"1\" padding=\"30,15,25,15\""));
  CVerticalLayoutUI* details = Make<CVerticalLayoutUI>(L"padding=\"0,26,0,0\"");
  body->Add(details);
  // Names and addresses are texts, never parts of an attribute list.
  CLabelUI* fileName = Make<CLabelUI>(L"name=\"filename\" height=\"20\" font=\"1\" textcolor=\"#FF3F70D8\"");
  fileName->SetText(item.name.c_str());
  details->Add(fileName);
  CLabelUI* address = Make<CLabelUI>(L"name=\"fileurl\" textcolor=\"#FF858585\" height=\"20\"");
  address->SetText(item.url.c_str());
  details->Add(address);

  if (running) {
    details->Add(
        Make<CLabelUI>(L"name=\"status\" textcolor=\"#FF858585\" padding=\"0,8,0,0\" height=\"20\""));
    details->Add(Make<CProgressUI>(
        L"name=\"progress\" min=\"0\" max=\"100\" value=\"0\" padding=\"0,5,20,9\" height=\"4\" "
        L"bkcolor=\"#FFDFDFDF\" foreimage=\"file='Dialog\\progress_fore.png'\""));
    CHorizontalLayoutUI* buttons = Make<CHorizontalLayoutUI>(L"padding=\"0,4,0,10\"");
    details->Add(buttons);
    CButtonUI* pause =
        Make<CButtonUI>(L"name=\"dlpause_btn\" textcolor=\"#FF3F70D8\" width=\"80\" height=\"20\"");
    pause->SetTag(TagOf(item.id));
    buttons->Add(pause);
    CButtonUI* cancel = Make<CButtonUI>(
        L"name=\"dlcancel_btn\" textcolor=\"#FF5A5A5A\" width=\"50\" height=\"20\" padding=\"12,0,0,0\"");
    cancel->SetTag(TagOf(item.id));
    cancel->SetText(Text(L"download/cancel").c_str());
    buttons->Add(cancel);
    UpdateRunningRow(row, item);
  } else {
    CHorizontalLayoutUI* buttons = Make<CHorizontalLayoutUI>(L"padding=\"0,7,0,10\"");
    details->Add(buttons);
    if (item.status == DOWNLOAD_COMPLETE) {
      CButtonUI* show =
          Make<CButtonUI>(L"name=\"dlopendir_btn\" textcolor=\"#FF3F70D8\" width=\"99\" height=\"20\"");
      show->SetText(Text(L"download/showfile").c_str());
      CButtonUI* open =
          Make<CButtonUI>(L"name=\"dlexecfile_btn\" textcolor=\"#FF3F70D8\" width=\"50\" height=\"20\"");
      open->SetText(Text(L"download/execfile").c_str());
      CButtonUI* remove =
          Make<CButtonUI>(L"name=\"dldelfile_btn\" textcolor=\"#FF3F70D8\" width=\"50\" height=\"20\"");
      remove->SetText(Text(L"download/delfile").c_str());
      for (CButtonUI* button : {show, open, remove}) button->SetTag(TagOf(item.id));
      buttons->Add(show);
      buttons->Add(Make<CControlUI>(L"width=\"25\""));
      buttons->Add(open);
      buttons->Add(Make<CControlUI>(L"width=\"15\""));
      buttons->Add(remove);
    } else {
      // An ended download offers nothing: one invisible, idle button.
      CButtonUI* idle = Make<CButtonUI>(
          L"name=\"dldownload_btn\" text=\"\" textcolor=\"#FF3F70D8\" width=\"1\" height=\"20\"");
      idle->SetTag(TagOf(item.id));
      buttons->Add(idle);
    }
  }
  row->Add(Make<CHorizontalLayoutUI>(L"height=\"1\" bordersize=\"1\" bordercolor=\"#FFD4D4D4\""));
  return row;
}

void DownloadWnd::UpdateRunningRow(CControlUI* row, const DownloadItem& item) {
  if (CControlUI* status = m_PaintManager.FindSubControlByName(row, L"status"))
    status->SetText(StatusText(item).c_str());
  if (CControlUI* bar = m_PaintManager.FindSubControlByName(row, L"progress"))
    static_cast<CProgressUI*>(bar)->SetValue(Percent(item));
  if (CControlUI* pause = m_PaintManager.FindSubControlByName(row, L"dlpause_btn"))
    pause->SetText(Text(item.status == DOWNLOAD_PAUSED ? L"download/continue" : L"download/pause").c_str());
}

HICON DownloadWnd::FileIcon(const std::wstring& name) {
  size_t dot = name.find_last_of(L'.');
  std::wstring type = dot == std::wstring::npos ? name : name.substr(dot);
  auto found = m_icons.find(type);
  if (found != m_icons.end()) return found->second;
  SHFILEINFOW info = {};
  HICON icon = nullptr;
  if (SHGetFileInfoW(type.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                     SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_USEFILEATTRIBUTES))
    icon = info.hIcon;
  m_icons[type] = icon;
  return icon;
}

void ShowDownloadWnd(POINT rightTop, bool autoClose, bool topmost) {
  DownloadWnd window(DownloadManager::GetInstance(), autoClose);
  // Without a parent; over a topmost (full-screen) main window it opens in
  // the topmost band too, else it would open beneath it, unseen, while it
  // holds the keyboard.
  DWORD exStyle = WS_EX_TOOLWINDOW | (topmost ? WS_EX_TOPMOST : 0);
  if (!window.Create(nullptr, L"download_dialog", WS_POPUP | WS_CLIPCHILDREN, exStyle)) return;
  PlaceDialog(window.GetHWND(), rightTop, DialogCorner::kTopRight);
  // Opened by itself it shows without the focus: whatever holds the
  // keyboard (a question, a Save dialog, a typed name) keeps it.
  RunDialog(&window, !autoClose);
  if (::IsWindow(window.GetHWND())) ::DestroyWindow(window.GetHWND());
}
