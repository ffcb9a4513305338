/*
 * Tests CZipReader on archives that BuildZip assembles in memory. The first test reads entries of
 * several kinds and looks them up with backslashes and a different case. The second damages one
 * field of a good archive at a time and checks which reads still succeed. The third marks one
 * entry encrypted in the central directory, and all patches use PutLE16 and PutLE32 at ZIP layout
 * offsets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/duilib/uizip.h"
#include "tests/platform/zip_writer.h"

namespace {

// Produces the letters a to w in a cycle of 23: a, h, o, v, f and so on. Any length therefore
// gives a known body.
std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i * 7) % 23));
  return s;
}

// Covers a small layout, a 5000-byte picture, a name given as raw UTF-8 bytes, and an empty file.
std::vector<ZipTestEntry> SampleEntries() {
  return {{"newmainwnd.xml", "<Window><VerticalLayout/></Window>", false},
          {"Tabbar/normal_bg.png", Pattern(5000), true},
          {"LangPic/CN/\xe6\xa0\x87\xe9\xa2\x98.png", "picture", true},
          {"empty.txt", "", false}};
}

TEST(ZipReader, ReadsStoredDeflatedAndUtf8NamedEntries) {
  CZipReader zip;
  ASSERT_TRUE(zip.Open(BuildZip(SampleEntries())));
  // All four entries count, the empty one included.
  EXPECT_EQ(4u, zip.Entries().size());
  std::string out;
  ASSERT_TRUE(zip.Extract(L"newmainwnd.xml", out));
  EXPECT_EQ("<Window><VerticalLayout/></Window>", out);
  // Skin paths are written with backslashes and any case in the code.
  ASSERT_TRUE(zip.Extract(L"TABBAR\\Normal_BG.png", out));
  EXPECT_EQ(Pattern(5000), out);
  ASSERT_TRUE(zip.Extract(L"LangPic\\CN\\标题.png", out));
  EXPECT_EQ("picture", out);
  ASSERT_TRUE(zip.Extract(L"empty.txt", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(zip.Extract(L"missing.png", out));
}

struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
  bool opens;       // the directory still reads; only the entry fails
  bool othersRead;  // the undamaged entry still reads
};

TEST(ZipReader, DamagedArchivesFailCleanly) {
  const std::string good = BuildZip({{"a.png", Pattern(3000), true}, {"b.xml", "<b/>", false}});
  // Start of the central directory in the good archive. Offsets from dir address fields of its
  // first entry, a.png.
  const uint32_t dir = ZipCentralDirOffset(good);
  // The 22-byte end record, which has no comment, starts at size - 22. In it, +10 is the total
  // entry count, +12 the directory size and +16 the directory offset. In a central entry, +8 holds
  // the flags, +10 the method, +16 the CRC, +20 the compressed size, +24 the uncompressed size,
  // +28 the name length and +42 the local header offset. Only the first seven cases stop Open
  // itself.
  const std::vector<Damage> cases = {
      {"empty input", [](std::string& z) { z.clear(); }, false, false},
      {"not a zip", [](std::string& z) { z = std::string(100, 'x'); }, false, false},
      {"cut in the middle", [](std::string& z) { z.resize(z.size() / 2); }, false, false},
      {"directory offset beyond the end", [](std::string& z) { PutLE32(z, z.size() - 22 + 16, 0x7FFFFFF0); },
       false, false},
      {"directory size beyond the end", [](std::string& z) { PutLE32(z, z.size() - 22 + 12, 0x7FFFFFF0); },
       false, false},
      {"entry count larger than the directory", [](std::string& z) { PutLE16(z, z.size() - 22 + 10, 500); },
       false, false},
      {"name length beyond the directory", [dir](std::string& z) { PutLE16(z, dir + 28, 0xFFFF); }, false,
       false},
      {"local header offset beyond the end", [dir](std::string& z) { PutLE32(z, dir + 42, 0x7FFFFFF0); },
       true, false},
      {"compressed size beyond the end", [dir](std::string& z) { PutLE32(z, dir + 20, 0x7FFFFFF0); }, true,
       false},
      {"announced size too small", [dir](std::string& z) { PutLE32(z, dir + 24, 10); }, true, false},
      {"announced size too large", [dir](std::string& z) { PutLE32(z, dir + 24, 3001); }, true, false},
      {"wrong checksum", [dir](std::string& z) { PutLE32(z, dir + 16, 0x12345678); }, true, false},
      {"deflate stream garbage",
       [](std::string& z) {
         // 30 bytes is the fixed local header and 5 is the length of a.png. With no extra field,
         // these 40 bytes overwrite the start of a.png's compressed data.
         for (int i = 0; i < 40; ++i) z[30 + 5 + i] = '\xFF';
       },
       true, true},
      {"unknown method", [dir](std::string& z) { PutLE16(z, dir + 10, 12); }, true, false},
      {"local signature wrong", [](std::string& z) { PutLE32(z, 0, 0x11111111); }, true, false},
      {"huge announced size", [dir](std::string& z) { PutLE32(z, dir + 24, 0xFFFFFFF0); }, true, false},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    std::string bytes = good;
    d.apply(bytes);
    CZipReader zip;
    bool opened = zip.Open(bytes);
    EXPECT_EQ(d.opens, opened);
    // out starts as stale, so the check below shows that a failed Extract empties its output.
    std::string out = "stale";
    EXPECT_FALSE(zip.Extract(L"a.png", out));
    EXPECT_TRUE(out.empty());
    // Only the deflate garbage case expects b.xml to still read.
    EXPECT_EQ(d.othersRead, zip.Extract(L"b.xml", out));
  }
}

TEST(ZipReader, EncryptedEntriesAreNotOffered) {
  std::string bytes = BuildZip({{"secret.png", "data", false}, {"plain.xml", "<a/>", false}});
  // Sets bit 0 of the first central entry's flags, the ZIP encryption bit, on secret.png. Open
  // still succeeds, but only plain.xml can be extracted.
  PutLE16(bytes, ZipCentralDirOffset(bytes) + 8, 0x0001);
  CZipReader zip;
  ASSERT_TRUE(zip.Open(bytes));
  std::string out;
  EXPECT_FALSE(zip.Extract(L"secret.png", out));
  EXPECT_TRUE(zip.Extract(L"plain.xml", out));
}

}  // namespace
