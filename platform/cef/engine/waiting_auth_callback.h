#pragma once

#include <windows.h>

#include <mutex>
#include <string>

#include "include/cef_auth_callback.h"

// A client's answer to a credentials challenge, awaited by the worker thread
// of the request that was challenged. The first answer counts.
class WaitingAuthCallback : public CefAuthCallback {
 public:
  WaitingAuthCallback();
  ~WaitingAuthCallback();
  WaitingAuthCallback(const WaitingAuthCallback&) = delete;
  WaitingAuthCallback& operator=(const WaitingAuthCallback&) = delete;

  void Continue(const CefString& username, const CefString& password) override;
  void Cancel() override;

  // Set once answered.
  HANDLE Answered() const { return m_answered; }
  // After Answered() is set: whether credentials were given, and which.
  bool Given(std::wstring* user, std::wstring* password);
  // After Answered() is set: the Authorization (or Proxy-Authorization)
  // value that carries them, Basic; empty when none were given.
  std::wstring BasicAuthorization();

 private:
  void Answer(bool ok, const std::wstring& user, const std::wstring& password);

  HANDLE m_answered;
  std::mutex m_lock;
  bool m_done = false;
  bool m_ok = false;
  std::wstring m_user, m_password;
  IMPLEMENT_REFCOUNTING(WaitingAuthCallback);
};
