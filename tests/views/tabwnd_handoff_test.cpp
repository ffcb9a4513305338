#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/strconv.h"
#include "views/addresshandoff.h"

namespace {

// The arguments the system gives a program started with |parameters|.
std::vector<std::wstring> SplitAsTheSystemDoes(const std::wstring& parameters) {
  std::wstring line = L"\"C:\\Program Files\\ZRBrowser\\zrbrowser.exe\"" + parameters;
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(line.c_str(), &argc);
  std::vector<std::wstring> args;
  for (int i = 1; argv && i < argc; ++i) args.emplace_back(argv[i]);
  if (argv) ::LocalFree(argv);
  return args;
}

TEST(NewInstanceParameters, EveryAddressArrivesWholeAndNeverAsASwitch) {
  const std::vector<std::wstring> urls = {
      L"http://example.com/a b c",
      L"http://example.com/\"",
      L"http://example.com/\" -setasdefault \"",
      L"http://example.com/\\\" -setasdefault \\\"",
      L"http://example.com/dir\\",
      L"http://example.com/dir\\\\",
      L"C:\\pages\\\\\"x\"\\",
      L"",
      L"-setasdefault",
      L"http://例子.测试/路径?q=\"引号\"",
  };
  for (const std::wstring& url : urls) {
    SCOPED_TRACE(WideToUtf8(url));
    const std::vector<std::wstring> expected = !url.empty() && url[0] == L'-'
                                                   ? std::vector<std::wstring>{L"-url", url}
                                                   : std::vector<std::wstring>{url};
    EXPECT_EQ(expected, SplitAsTheSystemDoes(L" " + NewInstanceParameter(url)));
    EXPECT_EQ(expected, SplitAsTheSystemDoes(NewInstanceParameters({url})));
    EXPECT_EQ(std::vector<std::wstring>{url}, SplitAsTheSystemDoes(L" " + QuoteCommandLineArgument(url)));
  }
  // A list keeps its order, one argument per address.
  std::vector<std::wstring> list = {urls[0], urls[3], urls[6]};
  EXPECT_EQ(list, SplitAsTheSystemDoes(NewInstanceParameters(list)));
  EXPECT_EQ(L" \"http://a/\" \"http://b/\" ", NewInstanceParameters({L"http://a/", L"http://b/"}));
  EXPECT_EQ(L"\"http://a b/\"", NewInstanceParameter(L"http://a b/"));
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
  }
  void TearDown() override { ::DestroyWindow(window); }

  // The clipboard's text of |format| as bytes.
  std::string Read(UINT format) {
    std::string out;
    if (!::OpenClipboard(window)) return "<not opened>";
    HANDLE data = ::GetClipboardData(format);
    if (data) {
      const char* bytes = static_cast<const char*>(::GlobalLock(data));
      size_t size = ::GlobalSize(data);
      if (bytes) out.assign(bytes, size);
      ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return out;
  }

  std::wstring ReadWide() {
    std::string bytes = Read(CF_UNICODETEXT);
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
  }

  std::string ReadNarrow() {
    std::string bytes = Read(CF_TEXT);
    return bytes.substr(0, bytes.find('\0'));
  }

  HWND window = nullptr;
};

TEST_F(ClipboardTest, AnAddressIsCopiedAsUtf8TextAndAsUnicodeText) {
  const std::wstring text = L"http://例子.测试/路径?q=ü";
  ASSERT_TRUE(CopyTextToClipboard(window, text));
  EXPECT_EQ(WideToUtf8(text), ReadNarrow());
  EXPECT_EQ(text, ReadWide());
  ASSERT_TRUE(CopyTextToClipboard(window, L""));
  EXPECT_EQ("", ReadNarrow());
  EXPECT_EQ(L"", ReadWide());
}

TEST_F(ClipboardTest, AClipboardHeldElsewhereIsLeftAsItWas) {
  ASSERT_TRUE(CopyTextToClipboard(window, L"http://before.example.com/"));
  std::atomic<int> stage{0};
  std::thread holder([&] {
    HWND other =
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    bool opened = ::OpenClipboard(other) != FALSE;
    stage = opened ? 1 : -1;
    while (stage == 1) ::Sleep(5);
    if (opened) ::CloseClipboard();
    ::DestroyWindow(other);
  });
  while (stage == 0) ::Sleep(5);
  ASSERT_EQ(1, stage.load());
  EXPECT_FALSE(CopyTextToClipboard(window, L"http://after.example.com/"));
  stage = 2;
  holder.join();
  EXPECT_EQ("http://before.example.com/", ReadNarrow());
  EXPECT_EQ(L"http://before.example.com/", ReadWide());
}

}  // namespace
