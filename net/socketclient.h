#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "net/ihttp.h"
#include "net/ihttpbase.h"

// The HTTP client that speaks HTTP/1.1 itself over a TCP socket (kind 0 of
// CreateInstance). It downloads with GET, follows a few plain-HTTP
// redirects and reports the address it resolved. It cannot speak TLS: an
// "https://" address or redirect fails instead of going out in the clear.
class CHttpSocket final : public ISocketHttp, public IHttp {
 public:
  // A response head: status line and fields (names compared without regard
  // to ASCII case; a repeated name keeps its first value).
  class CHttpHeader {
   public:
    explicit CHttpHeader(const std::string& text);
    explicit CHttpHeader(const char* text);
    virtual ~CHttpHeader() = default;

    // Parses the head text (the bytes before the blank line). The status
    // line must be "HTTP/1.0" or "HTTP/1.1" followed by a three-digit code,
    // else the status stays 0 and the result is false. Field lines are
    // "name:value" with optional blanks around the value; lines without a
    // colon are skipped.
    bool Parse(const std::string& text);
    int StatusCode() const { return m_status; }
    const char* Version() const { return m_version; }
    const std::string& Reason() const { return m_reason; }
    std::string Value(const std::string& name) const;
    bool Has(const std::string& name) const { return m_fields.count(name) != 0; }

   private:
    struct NoCaseLess {
      bool operator()(const std::string& a, const std::string& b) const;
    };

    char m_version[9] = {};
    int m_status = 0;
    std::string m_reason;
    std::map<std::string, std::string, NoCaseLess> m_fields;
  };

  CHttpSocket();
  virtual ~CHttpSocket();
  CHttpSocket(const CHttpSocket&) = delete;
  CHttpSocket& operator=(const CHttpSocket&) = delete;

  void SetProgressCallback(IHttpProgress* callback, void* userValue) override;
  bool DownloadToFile(const wchar_t* url, const wchar_t* path) override;
  bool DownloadToBuffer(const wchar_t* url, void** buffer, int* length) override;
  void ReleaseInstance() override;
  int LastError() override;
  const wchar_t* ResolvedIp() override;

  // Redirects followed at most per download.
  static constexpr int kMaxRedirects = 5;

 private:
  struct Response;

  HttpInterfaceError Connect(const std::string& host, unsigned short port);
  // Sends the GET for |url| (following redirects) and reads the response
  // head, at most |headLimit| bytes. Body bytes that came with the head are
  // left in |response|. *connectFailed tells a failed connection apart.
  HttpInterfaceError OpenResponse(const wchar_t* url, size_t headLimit, bool pollStop, Response* response,
                                  bool* connectFailed);
  HttpInterfaceError ReceiveFile(Response& response, const wchar_t* path, double* total, double* received);
  HttpInterfaceError ReceiveBuffer(Response& response, std::string* body);
  bool SendAll(const std::string& bytes);
  int Receive(char* buffer, int size);
  void CloseSocket();

  uintptr_t m_socket;  // a SOCKET; INVALID_SOCKET when none is open
  std::wstring m_resolvedIp;
};
