#include "net/icmppinger.h"

#include <ws2tcpip.h>
// After the Winsock headers.
#include <iphlpapi.h>
// After iphlpapi.h.
#include <icmpapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by every pinger of the process: each echo takes the next number, so
// a late reply to an earlier echo never passes for the current one.
std::atomic<uint16_t> g_sequence{0};

std::atomic<bool> g_systemEchoOnly{false};
std::atomic<bool> g_dropReplies{false};

constexpr unsigned char kEchoRequest = 8;
constexpr unsigned char kEchoReply = 0;
constexpr DWORD kWaitSliceMs = 100;

uint16_t ReadU16(const unsigned char* p) {
  uint16_t value;
  memcpy(&value, p, sizeof(value));
  return value;
}

uint32_t ReadU32(const unsigned char* p) {
  uint32_t value;
  memcpy(&value, p, sizeof(value));
  return value;
}

}  // namespace

IcmpPinger::IcmpPinger() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
    printf("WSAStartup() failed: %lu\n", GetLastError());
    return;
  }
  m_started = true;
  m_id = GetCurrentProcessId();
  if (!g_systemEchoOnly.load()) {
    m_event = WSACreateEvent();
    m_socket = WSASocketW(AF_INET, SOCK_RAW, IPPROTO_ICMP, nullptr, 0, 0);
    if (m_socket == INVALID_SOCKET) printf("WSASocket() failed:%d\n", WSAGetLastError());
  }
  if (m_socket != INVALID_SOCKET) {
    if (m_event == WSA_INVALID_EVENT || WSAEventSelect(m_socket, m_event, FD_READ) == SOCKET_ERROR) return;
    m_packet = static_cast<unsigned char*>(malloc(kPacketSize));
    m_ready = m_packet != nullptr;
    return;
  }
  // Raw sockets need rights an ordinary user lacks; the system sends the
  // echo for anyone.
  HANDLE icmp = IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) return;
  m_icmp = icmp;
  m_ready = true;
}

IcmpPinger::~IcmpPinger() {
  if (m_socket != INVALID_SOCKET) closesocket(m_socket);
  if (m_event != WSA_INVALID_EVENT) WSACloseEvent(m_event);
  if (m_icmp) IcmpCloseHandle(m_icmp);
  if (m_started) WSACleanup();
  free(m_packet);
}

void IcmpPinger::UseSystemEchoForTesting(bool on) {
  g_systemEchoOnly = on;
}

void IcmpPinger::DropRepliesForTesting(bool on) {
  g_dropReplies = on;
}

uint16_t IcmpPinger::Checksum(const void* data, int length) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  uint32_t sum = 0;
  int i = 0;
  for (; i + 1 < length; i += 2) sum += ReadU16(bytes + i);
  // An odd last byte is the first byte of a final word padded with zero; in
  // memory order on this processor that is the word's low byte.
  if (i < length) sum += bytes[i];
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

uint32_t IcmpPinger::NowMs() {
  struct Origin {
    uint64_t wallMs;
    DWORD tick;
  };
  static const Origin origin = [] {
    SYSTEMTIME local;
    GetLocalTime(&local);
    FILETIME file;
    SystemTimeToFileTime(&local, &file);
    ULARGE_INTEGER value;
    value.LowPart = file.dwLowDateTime;
    value.HighPart = file.dwHighDateTime;
    return Origin{value.QuadPart / 10000, GetTickCount()};
  }();
  return static_cast<uint32_t>(origin.wallMs + static_cast<DWORD>(GetTickCount() - origin.tick));
}

void IcmpPinger::BuildRequest(unsigned char* packet, uint16_t id, uint16_t sequence, uint32_t timestamp) {
  memset(packet, 0, kPacketSize);
  packet[0] = kEchoRequest;
  packet[1] = 0;
  memcpy(packet + 4, &id, sizeof(id));
  memcpy(packet + 6, &sequence, sizeof(sequence));
  memcpy(packet + 8, &timestamp, sizeof(timestamp));
  uint16_t sum = Checksum(packet, kPacketSize);
  memcpy(packet + 2, &sum, sizeof(sum));
}

