// TLS over a fetch's own socket with the system's TLS (Schannel, through
// SSPI). Schannel encrypts, decrypts and runs the handshake over buffers;
// the socket carries the bytes, so every wait ends when the fetch is
// cancelled, and the body's framing is read above it as over plain http.
// The server's certificate is checked here, against the trusted roots and
// the host name, and again when a renegotiation brings another one.

#include <winsock2.h>

#include <windows.h>

#include <subauth.h>
#include <wincrypt.h>
// The newer credential structure (SCH_CREDENTIALS) and what it uses.
#define SCHANNEL_USE_BLACKLISTS
#include <schannel.h>
#define SECURITY_WIN32
#include <security.h>
#include <sspi.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "include/internal/cef_types.h"
#include "platform/cef/engine/http_fetch.h"
#include "platform/cef/engine/http_fetch_socket.h"

namespace {

const DWORD kRequirements = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                            ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;

// The certificate is checked here, with the fetch's own rules, and no
// client certificate is offered.
const DWORD kCredentialFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;

// Schannel is asked with the newer credential structure, which leaves the
// protocol versions to the system (TLS 1.3 where the system offers it), until
// the system refuses it; from then on the process asks with the older one
// (SCHANNEL_CRED), which systems before Windows 10 1809 take.
std::atomic<bool> g_newCredentialsRefused{false};
std::atomic<int> g_lastCredentials{HttpFetch::kNoTlsCredentials};
std::atomic<DWORD> g_newCredentialsVersion{SCH_CREDENTIALS_VERSION};

SECURITY_STATUS AcquireOutbound(void* settings, CredHandle* credentials) {
  TimeStamp expiry;
  return AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr,
                                   settings, nullptr, nullptr, credentials, &expiry);
}

// Credentials for a connection, in the newest structure the system takes.
bool AcquireCredentials(CredHandle* credentials) {
  bool triedNew = false;
  if (!g_newCredentialsRefused) {
    SCH_CREDENTIALS settings = {};
    settings.dwVersion = g_newCredentialsVersion;
    settings.dwFlags = kCredentialFlags;
    if (AcquireOutbound(&settings, credentials) == SEC_E_OK) {
      g_lastCredentials = HttpFetch::kSchCredentials;
      return true;
    }
    triedNew = true;
  }
  SCHANNEL_CRED settings = {};
  settings.dwVersion = SCHANNEL_CRED_VERSION;
  settings.dwFlags = kCredentialFlags;
  if (AcquireOutbound(&settings, credentials) != SEC_E_OK) return false;
  if (triedNew) g_newCredentialsRefused = true;
  g_lastCredentials = HttpFetch::kSchannelCred;
  return true;
}

// The certificate checks a user may pass (SSL_EXTRA_CERT_CHAIN_POLICY_PARA's
// fdwChecks, the SECURITY_FLAG_IGNORE_* values).
const DWORD kIgnoreUnknownCa = 0x00000100;
const DWORD kIgnoreWrongUsage = 0x00000200;
const DWORD kIgnoreCnInvalid = 0x00001000;
const DWORD kIgnoreDateInvalid = 0x00002000;

// The error of the weightiest certificate fault among `certStatus`.
int CertErrorFrom(int certStatus) {
  if (certStatus & CERT_STATUS_COMMON_NAME_INVALID) return ERR_CERT_COMMON_NAME_INVALID;
  if (certStatus & CERT_STATUS_DATE_INVALID) return ERR_CERT_DATE_INVALID;
  if (certStatus & CERT_STATUS_AUTHORITY_INVALID) return ERR_CERT_AUTHORITY_INVALID;
  if (certStatus & CERT_STATUS_REVOKED) return ERR_CERT_REVOKED;
  return ERR_CERT_INVALID;
}

// The faults of a chain's trust status, less those `ignored` passes.
int CertStatusFromTrust(DWORD trust, DWORD ignored) {
  int status = 0;
  if ((trust & CERT_TRUST_IS_NOT_TIME_VALID) && !(ignored & kIgnoreDateInvalid))
    status |= CERT_STATUS_DATE_INVALID;
  if ((trust & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN)) && !(ignored & kIgnoreUnknownCa))
    status |= CERT_STATUS_AUTHORITY_INVALID;
  if (trust & CERT_TRUST_IS_REVOKED) status |= CERT_STATUS_REVOKED;
  if ((trust & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) && !(ignored & kIgnoreWrongUsage))
    status |= CERT_STATUS_INVALID;
  const DWORD named = CERT_TRUST_IS_NOT_TIME_VALID | CERT_TRUST_IS_UNTRUSTED_ROOT |
                      CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_REVOKED |
                      CERT_TRUST_IS_NOT_VALID_FOR_USAGE | CERT_TRUST_IS_OFFLINE_REVOCATION |
                      CERT_TRUST_REVOCATION_STATUS_UNKNOWN;
  if (trust & ~named) status |= CERT_STATUS_INVALID;
  return status;
}

