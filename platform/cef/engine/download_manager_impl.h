#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/cef/engine/http_fetch.h"

class EngineBrowser;
struct Download;

// Downloads: the client's download handler chooses the file
// (OnBeforeDownload) and follows the progress (OnDownloadUpdated). A
// download is offered once its answer's head has arrived; the answer stays
// open and unread until the handler has continued, then its body goes
// straight into the chosen file on the thread that fetched the head. Pause,
// resume and cancel act at once through the item's callback; a paused
// download takes no bytes and sends no reports until it is resumed or
// cancelled, and the engine's shutdown cancels it. A download completes only
// when its body ended as HTTP says it ends; otherwise it ends interrupted.
class DownloadManagerImpl {
 public:
  // Starts a download of `url` for `browser` (engine UI thread), as "save
  // link as" does from the page at `page`: the request carries what a
  // followed link's carries (the cookies, the Referer
  // EngineBrowser::ReferrerFor gives, the proxy and the credentials the client
  // gives for it), redirects are followed, and the final answer is offered
  // under the name SuggestedDownloadName makes of its Content-Disposition,
  // else of its address.
  static void Start(EngineBrowser* browser, const std::wstring& url, const std::wstring& page);
};

// One download on the worker thread whose fetch carries it.
class DownloadTransfer {
 public:
  // `url` is the address the answer comes from, `originalUrl` the one the
  // download began with before any redirect (empty: `url`); the item's
  // GetURL and GetOriginalUrl give them. `announce`, when set, runs on the
  // UI thread before the client hears of the download; false drops it (the
  // fetch then closes).
  DownloadTransfer(EngineBrowser* browser, const std::wstring& url,
                   const std::shared_ptr<HttpFetch::Canceller>& canceller, std::function<bool()> announce,
                   const std::wstring& originalUrl = std::wstring());
  ~DownloadTransfer();
  DownloadTransfer(const DownloadTransfer&) = delete;
  DownloadTransfer& operator=(const DownloadTransfer&) = delete;

  // Offers the answer whose head is `head` (a fetch's head reader; a head
  // without a status stands for a fetch that failed) and waits, the answer
  // unread, until the client has continued or dropped the download. True
  // when its body is to be read, into `*sink`. `posted` runs once the
  // client's question is on its way, before the wait.
  bool Offer(const FetchResponse& head, FetchSink* sink, const std::function<void()>& posted = nullptr);
  // The fetch has ended with `response`: a download the client continued is
  // reported complete or interrupted. A cancel that comes while it ends
  // either ends it cancelled, its file deleted, or comes too late and
  // changes nothing.
  void Finish(const FetchResponse& response);

 private:
  std::shared_ptr<Download> m_download;
  std::function<bool()> m_announce;
  bool m_offered = false;
};

// Runs `hook` with the download's id on the worker thread as each transfer
// has settled how it ends, before its file is closed (null: none).
void SetDownloadEndingHookForTesting(std::function<void(uint32)> hook);

// Whether an answer with this head is a download rather than a page: not a
// redirect or a credentials challenge, and named an attachment or of a type
// the engine does not show.
bool IsDownloadAnswer(const FetchResponse& head, bool viaProxy);

// The file name a Content-Disposition header gives ("filename*=UTF-8''..."
// before "filename=..."), without any folder part; empty when it names none.
std::wstring DispositionFileName(const std::wstring& header);
