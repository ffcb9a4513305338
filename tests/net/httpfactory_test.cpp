/*
 * Checks the factory. CreateInstance builds the three client kinds and refuses any other. The test
 * module exports it by name and as ordinal 1. Each kind's object can be used through its own
 * interface and reports its own empty-input errors.
 */
#include "net/httpfactory.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/net/http_test_support.h"

namespace {

TEST(CreateInstanceTest, CreatesTheThreeKindsAndNothingElse) {
  for (int kind : {HttpClientSocket, HttpClientWininet, HttpClientWinHttp}) {
    SCOPED_TRACE(KindName(kind));
    IHttpBase* client = reinterpret_cast<IHttpBase*>(static_cast<uintptr_t>(1));
    ASSERT_TRUE(CreateInstance(&client, kind));
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(HttpErrorNone, client->LastError());
    client->ReleaseInstance();
  }
  for (int kind : {3, -1, 100}) {
    SCOPED_TRACE(kind);
    // A non-null start value, so the check below shows that a refused kind writes null back rather
    // than leaving the pointer as it was.
    IHttpBase* client = reinterpret_cast<IHttpBase*>(static_cast<uintptr_t>(1));
    EXPECT_FALSE(CreateInstance(&client, kind));
    EXPECT_EQ(nullptr, client);
  }
  EXPECT_FALSE(CreateInstance(nullptr, HttpClientSocket));
}

TEST(CreateInstanceTest, IsExportedByNameAndOrdinalOne) {
  // GetModuleHandleW(nullptr) is the running test executable, so the export must come from it.
  HMODULE self = GetModuleHandleW(nullptr);
  FARPROC byName = GetProcAddress(self, "CreateInstance");
  ASSERT_NE(nullptr, byName);
  EXPECT_EQ(reinterpret_cast<void*>(&CreateInstance), reinterpret_cast<void*>(byName));
  EXPECT_EQ(reinterpret_cast<void*>(byName),
            reinterpret_cast<void*>(GetProcAddress(self, MAKEINTRESOURCEA(1))));
}

TEST(CreateInstanceTest, KindsAnswerThroughTheirOwnInterfaces) {
  ClientPtr socket = MakeClient(HttpClientSocket);
  ASSERT_TRUE(socket);
  EXPECT_STREQ(L"", static_cast<ISocketHttp*>(socket.get())->ResolvedIp());

  ClientPtr winhttp = MakeClient(HttpClientWinHttp);
  ASSERT_TRUE(winhttp);
  static_cast<IWinHttp*>(winhttp.get())->SetTimeouts(1000, 1000, 1000);

  ClientPtr wininet = MakeClient(HttpClientWininet);
  ASSERT_TRUE(wininet);
  IWininetHttp* inet = static_cast<IWininetHttp*>(wininet.get());
  // The casts pick the wide overload of SendRequest; a null address gives an empty reply and
  // HttpErrorEmptyRequestUrl.
  EXPECT_EQ("", inet->SendRequest(static_cast<const wchar_t*>(nullptr), HttpMethodGet, nullptr,
                                  static_cast<const wchar_t*>(nullptr)));
  EXPECT_EQ(HttpErrorEmptyRequestUrl, inet->LastError());
  void* buffer = nullptr;
  int length = 0;
  EXPECT_FALSE(inet->DownloadToBuffer(L"", &buffer, &length));
  EXPECT_EQ(HttpErrorEmptyUrl, inet->LastError());
}

}  // namespace
