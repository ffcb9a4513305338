/*
 * Copies an address to the clipboard from a hidden popup window and reads it back in both the
 * UTF-8 byte format and the UTF-16 format. A second thread shows that when the clipboard is held
 * open elsewhere the copy fails and the earlier text stays.
 */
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
    // If the clipboard cannot be opened, a marker comes back that no expected text equals, so the
    // comparison fails visibly.
    if (!::OpenClipboard(window)) return "<not opened>";
    HANDLE data = ::GetClipboardData(format);
    if (data) {
      const char* bytes = static_cast<const char*>(::GlobalLock(data));
      // GlobalSize can exceed the text, so the bytes may include the terminator and padding; the
      // readers below cut at the first null.
      size_t size = ::GlobalSize(data);
      if (bytes) out.assign(bytes, size);
      ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return out;
  }

  std::wstring ReadWide() {
    std::string bytes = Read(CF_UNICODETEXT);
    // Reads the bytes as UTF-16 code units, dropping an odd trailing byte, then keeps only what
    // comes before the first null.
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
  // CF_TEXT must hold the UTF-8 bytes. The empty copy that follows checks that the old address is
  // replaced, not kept.
  EXPECT_EQ(WideToUtf8(text), ReadNarrow());
  EXPECT_EQ(text, ReadWide());
  ASSERT_TRUE(CopyTextToClipboard(window, L""));
  EXPECT_EQ("", ReadNarrow());
  EXPECT_EQ(L"", ReadWide());
}

TEST_F(ClipboardTest, AClipboardHeldElsewhereIsLeftAsItWas) {
  ASSERT_TRUE(CopyTextToClipboard(window, L"http://before.example.com/"));
  std::atomic<int> stage{0};
  // The holder opens the clipboard with a window of its own and keeps it open until stage becomes
  // 2. Stage -1 reports that its open failed, which stops the test at the assertion below.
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
