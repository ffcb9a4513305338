#include "net/icmppinger.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ChecksumCase {
  std::vector<unsigned char> bytes;
  unsigned char expected[2];  // the checksum field as it lies in the packet
};

TEST(IcmpChecksumTest, MatchesRfc1071Sums) {
  const ChecksumCase cases[] = {
      // The worked example of RFC 1071: sum 0xDDF2, checksum 0x220D in network order.
      {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, {0x22, 0x0D}},
      {{}, {0xFF, 0xFF}},
      // An odd last byte is padded with a zero byte after it.
      {{0x01}, {0xFE, 0xFF}},
      {{0x00, 0x01, 0x02}, {0xFD, 0xFE}},
      // The end-around carry folds back in.
      {{0xFF, 0xFF, 0x00, 0x01}, {0xFF, 0xFE}},
  };
  for (const ChecksumCase& c : cases) {
    uint16_t sum = IcmpPinger::Checksum(c.bytes.data(), static_cast<int>(c.bytes.size()));
    unsigned char field[2];
    memcpy(field, &sum, 2);
    EXPECT_EQ(c.expected[0], field[0]) << "case of " << c.bytes.size() << " bytes";
    EXPECT_EQ(c.expected[1], field[1]) << "case of " << c.bytes.size() << " bytes";
  }
}

TEST(IcmpChecksumTest, RequestPacketVerifiesToZero) {
  unsigned char packet[IcmpPinger::kPacketSize];
  IcmpPinger::BuildRequest(packet, 0x1234, 7, 0xA1B2C3D4u);
  EXPECT_EQ(8, packet[0]);
  EXPECT_EQ(0, packet[1]);
  // A packet that carries its checksum sums to zero.
  EXPECT_EQ(0, IcmpPinger::Checksum(packet, sizeof(packet)));
  for (int i = 12; i < IcmpPinger::kPacketSize; ++i) EXPECT_EQ(0, packet[i]);
  uint16_t sequence;
  memcpy(&sequence, packet + 6, 2);
  EXPECT_EQ(7, sequence);
}

// An IPv4 datagram as a raw socket hands it over: header, then the ICMP
// message with the 32 zero payload bytes.
std::vector<unsigned char> Datagram(unsigned char type, uint16_t id, uint16_t sequence, uint32_t timestamp,
                                    unsigned char ttl, int headerWords = 5) {
  std::vector<unsigned char> bytes(headerWords * 4 + IcmpPinger::kPacketSize, 0);
  bytes[0] = static_cast<unsigned char>(0x40 | headerWords);
  bytes[8] = ttl;
  bytes[9] = 1;  // ICMP
  unsigned char* icmp = bytes.data() + headerWords * 4;
  IcmpPinger::BuildRequest(icmp, id, sequence, timestamp);
  icmp[0] = type;
  return bytes;
}

TEST(IcmpReplyTest, MatchesOnlyOurOwnCurrentReply) {
  const uint16_t id = 0x4321, sequence = 9;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool ours;
  } cases[] = {
      {"our reply", Datagram(0, id, sequence, 1000, 52), true},
      {"our reply after IP options", Datagram(0, id, sequence, 1000, 52, 6), true},
      {"our own request looped back", Datagram(8, id, sequence, 1000, 64), false},
      {"another process's reply", Datagram(0, id + 1, sequence, 1000, 52), false},
      {"a stale reply", Datagram(0, id, sequence - 1, 1000, 52), false},
      {"a destination-unreachable message", Datagram(3, id, sequence, 1000, 52), false},
  };
  for (Case& c : cases) {
    PingResult result = {};
    bool matched =
        IcmpPinger::MatchReply(c.bytes.data(), static_cast<int>(c.bytes.size()), id, sequence, 1007, &result);
    EXPECT_EQ(c.ours, matched) << c.what;
    if (matched) {
      EXPECT_EQ(sequence, result.sequence) << c.what;
      EXPECT_EQ(7, result.roundTrip) << c.what;
      EXPECT_EQ(32, result.bytes) << c.what;
      EXPECT_EQ(52, result.ttl) << c.what;
    }
  }
}

TEST(IcmpReplyTest, ShortOrMalformedDatagramsAreRejected) {
  std::vector<unsigned char> reply = Datagram(0, 1, 1, 0, 64);
  // Cut inside the ICMP header, inside the IP header, and a header length
  // that claims less than the minimum or more than was received.
  EXPECT_FALSE(IcmpPinger::MatchReply(reply.data(), 20 + 11, 1, 1, 0, nullptr));
  EXPECT_FALSE(IcmpPinger::MatchReply(reply.data(), 19, 1, 1, 0, nullptr));
  EXPECT_FALSE(IcmpPinger::MatchReply(nullptr, 0, 1, 1, 0, nullptr));
  reply[0] = 0x44;
  EXPECT_FALSE(IcmpPinger::MatchReply(reply.data(), static_cast<int>(reply.size()), 1, 1, 0, nullptr));
  reply[0] = 0x4F;
  EXPECT_FALSE(IcmpPinger::MatchReply(reply.data(), 60, 1, 1, 0, nullptr));
}

// Both ways of sending an echo: the raw socket, and the system's ICMP API
// that a process without the rights for a raw socket falls back on.
class IcmpEchoTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { IcmpPinger::UseSystemEchoForTesting(GetParam()); }
  void TearDown() override {
    IcmpPinger::UseSystemEchoForTesting(false);
    IcmpPinger::DropRepliesForTesting(false);
  }
};

TEST_P(IcmpEchoTest, LoopbackAnswersWithItsTtl) {
  IcmpPinger pinger;
  ASSERT_TRUE(pinger.IsReady());
  EXPECT_EQ(GetParam(), pinger.UsesSystemEcho());
  PingResult first = {};
  ASSERT_EQ(1, pinger.Ping("127.0.0.1", &first, 2000));
  // Linux answers loopback echoes with a time-to-live of 64.
  EXPECT_EQ(64, first.ttl);
  EXPECT_EQ(32, first.bytes);
  EXPECT_GE(first.roundTrip, 0);
  PingResult second = {};
  ASSERT_EQ(1, pinger.Ping("127.0.0.1", &second, 2000));
  EXPECT_EQ(static_cast<uint16_t>(first.sequence + 1), second.sequence);
  // Any address of the loopback network answers.
  EXPECT_EQ(1, pinger.Ping("127.0.0.2", &second, 2000));
  EXPECT_EQ(64, second.ttl);
}

TEST_P(IcmpEchoTest, NullArgumentsAndNoResult) {
  IcmpPinger pinger;
  ASSERT_TRUE(pinger.IsReady());
  PingResult result = {};
  EXPECT_EQ(0, pinger.Ping(nullptr, &result, 100));
  // Without a result the echo counts once it is sent.
  EXPECT_EQ(1, pinger.Ping("127.0.0.1", nullptr, 100));
}

TEST_P(IcmpEchoTest, UnansweredEchoGivesNothing) {
  IcmpPinger::DropRepliesForTesting(true);
  IcmpPinger pinger;
  ASSERT_TRUE(pinger.IsReady());
  PingResult result = {};
  EXPECT_EQ(0, pinger.Ping("127.0.0.1", &result, 300));
  EXPECT_EQ(0, result.ttl);
  IcmpPinger::DropRepliesForTesting(false);
  EXPECT_EQ(1, pinger.Ping("127.0.0.1", &result, 2000));
  EXPECT_EQ(64, result.ttl);
}

INSTANTIATE_TEST_SUITE_P(BothWays, IcmpEchoTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "SystemEcho" : "RawSocket");
                         });

}  // namespace