std::wstring ServerName(const std::wstring& host) {
  if (host.size() > 2 && host.front() == L'[' && host.back() == L']') return host.substr(1, host.size() - 2);
  return host;
}

}  // namespace

HttpFetch::TlsCredentials HttpFetch::LastTlsCredentialsForTesting() {
  return static_cast<TlsCredentials>(g_lastCredentials.load());
}

bool HttpFetch::NewTlsCredentialsRefusedForTesting() {
  return g_newCredentialsRefused;
}

void HttpFetch::TryNewTlsCredentialsForTesting(bool unknownVersion) {
  g_newCredentialsRefused = false;
  g_lastCredentials = kNoTlsCredentials;
  // One past the newest version: a number no system knows yet.
  g_newCredentialsVersion = unknownVersion ? SCH_CREDENTIALS_VERSION + 1 : SCH_CREDENTIALS_VERSION;
}

struct FetchSocket::Tls {
  Tls() {
    SecInvalidateHandle(&credentials);
    SecInvalidateHandle(&context);
  }
  ~Tls() {
    if (SecIsValidHandle(&context)) DeleteSecurityContext(&context);
    if (SecIsValidHandle(&credentials)) FreeCredentialsHandle(&credentials);
  }
  Tls(const Tls&) = delete;
  Tls& operator=(const Tls&) = delete;

  // Runs the handshake's steps over `incoming` until it is done. The first
  // step reads from the socket first when nothing is held, unless
  // `holdingFirst`: then it hands Schannel what is held, even nothing.
  int Negotiate(FetchSocket* socket, bool holdingFirst);

  CredHandle credentials;
  CtxtHandle context;
  DWORD requirements = kRequirements;
  std::wstring serverName;
  std::wstring host;
  bool ignoreCertificateErrors = false;
  std::string certificate;  // the encoded certificate last checked
  int certStatus = 0;       // the faults found in it
  SecPkgContext_StreamSizes sizes = {};
  std::string incoming;  // received, not yet decrypted
  bool closed = false;   // the server ended the TLS session
};

// Made and ended here, where the TLS state is known.
FetchSocket::FetchSocket(HANDLE wake) : m_wake(wake), m_event(WSACreateEvent()) {}

FetchSocket::~FetchSocket() {
  m_tls.reset();
  if (m_socket != INVALID_SOCKET) closesocket(m_socket);
  if (m_event != WSA_INVALID_EVENT) WSACloseEvent(m_event);
}

int FetchSocket::StartTls(const std::wstring& host, bool ignoreCertificateErrors, int* certStatus) {
  *certStatus = 0;
  m_tls.reset(new Tls());
  m_tls->host = host;
  m_tls->ignoreCertificateErrors = ignoreCertificateErrors;
  // Whatever came after a proxy's answer to CONNECT is the server's.
  m_tls->incoming = m_buffer.substr(m_at);
  m_buffer.clear();
  m_at = 0;
  if (int error = Handshake(host)) return error;
  int error = VerifyCertificate();
  *certStatus = m_tls->certStatus;
  return error;
}

int FetchSocket::CertStatus() const {
  return m_tls ? m_tls->certStatus : 0;
}

int FetchSocket::Handshake(const std::wstring& host) {
  Tls& t = *m_tls;
  t.serverName = ServerName(host);
  if (!AcquireCredentials(&t.credentials)) {
    SecInvalidateHandle(&t.credentials);
    return ERR_SSL_PROTOCOL_ERROR;
  }
  SecBuffer out = {0, SECBUFFER_TOKEN, nullptr};
  SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, &out};
  DWORD attributes = 0;
  SECURITY_STATUS status =
      InitializeSecurityContextW(&t.credentials, nullptr, &t.serverName[0], t.requirements, 0, 0, nullptr, 0,
                                 &t.context, &outDesc, &attributes, nullptr);
  if (status != SEC_I_CONTINUE_NEEDED) {
    SecInvalidateHandle(&t.context);
    if (out.pvBuffer) FreeContextBuffer(out.pvBuffer);
    return ERR_SSL_PROTOCOL_ERROR;
  }
  int error = out.cbBuffer ? SendRaw(static_cast<const char*>(out.pvBuffer), out.cbBuffer) : 0;
  if (out.pvBuffer) FreeContextBuffer(out.pvBuffer);
  if (error) return error;
  if ((error = t.Negotiate(this, false))) return error;
  return ReadStreamSizes();
}

