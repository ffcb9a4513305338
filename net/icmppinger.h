#pragma once

#include <winsock2.h>

#include <cstdint>

// What one answered echo tells: four 32-bit numbers, in this order.
struct PingResult {
  int32_t sequence;   // sequence number of the echo
  int32_t roundTrip;  // milliseconds between sending and the reply
  int32_t bytes;      // payload bytes in the reply
  int32_t ttl;        // time-to-live byte of the reply's IP header
};

// ICMP echo. The echo goes over a raw socket of the object's own; where the
// process may not open one (an ordinary Windows user may not), it goes
// through the system's ICMP API instead, which reports the reply's
// time-to-live, size and round trip the same way. One object serves one
// thread (the mirror measurement pass, a node measurement).
class IcmpPinger {
 public:
  // An echo request is a fixed 44 bytes: 12 bytes of header and timestamp,
  // then 32 zero bytes of payload.
  static constexpr int kPacketSize = 44;
  static constexpr int kReplyBufferSize = 256;

  IcmpPinger();
  ~IcmpPinger();
  IcmpPinger(const IcmpPinger&) = delete;
  IcmpPinger& operator=(const IcmpPinger&) = delete;

  // 1 when a matching reply came within |timeoutMs| (|result| filled), 0
  // otherwise. A null |ip| gives 0; a null |result| returns 1 as soon as the
  // echo is sent.
  int Ping(const char* ip, PingResult* result, unsigned timeoutMs);
  // The same on a binary IPv4 address in network byte order.
  int PingAddress(unsigned long address, PingResult* result, unsigned timeoutMs);

  bool IsReady() const { return m_ready; }
  // Whether the echoes go through the system's ICMP API.
  bool UsesSystemEcho() const { return m_ready && m_icmp != nullptr; }

  // Pingers made while this is on take the system's ICMP API as if no raw
  // socket could be opened.
  static void UseSystemEchoForTesting(bool on);
  // While this is on, every reply is taken for someone else's: each echo
  // ends without an answer when its time is up.
  static void DropRepliesForTesting(bool on);

  // The Internet checksum (RFC 1071) of |length| bytes, as the 16-bit value
  // to store in memory order into the checksum field.
  static uint16_t Checksum(const void* data, int length);
  // A millisecond clock: local wall time at the first call, advanced by the
  // tick count afterwards. Cut to 32 bits.
  static uint32_t NowMs();

  // Fills |packet| (kPacketSize bytes) with an echo request.
  static void BuildRequest(unsigned char* packet, uint16_t id, uint16_t sequence, uint32_t timestamp);
  // True when |data| (an IPv4 datagram as a raw socket hands it over) is the
  // echo reply to our request |id|/|sequence|; then |result| is filled with
  // |receivedMs| as the arrival time. Our own request looped back, replies to
  // other processes and stale replies are not ours.
  static bool MatchReply(const unsigned char* data, int length, uint16_t id, uint16_t sequence,
                         uint32_t receivedMs, PingResult* result);

 private:
  int SystemEcho(unsigned long address, PingResult* result, unsigned timeoutMs);

  bool m_started = false;  // WSAStartup succeeded
  SOCKET m_socket = INVALID_SOCKET;
  WSAEVENT m_event = WSA_INVALID_EVENT;
  DWORD m_id = 0;
  unsigned char* m_packet = nullptr;
  void* m_icmp = nullptr;  // the system's ICMP handle when there is no raw socket
  bool m_ready = false;
};
