/*
 * Keeps the first answer a client gives to a credentials challenge and signals a Windows event so
 * the waiting worker thread can read it.
 */
#include "platform/cef/engine/waiting_auth_callback.h"

#include "platform/cef/engine/text_util.h"

// A manual-reset event, created unset, stays set once answered, so every later wait returns at
// once.
WaitingAuthCallback::WaitingAuthCallback() : m_answered(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

WaitingAuthCallback::~WaitingAuthCallback() {
  if (m_answered) CloseHandle(m_answered);
}

void WaitingAuthCallback::Continue(const CefString& username, const CefString& password) {
  Answer(true, username.ToWString(), password.ToWString());
}

void WaitingAuthCallback::Cancel() {
  Answer(false, std::wstring(), std::wstring());
}

bool WaitingAuthCallback::Given(std::wstring* user, std::wstring* password) {
  std::lock_guard<std::mutex> guard(m_lock);
  *user = m_user;
  *password = m_password;
  return m_ok;
}

std::wstring WaitingAuthCallback::BasicAuthorization() {
  std::wstring user, password;
  if (!Given(&user, &password)) return std::wstring();
  // Basic carries "user:password" as UTF-8 in base64.
  return L"Basic " + text_util::FromUtf8(text_util::Base64(text_util::ToUtf8(user + L":" + password)));
}

void WaitingAuthCallback::Answer(bool ok, const std::wstring& user, const std::wstring& password) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // A later Continue or Cancel is ignored; the event is set only after the answer is stored.
    if (m_done) return;
    m_done = true;
    m_ok = ok;
    m_user = user;
    m_password = password;
  }
  SetEvent(m_answered);
}