int FetchSocket::ReadStreamSizes() {
  Tls& t = *m_tls;
  if (QueryContextAttributesW(&t.context, SECPKG_ATTR_STREAM_SIZES, &t.sizes) != SEC_E_OK ||
      t.sizes.cbMaximumMessage == 0)
    return ERR_SSL_PROTOCOL_ERROR;
  return 0;
}

int FetchSocket::Tls::Negotiate(FetchSocket* socket, bool holdingFirst) {
  bool read = !holdingFirst;
  for (;;) {
    if (incoming.empty() && read) {
      int error = socket->ReceiveRaw(&incoming);
      if (error) return error == ERR_CONNECTION_CLOSED ? ERR_SSL_PROTOCOL_ERROR : error;
    }
    read = true;
    SecBuffer in[2] = {{static_cast<unsigned long>(incoming.size()), SECBUFFER_TOKEN, &incoming[0]},
                       {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, in};
    SecBuffer out = {0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, &out};
    DWORD attributes = 0;
    SECURITY_STATUS status =
        InitializeSecurityContextW(&credentials, &context, &serverName[0], requirements, 0, 0, &inDesc, 0,
                                   nullptr, &outDesc, &attributes, nullptr);
    int error = 0;
    if (out.cbBuffer && out.pvBuffer && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED))
      error = socket->SendRaw(static_cast<const char*>(out.pvBuffer), out.cbBuffer);
    if (out.pvBuffer) FreeContextBuffer(out.pvBuffer);
    if (error) return error;
    if (status == SEC_E_INCOMPLETE_MESSAGE) {
      error = socket->ReceiveRaw(&incoming);
      if (error) return error == ERR_CONNECTION_CLOSED ? ERR_SSL_PROTOCOL_ERROR : error;
      continue;
    }
    if (status == SEC_I_INCOMPLETE_CREDENTIALS && !(requirements & ISC_REQ_USE_SUPPLIED_CREDS)) {
      // The server asks for a client certificate: the handshake goes on
      // without one, with the same input (a server that needs one refuses).
      requirements |= ISC_REQ_USE_SUPPLIED_CREDS;
      read = false;
      continue;
    }
    if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) return ERR_SSL_PROTOCOL_ERROR;
    // What the step did not take belongs to the next one (or to the data).
    if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0 && in[1].cbBuffer <= incoming.size())
      incoming.erase(0, incoming.size() - in[1].cbBuffer);
    else
      incoming.clear();
    if (status == SEC_E_OK) return 0;
  }
}

int FetchSocket::VerifyCertificate() {
  Tls& t = *m_tls;
  PCCERT_CONTEXT cert = nullptr;
  if (QueryContextAttributesW(&t.context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) != SEC_E_OK || !cert)
    return ERR_SSL_PROTOCOL_ERROR;
  t.certificate.assign(reinterpret_cast<const char*>(cert->pbCertEncoded), cert->cbCertEncoded);
  DWORD ignored = t.ignoreCertificateErrors
                      ? kIgnoreUnknownCa | kIgnoreWrongUsage | kIgnoreCnInvalid | kIgnoreDateInvalid
                      : 0;
  char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {serverAuth};
  CERT_CHAIN_PARA para = {};
  para.cbSize = sizeof(para);
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  int status = 0;
  // The chain is built from the trusted roots and what the server sent.
  if (!CertGetCertificateChain(nullptr, cert, nullptr, cert->hCertStore, &para, 0, nullptr, &chain)) {
    status = CERT_STATUS_INVALID;
  } else {
    status = CertStatusFromTrust(chain->TrustStatus.dwErrorStatus, ignored);
    // The host name, with the chain's own faults (judged above) set aside.
    CERT_CHAIN_CONTEXT named = *chain;
    named.TrustStatus.dwErrorStatus = 0;
    std::wstring serverName = ServerName(t.host);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof(ssl);
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.fdwChecks = ignored;
    ssl.pwszServerName = &serverName[0];
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof(policy);
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS verdict = {};
    verdict.cbSize = sizeof(verdict);
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, &named, &policy, &verdict)) {
      // The host name could not be checked: the certificate is not taken.
      status |= CERT_STATUS_INVALID;
    } else if (verdict.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH)) {
      if (!(ignored & kIgnoreCnInvalid)) status |= CERT_STATUS_COMMON_NAME_INVALID;
    } else if (verdict.dwError) {
      status |= CERT_STATUS_INVALID;
    }
    CertFreeCertificateChain(chain);
  }
  CertFreeCertificateContext(cert);
  t.certStatus = status;
  return status ? CertErrorFrom(status) : 0;
}

