/*
 * Checks SystemProxyBypasses against a table of bypass lists and hosts. The cases cover entries
 * separated by semicolons or spaces, leading and trailing * wildcards, names that match regardless
 * of case, and <local> matching only names without a dot. They also cover loopback, which goes
 * direct by default, can be removed by <-loopback>, and can be restored by a later entry.
 */
#include "net/systemproxy.h"

#include <gtest/gtest.h>

namespace {

struct BypassCase {
  const wchar_t* bypass;
  const wchar_t* host;
  bool bypassed;
};

const BypassCase kBypassCases[] = {
    {L"", L"example.com", false},
    {L"*.corp.example;intranet", L"wiki.corp.example", true},
    {L"*.corp.example;intranet", L"corp.example", false},
    {L"*.corp.example;intranet", L"INTRANET", true},
    {L"*.corp.example intranet", L"intranet", true},
    {L"10.*", L"10.1.2.3", true},
    {L"10.*", L"110.1.2.3", false},
    {L"<local>", L"printer", true},
    {L"<local>", L"printer.example", false},
    {L"<local>", L"[fe80::1]", false},
    // Loopback goes direct unless the list takes it back.
    {L"", L"localhost", true},
    {L"", L"127.0.0.1", true},
    {L"", L"[::1]", true},
    {L"<-loopback>", L"127.0.0.1", false},
    {L"<-loopback>;127.*", L"127.0.0.1", true},
};

TEST(SystemProxyTest, TheBypassListExemptsTheHostsItNames) {
  for (const BypassCase& c : kBypassCases) {
    SCOPED_TRACE(testing::Message() << "bypass \"" << c.bypass << "\", host " << c.host);
    EXPECT_EQ(SystemProxyBypasses(c.bypass, c.host), c.bypassed);
  }
}

}  // namespace
