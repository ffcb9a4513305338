#pragma once

// The connection of a fetch over a socket of its own: plain, or with the
// system's TLS (Schannel) over it. Every wait also ends when the fetch is
// cancelled.

#include <winsock2.h>

#include <memory>
#include <string>

class FetchSocket {
 public:
  explicit FetchSocket(HANDLE wake);
  ~FetchSocket();
  FetchSocket(const FetchSocket&) = delete;
  FetchSocket& operator=(const FetchSocket&) = delete;

  // A cef_errorcode_t; 0 once connected.
  int Open(const std::wstring& host, int port, bool proxy);
  // Makes the connection a TLS one with the server `host` and checks the
  // server's certificate for it: 0, or the error (a certificate error with
  // its cef_cert_status_t flags in `*certStatus`). Certificate errors of the
  // kinds a user may choose to pass are not raised when `ignoreCertificateErrors`.
  int StartTls(const std::wstring& host, bool ignoreCertificateErrors, int* certStatus);
  // The cef_cert_status_t flags of the last certificate check that found
  // faults (a renegotiation checks the certificate it brings); 0 otherwise.
  int CertStatus() const;

  int Send(const std::string& data);
  // A line without its CRLF: 0, or the error (ERR_CONNECTION_CLOSED at
  // the connection's end) that came first.
  int Line(std::string* line, size_t limit);
  // Up to `most` received bytes: 0, or ERR_CONNECTION_CLOSED at the
  // connection's clean end, or the error that ended it.
  int Take(size_t most, const char** data, size_t* size);

 private:
  struct Tls;

  // Makes sure the buffer holds something (see Take).
  int Fill();
  // Sends or receives bytes as they go over the wire.
  int SendRaw(const char* data, size_t size);
  // Appends what arrives next to `*into`.
  int ReceiveRaw(std::string* into);
  // 0 when the socket has news; ERR_ABORTED when cancelled; ERR_TIMED_OUT.
  int Wait(DWORD limit);
  // The TLS steps (http_fetch_tls.cpp).
  int Handshake(const std::wstring& host);
  int ReadStreamSizes();
  // Checks the server's certificate of now: 0, or the certificate error.
  int VerifyCertificate();
  // The server's request to renegotiate, with the certificate checked again
  // when it changed.
  int Renegotiate();
  int SendTls(const std::string& data);
  int FillTls();

  HANDLE m_wake;
  WSAEVENT m_event;
  SOCKET m_socket = INVALID_SOCKET;
  std::string m_buffer;  // received and not yet taken, from m_at on
  size_t m_at = 0;
  std::unique_ptr<Tls> m_tls;
};