int FetchSocket::Renegotiate() {
  Tls& t = *m_tls;
  // What arrived with the request to renegotiate goes to Schannel before
  // anything more is read.
  if (int error = t.Negotiate(this, true)) return error;
  if (int error = ReadStreamSizes()) return error;
  PCCERT_CONTEXT cert = nullptr;
  if (QueryContextAttributesW(&t.context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) != SEC_E_OK || !cert)
    return ERR_SSL_PROTOCOL_ERROR;
  bool same = cert->cbCertEncoded == t.certificate.size() &&
              memcmp(cert->pbCertEncoded, t.certificate.data(), t.certificate.size()) == 0;
  CertFreeCertificateContext(cert);
  // Another certificate is checked as the first one was.
  return same ? 0 : VerifyCertificate();
}

int FetchSocket::SendTls(const std::string& data) {
  Tls& t = *m_tls;
  std::string record;
  for (size_t at = 0; at < data.size();) {
    size_t size = std::min<size_t>(data.size() - at, t.sizes.cbMaximumMessage);
    record.assign(t.sizes.cbHeader + size + t.sizes.cbTrailer, '\0');
    memcpy(&record[t.sizes.cbHeader], data.data() + at, size);
    SecBuffer parts[4] = {
        {t.sizes.cbHeader, SECBUFFER_STREAM_HEADER, &record[0]},
        {static_cast<unsigned long>(size), SECBUFFER_DATA, &record[t.sizes.cbHeader]},
        {t.sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, &record[t.sizes.cbHeader + size]},
        {0, SECBUFFER_EMPTY, nullptr},
    };
    SecBufferDesc desc = {SECBUFFER_VERSION, 4, parts};
    if (EncryptMessage(&t.context, 0, &desc, 0) != SEC_E_OK) return ERR_SSL_PROTOCOL_ERROR;
    if (int error = SendRaw(record.data(), parts[0].cbBuffer + parts[1].cbBuffer + parts[2].cbBuffer))
      return error;
    at += size;
  }
  return 0;
}

int FetchSocket::FillTls() {
  Tls& t = *m_tls;
  for (;;) {
    if (t.closed) return ERR_CONNECTION_CLOSED;
    if (!t.incoming.empty()) {
      SecBuffer parts[4] = {
          {static_cast<unsigned long>(t.incoming.size()), SECBUFFER_DATA, &t.incoming[0]},
          {0, SECBUFFER_EMPTY, nullptr},
          {0, SECBUFFER_EMPTY, nullptr},
          {0, SECBUFFER_EMPTY, nullptr},
      };
      SecBufferDesc desc = {SECBUFFER_VERSION, 4, parts};
      SECURITY_STATUS status = DecryptMessage(&t.context, &desc, 0, nullptr);
      if (status == SEC_E_OK || status == SEC_I_RENEGOTIATE || status == SEC_I_CONTEXT_EXPIRED) {
        // The data and what follows it both lie in `incoming`.
        std::string rest;
        for (const SecBuffer& part : parts) {
          if (part.BufferType == SECBUFFER_DATA && part.cbBuffer && part.pvBuffer)
            m_buffer.append(static_cast<const char*>(part.pvBuffer), part.cbBuffer);
          if (part.BufferType == SECBUFFER_EXTRA && part.cbBuffer && part.cbBuffer <= t.incoming.size())
            rest = t.incoming.substr(t.incoming.size() - part.cbBuffer);
        }
        t.incoming.swap(rest);
        // The server's close_notify: the session ends cleanly.
        if (status == SEC_I_CONTEXT_EXPIRED) t.closed = true;
        // The server starts a handshake message (as TLS 1.3 does to hand
        // over a session ticket): its steps run before more data.
        if (status == SEC_I_RENEGOTIATE) {
          if (int error = Renegotiate()) return error;
        }
        if (!m_buffer.empty()) return 0;
        continue;
      }
      if (status != SEC_E_INCOMPLETE_MESSAGE) return ERR_SSL_PROTOCOL_ERROR;
    }
    int error = ReceiveRaw(&t.incoming);
    // A connection that ends inside a record did not end cleanly.
    if (error == ERR_CONNECTION_CLOSED && !t.incoming.empty()) return ERR_CONNECTION_RESET;
    if (error) return error;
  }
}
