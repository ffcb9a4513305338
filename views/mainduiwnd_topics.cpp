// The main window's duties outside its message handlers: the drain of the
// message bus on every timer tick, the task-queue completions in the idle
// hook, and the start addresses.

#include <memory>

#include "base/config.h"
#include "base/messagebus.h"
#include "base/strconv.h"
#include "base/taskqueue.h"
#include "base/wstrbuf.h"
#include "core/commandline.h"
#include "core/page.h"
#include "core/pages.h"
#include "data/database.h"
#include "data/qrimage.h"
#include "views/addresshandoff.h"
#include "views/dialogs.h"
#include "views/mainduiwnd.h"

namespace {

// A text payload's text; the payload is freed.
std::wstring TakeText(void* payload) {
  WStrBuf* buf = static_cast<WStrBuf*>(payload);
  std::wstring text = buf->capacity > 0 ? std::wstring(buf->text, buf->length) : std::wstring();
  WStrBufFree(buf);
  return text;
}

std::unique_ptr<BusUrlList> TakeList(void* payload) {
  return std::unique_ptr<BusUrlList>(static_cast<BusUrlList*>(payload));
}

// A sample contact card; the bus topic that writes it is posted by nothing.
const char kSampleCard[] =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N:Lin;Mei\r\n"
    "FN:Lin Mei\r\n"
    "ORG:Vexlo Software\r\n"
    "TITLE:Product Manager\r\n"
    "TEL;WORK;VOICE:+86-10-5550-0101\r\n"
    "TEL;CELL;VOICE:+86-138-0000-0000\r\n"
    "EMAIL;PREF;INTERNET:lin.mei@example.com\r\n"
    "REV:20170101T080000Z\r\n"
    "END:VCARD\r\n";

}  // namespace

const std::vector<MainDuiWnd::TopicDrain>& MainDuiWnd::TopicDrains() {
  using W = MainDuiWnd;
  // Integer payloads travel as the pointer itself; 0 is never posted by the
  // senders, and a zero pointer cannot be told from an empty queue anyway.
  // clang-format off
  static const std::vector<TopicDrain> kDrains = {
      // Quoted, so an address with spaces stays one start address and no
      // quote in it can add a switch.
      {kTopicWindowOpenUrl,    [](W&, void* p) { StartNewInstance(NewInstanceParameter(TakeText(p))); }},
      {kTopicTabOpenUrl,       [](W& w, void* p) { w.m_pages->Open(TakeText(p)); }},
      {kTopicTabOpenAllUrl,    [](W& w, void* p) { w.OpenAll(*TakeList(p)); }},
      {kTopicWindowOpenAllUrl, [](W&, void* p) { StartNewInstance(NewInstanceParameters(*TakeList(p))); }},
      // Both as the UTF-8 text the browser has always put there and as
      // Unicode text; nothing is left behind when the clipboard is busy.
      {kTopicCopyUrl,          [](W& w, void* p) { CopyTextToClipboard(w.m_hWnd, TakeText(p)); }},
      {kTopicShowFavorWnd,     [](W& w, void* p) { w.ShowFavorWndFromBus(TakeText(p)); }},
      {kTopicHideFavorBar,     [](W& w, void*) { w.HideFavorBar(); }},
      {kTopicReflashFavorBar,  [](W& w, void*) { w.ShowFavorBar(); }},
      {kTopicShowRenameWnd,    [](W& w, void* p) { w.RenameFavorite(static_cast<int>(BusPayloadToInt(p))); }},
      {kTopicLogout,           [](W& w, void*) { w.ReloadUserCentrePages(); }},
      {kTopicShowQrCode,       [](W&, void*) { WriteQrBmp(L"d:\\qrcode.png", kSampleCard); }},
  };
  // clang-format on
  return kDrains;
}

int MainDuiWnd::AddStartUrl(std::wstring url) {
  m_startUrls.push_back(std::move(url));
  return 0;
}

void MainDuiWnd::OpenStartPages() {
  if (m_startUrls.empty()) {
    m_pages->Open(Config::Instance()->Get(L"homepage"));
    return;
  }
  for (const std::wstring& url : m_startUrls) m_pages->Open(url);
}

int MainDuiWnd::OnIdle() {
  CWindowWnd::OnIdle();
  TaskEntry entry = TaskQueue::Instance()->PopDone();
  if (entry.done) entry.done(entry.arg);
  return 0;
}

void MainDuiWnd::OnTimer(UINT_PTR) {
  // The table's order, each topic until its queue is empty.
  for (const TopicDrain& drain : TopicDrains()) {
    while (void* payload = PopBusMessage(drain.topic)) drain.handle(*this, payload);
  }
}

void MainDuiWnd::OpenAll(const std::vector<std::wstring>& urls) {
  for (const std::wstring& url : urls) m_pages->Open(url);
}

void MainDuiWnd::ShowFavorWndFromBus(const std::wstring& url) {
  ShowFavorWnd(m_hWnd, std::wstring(), url,
               DialogCornerBelow(ScreenRectOf(L"favor_btn"), DialogCorner::kTopRight, 10));
  // The star stands for the page's own address, whatever was added.
  Page* page = ActivePage();
  ShowFavorites(page ? page->GetDisplayUrl() : std::wstring(), false);
}

void MainDuiWnd::RenameFavorite(int id) {
  std::unique_ptr<CUrlData> favorite(Database::Instance()->GetFavorite(id));
  if (!favorite) return;
  std::wstring title = favorite->GetTitle();
  bool renamed = false;
  // The window keeps a name the store refuses, and says so.
  ShowRenameWnd(m_hWnd, title, DialogCornerBelow(ScreenRectOf(L"favor_btn"), DialogCorner::kTopRight, 10),
                [&](const std::wstring& name) {
                  favorite->SetTitle(name.c_str());
                  renamed = Database::Instance()->SaveFavorite(favorite.get()) == 0;
                  return renamed;
                });
  if (renamed) PostBusInt(kTopicReflashFavorBar, 1);
}

void MainDuiWnd::ReloadUserCentrePages() {
  // The user-centre pages show the signed-in state: they are reloaded.
  std::wstring prefix = Config::Instance()->Get(L"usercenter/http");
  int count = m_pages->Count();
  for (int i = 0; i < count; ++i) {
    Page* page = m_pages->GetAt(i);
    if (page && page->GetDisplayUrl().compare(0, prefix.size(), prefix) == 0) page->Reload();
  }
}
