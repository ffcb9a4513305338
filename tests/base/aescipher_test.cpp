/*
 * Pins down AesCipher's observable behaviour. The tests cover fixed known cipher texts, and the
 * key and IV that Config supplies when none are given. They also check that output is
 * deterministic, one-line Base64 whose length follows from 1 to 16 bytes of padding, and that
 * decrypted text is cut at its first zero byte. Malformed, foreign or wrongly keyed input must
 * give -1 with the output untouched, and the strict Base64 helpers that the cipher's text form
 * rests on are covered too.
 */
#include "base/aescipher.h"

#include <gtest/gtest.h>

#include <string>

#include "base/config.h"
#include "base/strconv.h"

namespace {

// The known answers below were made with the openssl command line, e.g.
//   printf '%s' TEXT | openssl enc -aes-128-cbc -K <key hex> -iv <iv hex> -base64 -A
// (-nopad for the hand-padded blocks of the bad-padding cases).
const char kShippedKey[] = "plumtree_harbor1";
const char kShippedIv[] = "lantern_mosaic42";
// Sixteen characters each, the only key and IV length the cipher accepts, as
// KeyAndIvMustBeSixteenBytes checks.
const char kTestKey[] = "0123456789ABCDEF";
const char kTestIv[] = "fedcba9876543210";

TEST(AesCipherTest, KnownAnswersOfTheShippedKey) {
  AesCipher cipher(kShippedKey, kShippedIv);
  struct Case {
    std::string plain, cipher;
  } cases[] = {
      {"", "AcvPeTQdVKqXE5qRXR8rgg=="},  // One block of padding only.
      {"a", "rAM9z92T3kVaz0x+3V7jKw=="},
      {"http://www.example.com", "vxueXHNoQdtf7nMOjhTVP3GbCGxn348McEcODpJ6Qcs="},
      {"0123456789abcdef", "+1WoLATcVKCo7+0/rf5mFXsZabgJw7TZr+TDu+Ol25U="},  // A whole block of padding.
      {WideToUtf8(L"维洛浏览器"), "SeI9fQaJzkwAT71wrQmMXg=="},
  };
  for (const Case& c : cases) {
    // The preset value shows that Encrypt replaces the output rather than appending to it.
    std::string out = "unchanged?";
    EXPECT_EQ(0, cipher.Encrypt(&out, c.plain)) << c.plain;
    EXPECT_EQ(c.cipher, out) << c.plain;
    out.clear();
    // Each known cipher text must also decrypt back to its exact plain text, multi-byte UTF-8
    // included.
    EXPECT_EQ(0, cipher.Decrypt(&out, c.cipher)) << c.cipher;
    EXPECT_EQ(c.plain, out) << c.cipher;
  }
  std::wstring wide;
  const std::wstring chinese = L"维洛浏览器 — 镜像 http://例子.测试/路径?查询=值";
  const std::wstring chineseCipher =
      L"6Y0fUfF0nwJMDeSACtvdd95asMY35RwERVTzY4T3gGTPzKG6veyGyGKL5x6O0uLhCcLmtJ7O2aGTnho4VggdBHC9D/"
      L"k2mGlQMfbHvoOEHzg=";
  // The wide variants round-trip text that mixes CJK, punctuation and an internationalised host
  // name.
  EXPECT_EQ(0, cipher.EncryptW(&wide, chinese));
  EXPECT_EQ(chineseCipher, wide);
  EXPECT_EQ(0, cipher.DecryptW(&wide, chineseCipher));
  EXPECT_EQ(chinese, wide);
}

TEST(AesCipherTest, DefaultCipherTakesKeyAndIvFromSettings) {
  // Config is one process-wide instance, so these settings stay for every later test in the
  // process.
  Config::Instance()->Set(L"cipher/key", Utf8ToWide(kTestKey));
  Config::Instance()->Set(L"cipher/iv", Utf8ToWide(kTestIv));
  std::string out;
  EXPECT_EQ(0, AesCipher().Encrypt(&out, "http://mirror.example.org:8080/"));
  EXPECT_EQ("fdZTTOJ2yi+nIBGtHLmY79HFGoL5vbsDwbAaeO+KWek=", out);

  // Unset settings leave the cipher unusable rather than keyed by anything.
  Config::Instance()->Set(L"cipher/key", L"");
  out = "kept";
  // With an empty key the cipher refuses to work: -1, and the output keeps its old value.
  EXPECT_EQ(-1, AesCipher().Encrypt(&out, "x"));
  EXPECT_EQ("kept", out);
}

TEST(AesCipherTest, RoundTripsAreStableAndOneLine) {
  AesCipher cipher(kTestKey, kTestIv);
  std::wstring longText;
  for (int i = 0; i < 40; ++i) longText += L"镜像地址 mirror-" + std::to_wstring(i) + L".example.cn/";
  const std::wstring texts[] = {L"", L"x", L"维", L"𠀀 (outside the BMP)", L"0123456789abcde", longText};
  for (const std::wstring& text : texts) {
    std::wstring first, second, back;
    ASSERT_EQ(0, cipher.EncryptW(&first, text));
    ASSERT_EQ(0, cipher.EncryptW(&second, text));
    EXPECT_EQ(first, second);  // Lookups rely on equal texts giving equal cipher texts.
    // No line breaks may appear, so the cipher text fits in a single setting or lookup key.
    EXPECT_EQ(std::wstring::npos, first.find_first_of(L"\r\n"));
    // For example, the 15-byte "0123456789abcde" pads to 16 bytes, and so do "" and "x", giving
    // (16+2)/3*4 = 24 Base64 characters; 16 bytes of input would pad to 32.
    size_t padded = (WideToUtf8(text).size() / 16 + 1) * 16;  // 1 to 16 bytes of padding.
    EXPECT_EQ((padded + 2) / 3 * 4, first.size());
    ASSERT_EQ(0, cipher.DecryptW(&back, first));
    EXPECT_EQ(text, back);
  }
  // The long text makes sure the check above covered output far past any usual Base64 line width.
  EXPECT_GT(WideToUtf8(longText).size(), 500u);
}

TEST(AesCipherTest, PlainTextEndsAtItsFirstZeroByte) {
  // "abc\0def" under the shipped key.
  std::string out;
  EXPECT_EQ(0, AesCipher(kShippedKey, kShippedIv).Decrypt(&out, "P4iNC6OOpVfRD3L2e7MVqg=="));
  // Decryption stops at the first zero byte of the plain text.
  EXPECT_EQ("abc", out);
}

TEST(AesCipherTest, BadInputFailsAndLeavesTheOutputAlone) {
  AesCipher cipher(kShippedKey, kShippedIv);
  const std::string bad[] = {
      "",                                                // Empty.
      "not base64!",                                     // Outside the alphabet.
      "vxueXHNoQdtf7nMOjhTVP3GbCGxn\n348McEcODpJ6Qcs=",  // Line break.
      "vxueXHNoQdtf7nMOjhTVP3GbCGxn348McEcODpJ6Qcs",     // Not a multiple of four.
      "vxueXHNoQdtf7nMO=hTVP3GbCGxn348McEcODpJ6Qcs=",    // Padding inside.
      "rAM9z92T3kVaz0x+3V7jK===",
      "AAAAAAAAAAAAAAAAAAAA",                          // 15 bytes: not whole blocks.
      "AAAAAAAAAAAAAAAAAAAAAAAAAA==",                  // 19 bytes.
      "+1WoLATcVKCo7+0/rf5mFQ==",                      // "0123456789abcdef" unpadded.
      "YcddtALTLazv/RMltusTkw==",                      // Last byte 0.
      "XfbtZ+321TRDyBm1lmmdvw==",                      // Ends 03 07 03: only the last two agree.
      "+1WoLATcVKCo7+0/rf5mFb7lpDUNPczabsb9a9Xzg2s=",  // A block of value 17.
      "维洛浏览器",
  };
  for (const std::string& text : bad) {
    std::string out = "kept";
    // Every one of these inputs, whether bad Base64, not whole blocks or bad padding, gives -1 and
    // leaves the preset output alone.
    EXPECT_EQ(-1, cipher.Decrypt(&out, text)) << text;
    EXPECT_EQ("kept", out) << text;
  }
  std::wstring wide = L"kept";
  // Characters outside the Base64 alphabet fail the wide path in the same way.
  EXPECT_EQ(-1, cipher.DecryptW(&wide, L"维洛浏览器"));
  EXPECT_EQ(L"kept", wide);

  // A cipher text made with another key is refused, not decrypted to garbage.
  std::string out = "kept";
  EXPECT_EQ(-1, AesCipher(kTestKey, kTestIv).Decrypt(&out, "vxueXHNoQdtf7nMOjhTVP3GbCGxn348McEcODpJ6Qcs="));
  EXPECT_EQ("kept", out);
}

TEST(AesCipherTest, KeyAndIvMustBeSixteenBytes) {
  // Empty, short and 17-byte keys and a 15-byte IV; each pair must disable all four operations.
  const std::pair<std::string, std::string> pairs[] = {{"", kTestIv},
                                                       {kTestKey, ""},
                                                       {"short", kTestIv},
                                                       {"0123456789ABCDEF0", kTestIv},
                                                       {kTestKey, "fedcba987654321"}};
  for (const auto& pair : pairs) {
    AesCipher cipher(pair.first, pair.second);
    std::string out = "kept";
    std::wstring wide = L"kept";
    EXPECT_EQ(-1, cipher.Encrypt(&out, "x"));
    // Even a valid cipher text fails, since the check is on the key and IV, not on the input.
    EXPECT_EQ(-1, cipher.Decrypt(&out, "AcvPeTQdVKqXE5qRXR8rgg=="));
    EXPECT_EQ(-1, cipher.EncryptW(&wide, L"x"));
    EXPECT_EQ(-1, cipher.DecryptW(&wide, L"AcvPeTQdVKqXE5qRXR8rgg=="));
    EXPECT_EQ("kept", out);
    EXPECT_EQ(L"kept", wide);
  }
}

TEST(Base64Test, EncodesAndDecodesStrictly) {
  struct Case {
    std::string bytes, text;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff\xfe", 3), "AP/+"}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, Base64EncodeString(c.bytes));
    std::string out;
    EXPECT_TRUE(Base64Decode(c.text, false, &out)) << c.text;
    EXPECT_EQ(c.bytes, out);
  }
  std::string bytes(100, '\x5a');
  // With line breaks asked for, 100 bytes encode to 136 characters in lines of 64, 64 and 8, each
  // ending in '\n'.
  std::string lines = Base64Encode(bytes.data(), bytes.size(), true);
  EXPECT_EQ('\n', lines[64]);
  EXPECT_EQ('\n', lines.back());
  std::string out;
  // The strict decoder refuses line breaks; only the second flag lets them through.
  EXPECT_FALSE(Base64Decode(lines, false, &out));
  EXPECT_TRUE(Base64Decode(lines, true, &out));
  EXPECT_EQ(bytes, out);
  // Short padding, too much padding, a leading '=', data after padding, a non-ASCII byte and a
  // space all fail, and the output is left alone.
  for (const char* bad : {"Zg=", "Z===", "=Zg=", "Zg==Zg==", "Zm9v\xff", "Zm 9v"}) {
    out = "kept";
    EXPECT_FALSE(Base64Decode(bad, false, &out)) << bad;
    EXPECT_EQ("kept", out);
  }
}

}  // namespace