bool IcmpPinger::MatchReply(const unsigned char* data, int length, uint16_t id, uint16_t sequence,
                            uint32_t receivedMs, PingResult* result) {
  if (data == nullptr || length < 20) return false;
  int headerLength = (data[0] & 0x0F) * 4;
  // The reply must hold a whole IP header and the 12 bytes we read back.
  if (headerLength < 20 || length < headerLength + 12) return false;
  const unsigned char* icmp = data + headerLength;
  if (icmp[0] != kEchoReply) return false;
  if (ReadU16(icmp + 4) != id || ReadU16(icmp + 6) != sequence) return false;
  if (result != nullptr) {
    result->sequence = sequence;
    result->roundTrip = static_cast<int32_t>(receivedMs - ReadU32(icmp + 8));
    result->bytes = length - headerLength - 12;
    result->ttl = data[8];
  }
  return true;
}

int IcmpPinger::Ping(const char* ip, PingResult* result, unsigned timeoutMs) {
  if (ip == nullptr) return 0;
  return PingAddress(inet_addr(ip), result, timeoutMs);
}

int IcmpPinger::PingAddress(unsigned long address, PingResult* result, unsigned timeoutMs) {
  if (!m_ready) return 0;
  if (m_icmp) return SystemEcho(address, result, timeoutMs);
  const uint32_t sent = NowMs();
  const uint16_t sequence = static_cast<uint16_t>(++g_sequence);
  const uint16_t id = static_cast<uint16_t>(m_id & 0xFFFF);
  BuildRequest(m_packet, id, sequence, sent);

  sockaddr_in target = {};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = address;
  if (sendto(m_socket, reinterpret_cast<const char*>(m_packet), kPacketSize, 0,
             reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == SOCKET_ERROR) {
    return 0;
  }
  if (result == nullptr) return 1;

  unsigned char reply[kReplyBufferSize];
  for (;;) {
    DWORD waited = WSAWaitForMultipleEvents(1, &m_event, FALSE, kWaitSliceMs, FALSE);
    if (waited != WSA_WAIT_TIMEOUT) {
      WSANETWORKEVENTS events = {};
      if (WSAEnumNetworkEvents(m_socket, m_event, &events) == 0 && (events.lNetworkEvents & FD_READ)) {
        // On loopback our own request comes back to a raw socket too; read
        // everything queued so the reply behind it is not left waiting.
        for (;;) {
          sockaddr_in from = {};
          int fromLength = sizeof(from);
          int got = recvfrom(m_socket, reinterpret_cast<char*>(reply), sizeof(reply), 0,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
          if (got == SOCKET_ERROR) break;
          if (!g_dropReplies.load() && MatchReply(reply, got, id, sequence, NowMs(), result)) return 1;
        }
      }
    }
    if (NowMs() - sent >= timeoutMs) return 0;
  }
}

int IcmpPinger::SystemEcho(unsigned long address, PingResult* result, unsigned timeoutMs) {
  const uint16_t sequence = static_cast<uint16_t>(++g_sequence);
  // The same 32 zero bytes of payload as the raw echo.
  unsigned char payload[kPacketSize - 12] = {};
  // Room for the reply record, the echoed payload and an ICMP error message.
  unsigned char reply[sizeof(ICMP_ECHO_REPLY) + sizeof(payload) + 8 + kReplyBufferSize];
  DWORD count = IcmpSendEcho(m_icmp, static_cast<IPAddr>(address), payload, sizeof(payload), nullptr, reply,
                             sizeof(reply), timeoutMs);
  if (result == nullptr) return count > 0 || GetLastError() == IP_REQ_TIMED_OUT ? 1 : 0;
  if (count == 0 || g_dropReplies.load()) return 0;
  ICMP_ECHO_REPLY echo;
  memcpy(&echo, reply, sizeof(echo));
  if (echo.Status != IP_SUCCESS) return 0;
  result->sequence = sequence;
  result->roundTrip = static_cast<int32_t>(echo.RoundTripTime);
  result->bytes = echo.DataSize;
  result->ttl = echo.Options.Ttl;
  return 1;
}
