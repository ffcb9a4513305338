// The bounded road of the WinINet client: a request whose session runs in
// WinINet's asynchronous mode, so that every step that waits for the server
// (connecting, sending, the response head, each read of the body) waits on
// this side, never longer than the time the request has left.

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "net/wininetclient.h"

// What WinINet fills in after a call returned ERROR_IO_PENDING: the outcome
// of the operation, and the bytes a read brings. A request given up at its
// deadline may still complete later, so this lives on the heap until
// WinINet closes the request handle (INTERNET_STATUS_HANDLE_CLOSING is the
// handle's last notification) and holds everything WinINet may still
// touch: the body it sends and the buffer it reads into.
struct WininetAsyncCall {
  WininetAsyncCall() : done(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~WininetAsyncCall() {
    // The body is a form that may carry a password or a token.
    if (!body.empty()) SecureZeroMemory(&body[0], body.size());
    if (done) CloseHandle(done);
  }
  WininetAsyncCall(const WininetAsyncCall&) = delete;
  WininetAsyncCall& operator=(const WininetAsyncCall&) = delete;

  HANDLE done;                  // set when the pending operation completes
  DWORD error = ERROR_SUCCESS;  // that operation's error
  std::string body;             // what a pending send still reads
  char buffer[4096] = {};       // where a pending read lands
  DWORD read = 0;               // and how much it brought
};

namespace {

// Runs on whatever thread WinINet reports from.
void CALLBACK OnRequestStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength) {
  WininetAsyncCall* call = reinterpret_cast<WininetAsyncCall*>(context);
  if (!call) return;
  if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
    const INTERNET_ASYNC_RESULT* result = infoLength >= sizeof(INTERNET_ASYNC_RESULT)
                                              ? static_cast<const INTERNET_ASYNC_RESULT*>(info)
                                              : nullptr;
    if (!result) {
      call->error = ERROR_INTERNET_INTERNAL_ERROR;
    } else if (result->dwResult) {
      call->error = ERROR_SUCCESS;
    } else {
      call->error = result->dwError ? result->dwError : ERROR_INTERNET_INTERNAL_ERROR;
    }
    SetEvent(call->done);
  } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
    delete call;
  }
}

}  // namespace

void CWininetHttp::SetReplyBounds(unsigned long deadlineMs, size_t maxReply) {
  m_deadlineMs = deadlineMs;
  m_maxReply = maxReply;
}

bool CWininetHttp::StartBounds() {
  m_startedAt = GetTickCount();
  if (InternetSetStatusCallbackW(m_internet, OnRequestStatus) == INTERNET_INVALID_STATUS_CALLBACK)
    return false;
  m_async = new WininetAsyncCall();
  return m_async->done != nullptr;
}

void* CWininetHttp::BoundContext() const {
  return m_async;
}

void CWininetHttp::BoundRequest() {
  // WinINet's own waits end by the deadline too, so that a request given up
  // here does not keep a connection to the server much longer.
  DWORD timeout = m_deadlineMs;
  for (DWORD option :
       {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    InternetSetOptionW(m_request, option, &timeout, sizeof(timeout));
  }
}

unsigned long CWininetHttp::TimeLeft() const {
  DWORD spent = GetTickCount() - m_startedAt;
  return spent >= m_deadlineMs ? 0 : m_deadlineMs - spent;
}

unsigned long CWininetHttp::AwaitCompletion() {
  if (WaitForSingleObject(m_async->done, TimeLeft()) != WAIT_OBJECT_0) return ERROR_INTERNET_TIMEOUT;
  return m_async->error;
}

HttpInterfaceError CWininetHttp::SendBounded(const wchar_t* headers, unsigned long headersLength,
                                             const char* body, unsigned long bodyLength) {
  m_async->body.assign(body ? body : "", bodyLength);
  ResetEvent(m_async->done);
  DWORD error = ERROR_SUCCESS;
  if (!HttpSendRequestW(m_request, headers, headersLength, bodyLength ? &m_async->body[0] : nullptr,
                        bodyLength)) {
    error = GetLastError();
    if (error == ERROR_IO_PENDING) error = AwaitCompletion();
  }
  if (error == ERROR_INTERNET_TIMEOUT) return HttpErrorDeadline;
  return error == ERROR_SUCCESS ? HttpErrorNone : SendFailureCode(error);
}

HttpInterfaceError CWininetHttp::ReadBounded(char* buffer, unsigned long wanted, unsigned long* read) {
  *read = 0;
  if (TimeLeft() == 0) return HttpErrorDeadline;
  wanted = std::min<unsigned long>(wanted, sizeof(m_async->buffer));
  m_async->read = 0;
  ResetEvent(m_async->done);
  DWORD error = ERROR_SUCCESS;
  if (!InternetReadFile(m_request, m_async->buffer, wanted, &m_async->read)) {
    error = GetLastError();
    if (error == ERROR_IO_PENDING) error = AwaitCompletion();
  }
  if (error == ERROR_INTERNET_TIMEOUT) return HttpErrorDeadline;
  if (error != ERROR_SUCCESS) return HttpErrorRead;
  *read = std::min<unsigned long>(m_async->read, wanted);
  memcpy(buffer, m_async->buffer, *read);
  return HttpErrorNone;
}

void CWininetHttp::ReleaseAsyncCall(bool requestWasOpen) {
  // With a request handle, its closing notification frees the call, now or
  // once a pending operation has ended.
  if (!requestWasOpen) delete m_async;
  m_async = nullptr;
}
