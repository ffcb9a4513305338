// The main window's duties outside its message handlers: the drain of the
// message bus on every timer tick, the task-queue completions in the idle
// hook, and the start addresses.

#include <memory>

#include "base/config.h"
#include "base/messagebus.h"
#include "base/strconv.h"
#include "base/taskqueue.h"
#include "base/wstrbuf.h"
#include "core/page.h"
#include "core/pages.h"
#include "data/database.h"
#include "data/qrimage.h"
#include "views/addresshandoff.h"
#include "views/dialogs.h"
#include "views/mainduiwnd.h"

namespace {

struct WStrBufDeleter {
  void operator()(WStrBuf* buf) const { WStrBufFree(buf); }
};
using BusText = std::unique_ptr<WStrBuf, WStrBufDeleter>;

BusText PopText(const wchar_t* topic, bool* got) {
  void* payload = PopBusMessage(topic);
  *got = payload != nullptr;
  return BusText(static_cast<WStrBuf*>(payload));
}

std::wstring TextOf(const BusText& buf) {
  return buf && buf->capacity > 0 ? std::wstring(buf->text, buf->length) : std::wstring();
}

// Integer payloads travel as the pointer itself; 0 is never posted by the
// senders, and a zero pointer cannot be told from an empty queue anyway.
bool PopInt(const wchar_t* topic, intptr_t* value) {
  void* payload = PopBusMessage(topic);
  if (!payload) return false;
  *value = BusPayloadToInt(payload);
  return true;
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
  // A fixed order, each topic until its queue is empty.
  DrainWindowOpenUrl();
  DrainTabOpenUrl();
  DrainTabOpenAllUrl();
  DrainWindowOpenAllUrl();
  DrainCopyUrl();
  DrainShowFavorWnd();
  DrainHideFavorBar();
  DrainReflashFavorBar();
  DrainShowRenameWnd();
  DrainLogout();
  DrainShowQrCode();
}

void MainDuiWnd::DrainWindowOpenUrl() {
  for (bool got = true; got;) {
    BusText url = PopText(kTopicWindowOpenUrl, &got);
    // Quoted, so an address with spaces stays one start address and no
    // quote in it can add a switch.
    if (got) StartNewInstance(NewInstanceParameter(TextOf(url)));
  }
}

void MainDuiWnd::DrainTabOpenUrl() {
  for (bool got = true; got;) {
    BusText url = PopText(kTopicTabOpenUrl, &got);
    if (got) m_pages->Open(TextOf(url));
  }
}

void MainDuiWnd::DrainTabOpenAllUrl() {
  while (void* payload = PopBusMessage(kTopicTabOpenAllUrl)) {
    std::unique_ptr<BusUrlList> urls(static_cast<BusUrlList*>(payload));
    for (const std::wstring& url : *urls) m_pages->Open(url);
  }
}

void MainDuiWnd::DrainWindowOpenAllUrl() {
  while (void* payload = PopBusMessage(kTopicWindowOpenAllUrl)) {
    std::unique_ptr<BusUrlList> urls(static_cast<BusUrlList*>(payload));
    std::wstring parameters = NewInstanceParameters(*urls);
    urls.reset();
    StartNewInstance(parameters);
  }
}

void MainDuiWnd::DrainCopyUrl() {
  for (bool got = true; got;) {
    BusText text = PopText(kTopicCopyUrl, &got);
    if (!got) break;
    // Both as the UTF-8 text the browser has always put there and as
    // Unicode text; nothing is left behind when the clipboard is busy.
    CopyTextToClipboard(m_hWnd, TextOf(text));
  }
}

void MainDuiWnd::DrainShowFavorWnd() {
  for (bool got = true; got;) {
    BusText url = PopText(kTopicShowFavorWnd, &got);
    if (!got) break;
    RECT rc = ScreenRectOf(L"favor_btn");
    ShowFavorWnd(m_hWnd, std::wstring(), TextOf(url), POINT{rc.right, rc.bottom + 10});
  }
}

void MainDuiWnd::DrainHideFavorBar() {
  for (intptr_t value = 0; PopInt(kTopicHideFavorBar, &value);) HideFavorBar();
}

void MainDuiWnd::DrainReflashFavorBar() {
  for (intptr_t value = 0; PopInt(kTopicReflashFavorBar, &value);) ShowFavorBar();
}

void MainDuiWnd::DrainShowRenameWnd() {
  for (intptr_t id = 0; PopInt(kTopicShowRenameWnd, &id);) {
    std::unique_ptr<CUrlData> favorite(Database::Instance()->GetFavorite(static_cast<int>(id)));
    if (!favorite) continue;
    std::wstring title = favorite->GetTitle();
    RECT rc = ScreenRectOf(L"favor_btn");
    std::wstring renamed = ShowRenameWnd(m_hWnd, title, POINT{rc.right, rc.bottom + 10});
    if (renamed == title) continue;
    favorite->SetTitle(renamed.c_str());
    Database::Instance()->SaveFavorite(favorite.get());
    PostBusInt(kTopicReflashFavorBar, 1);
  }
}

void MainDuiWnd::DrainLogout() {
  for (intptr_t value = 0; PopInt(kTopicLogout, &value);) {
    // The user-centre pages show the signed-in state: they are reloaded.
    std::wstring prefix = Config::Instance()->Get(L"usercenter/http");
    int count = m_pages->Count();
    for (int i = 0; i < count; ++i) {
      Page* page = m_pages->GetAt(i);
      if (page && page->GetDisplayUrl().compare(0, prefix.size(), prefix) == 0) page->Reload();
    }
  }
}

void MainDuiWnd::DrainShowQrCode() {
  while (PopBusMessage(kTopicShowQrCode)) WriteQrBmp(L"d:\\qrcode.png", kSampleCard);
}
