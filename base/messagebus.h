#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "base/guardedptr.h"
#include "base/wstrbuf.h"

// The topic bus hands work from any thread to the main window without window
// messages: a poster appends a payload to a named topic's queue and the main
// window polls its topics on a timer. Topics are created on their first post
// and never removed. Payloads are untyped; each topic fixes its payload type
// and the receiver owns a payload once it is popped.

// The topics the main window drains, with their payloads.
constexpr wchar_t kTopicWindowOpenUrl[] = L"mainwnd/window/openurl";        // WStrBuf address
constexpr wchar_t kTopicTabOpenUrl[] = L"mainwnd/tab/openurl";              // WStrBuf address
constexpr wchar_t kTopicTabOpenAllUrl[] = L"mainwnd/tab/openallurl";        // BusUrlList
constexpr wchar_t kTopicWindowOpenAllUrl[] = L"mainwnd/window/openallurl";  // BusUrlList
constexpr wchar_t kTopicCopyUrl[] = L"clipboard/copyurl";                   // WStrBuf text
constexpr wchar_t kTopicShowFavorWnd[] = L"mainwnd/showfavorwnd";           // WStrBuf address, may be empty
constexpr wchar_t kTopicHideFavorBar[] = L"mainwnd/hidefavorbar";           // integer 1
constexpr wchar_t kTopicReflashFavorBar[] = L"mainwnd/reflashfavorbar";     // integer 1
constexpr wchar_t kTopicShowRenameWnd[] = L"mainwnd/showrenamewnd";         // integer: a favourite's id
constexpr wchar_t kTopicLogout[] = L"mainwnd/logout";                       // integer 1
constexpr wchar_t kTopicShowQrCode[] = L"mainwnd/showqrcode";               // ignored

// The list payload of the "openallurl" topics: a heap vector the receiver deletes.
using BusUrlList = std::vector<std::wstring>;

// Creates the topic table; 0 on success (also when it exists already), -1 on failure.
int InitMessageBus();
// Appends |payload| to |topic|'s queue: 0 on success, after which the payload
// belongs to the receiver; -1 on failure (no bus yet, no memory), when the
// payload stays the caller's.
int PostBusMessage(const wchar_t* topic, void* payload);
// The oldest payload of |topic|, or null when the topic was never posted, its
// queue is empty or the bus does not exist. Never creates the topic.
void* PopBusMessage(const wchar_t* topic);

// Posting helpers that build the payload and release it themselves when the
// post fails, so a failed post never leaks. Each returns PostBusMessage's result.
int PostBusText(const wchar_t* topic, const wchar_t* text);  // a WStrBuf copy of |text|
int PostBusInt(const wchar_t* topic, intptr_t value);        // the value as the pointer itself
int PostBusUrlList(const wchar_t* topic, BusUrlList urls);   // a new BusUrlList
// An integer payload back from the popped pointer.
inline intptr_t BusPayloadToInt(void* payload) {
  return reinterpret_cast<intptr_t>(payload);
}

// The same operations on a bus record of the caller's (one that starts as
// GUARDED_PTR_INITIALIZER); the functions above use the process-wide record.
int InitMessageBusRecord(GuardedPtr* bus);
int PostBusMessageTo(GuardedPtr* bus, const wchar_t* topic, void* payload);
void* PopBusMessageFrom(GuardedPtr* bus, const wchar_t* topic);
