/*
 * Checks an MD5 routine against known digests and OpenSSL's EVP digest, then checks how the
 * database stores pictures under their MD5 hex digest and writes them into a picture folder, and
 * how WriteWholeFile replaces files or refuses to create them. Md5Of wraps the one-shot hex call,
 * OpenSslMd5 supplies an independent expected value, and PseudoRandomBytes makes repeatable inputs
 * from a seed. Picture tests use the DatabaseTest fixture's m_db and temporary folder and inspect
 * the picture table through RawDb.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "data/md5.h"
#include "data/wholefile.h"
#include "tests/data/database_fixture.h"

namespace {

std::string Md5Of(const std::string& text) {
  // Narrows the length to the unsigned that Md5Hex takes; the largest input here is 1 MiB.
  return Md5Hex(text.data(), static_cast<unsigned>(text.size()));
}

// An independent digest to compare against.
std::string OpenSslMd5(const std::string& text) {
  // EVP_MAX_MD_SIZE fits any EVP digest; size receives the real length, 16 for MD5, so the loop
  // below emits 32 lowercase hex characters.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < size; ++i) {
    // High nibble first, then low: byte 0xd4 becomes "d4", the same lowercase form the suite above
    // expects from Md5Hex.
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

// A linear congruential step (multiply by 1103515245, add 12345, wrapping at 2^32) per byte,
// keeping bits 16 to 23 through the char cast; the same seed always yields the same bytes, so a
// failing size reproduces.
std::string PseudoRandomBytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 16);
  }
  return bytes;
}

}  // namespace

TEST(Md5, ReproducesTheRfc1321TestSuite) {
  struct Case {
    const char* message;
    const char* digest;
  };
  const Case suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : suite) EXPECT_EQ(c.digest, Md5Of(c.message)) << '"' << c.message << '"';
}

TEST(Md5, PiecewiseUpdatesAndEveryLengthMatchAnIndependentDigest) {
  // Lengths around the 56- and 64-byte padding and block edges, and a few
  // multi-block messages, fed whole and in uneven pieces.
  for (size_t size = 0; size < 300; size += (size < 140 ? 1 : 37)) {
    // Lengths run 0 to 139 one by one, then 140, 177, 214, 251 and 288; seeding with size plus 7
    // gives each length different content.
    std::string bytes = PseudoRandomBytes(size, static_cast<unsigned>(size) + 7);
    std::string expected = OpenSslMd5(bytes);
    EXPECT_EQ(expected, Md5Of(bytes)) << size;

    Md5Context context;
    Md5Init(&context);
    size_t at = 0;
    // Piece sizes cycle 1, 4, 13, 40, 50, 9, 28 and so on, always between 1 and 71, so pieces both
    // stay inside and cross 64-byte blocks.
    for (unsigned piece = 1; at < size; piece = piece * 3 % 71 + 1) {
      // The last piece is clipped to what remains, so the pieces add up to size exactly; at size 0
      // nothing is fed and Final digests empty input.
      unsigned take = static_cast<unsigned>(std::min<size_t>(piece, size - at));
      Md5Update(&context, bytes.data() + at, take);
      at += take;
    }
    unsigned char digest[16];
    Md5Final(&context, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : digest) {
      hex.push_back(kHex[b >> 4]);
      hex.push_back(kHex[b & 15]);
    }
    EXPECT_EQ(expected, hex) << size;
  }
  // 1 << 20 is 1,048,576 bytes, 16,384 full blocks.
  std::string big = PseudoRandomBytes(1 << 20, 99);
  EXPECT_EQ(OpenSslMd5(big), Md5Of(big));
}

TEST(Md5, AContextNeverStartedGivesNoDigest) {
  Md5Context context;
  Md5Update(&context, "abc", 3);
  unsigned char digest[16];
  // The 0xAB fill lets the check below prove Md5Final wrote zeros instead of leaving the buffer as
  // it was.
  memset(digest, 0xAB, sizeof(digest));
  EXPECT_FALSE(Md5Final(&context, digest));
  const unsigned char zero[16] = {};
  EXPECT_EQ(0, memcmp(zero, digest, sizeof(digest)));
  // A finished context is started again before it digests anything else.
  Md5Init(&context);
  Md5Update(&context, "abc", 3);
  EXPECT_TRUE(Md5Final(&context, digest));
  // A second Final on the same context fails, so each digest needs its own Md5Init.
  EXPECT_FALSE(Md5Final(&context, digest));
}

TEST_F(DatabaseTest, PicturesAreStoredOnceUnderTheirDigest) {
  std::string bytes = PseudoRandomBytes(5000, 1);
  // A zero byte inside the data checks that SavePicture hashes by length; stopping at the zero
  // would give a different id.
  bytes[100] = '\0';
  const std::wstring id = Utf8ToWide(OpenSslMd5(bytes));
  EXPECT_EQ(id,
            m_db.SavePicture(bytes.data(), static_cast<int>(bytes.size()), L"http://img.example/it's.png"));
  // Identical bytes give the same id and no second row, and the second URL is not recorded, as the
  // empty lookup below shows.
  EXPECT_EQ(id, m_db.SavePicture(bytes.data(), static_cast<int>(bytes.size()), L"http://other.example/"));
  RawDb raw(DbPath());
  EXPECT_EQ("1", raw.Value("SELECT COUNT(*) FROM picture;"));
  EXPECT_EQ(id, m_db.PictureIdByUrl(L"http://img.example/it's.png"));
  EXPECT_EQ(L"", m_db.PictureIdByUrl(L"http://other.example/"));
  EXPECT_EQ(L"", m_db.PictureIdByUrl(L""));

  // An empty picture is a picture too; nonsense arguments store nothing.
  EXPECT_EQ(L"d41d8cd98f00b204e9800998ecf8427e", m_db.SavePicture("", 0, L"http://empty.example/"));
  EXPECT_EQ(L"", m_db.SavePicture(nullptr, 10, L"x"));
  EXPECT_EQ(L"", m_db.SavePicture(bytes.data(), -1, L"x"));
  // Only the empty picture added a row; the null and negative-length calls added none.
  EXPECT_EQ("2", raw.Value("SELECT COUNT(*) FROM picture;"));

  // Written out whole into the picture folder, named by the id alone.
  std::wstring path = m_db.LoadPicture(id);
  EXPECT_EQ(m_dir.Path() + L"Picture\\" + id, path);
  EXPECT_EQ(bytes, ReadFileBytes(path));
  std::wstring empty = m_db.LoadPicture(L"d41d8cd98f00b204e9800998ecf8427e");
  ASSERT_NE(L"", empty);
  // A zero-byte picture is still written out as a real, empty file.
  EXPECT_EQ("", ReadFileBytes(empty));
  EXPECT_TRUE(FileExists(empty));
}

TEST_F(DatabaseTest, LoadPictureTakesOnlyDigestsAndTrustsAFileThatExists) {
  const std::wstring folder = m_dir.Path() + L"Picture\\";
  // A file already there is returned as it is, without the table.
  const std::wstring known = L"0123456789abcdef0123456789abcdef";
  // The file is written straight into the folder with no table row, so the result shows
  // LoadPicture returns an existing file without rewriting it.
  ASSERT_TRUE(WriteFileBytes(folder + known, "cached"));
  EXPECT_EQ(folder + known, m_db.LoadPicture(known));
  EXPECT_EQ("cached", ReadFileBytes(folder + known));

  // Unknown pictures and anything that is not a digest give nothing, and no
  // file appears anywhere.
  const std::wstring bad[] = {
      L"",
      L"ffffffffffffffffffffffffffffffff",
      L"..\\..\\zr.dat",
      L"0123456789ABCDEF0123456789ABCDEF",
      L"0123456789abcdef0123456789abcde",
      L"0123456789abcdef0123456789abcdef0",
      L"0123456789abcdef0123456789abcdeg",
      L"C:\\Windows\\x",
  };
  for (const std::wstring& id : bad) EXPECT_EQ(L"", m_db.LoadPicture(id)) << id;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  int files = 0;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // Only the "cached" file is there, so none of the rejected ids produced a file.
  EXPECT_EQ(1, files);

  // Without a picture folder there is nowhere to write.
  std::string bytes = "picture";
  std::wstring id = m_db.SavePicture(bytes.data(), 7, L"u");
  Config::Instance()->Set(L"appdata/picture", L"");
  EXPECT_EQ(L"", m_db.LoadPicture(id));
  Config::Instance()->Set(L"appdata/picture", m_dir.Path() + L"NoSuchFolder\\");
  EXPECT_EQ(L"", m_db.LoadPicture(id));
  // LoadPicture does not create a missing picture folder.
  EXPECT_FALSE(FileExists(m_dir.Path() + L"NoSuchFolder"));
}

TEST(WholeFile, AFailedWriteLeavesNoFileBehind) {
  TempDir dir;
  // Replacing an existing file is fine.
  ASSERT_TRUE(WriteFileBytes(dir.File(L"a.bin"), "old"));
  EXPECT_TRUE(WriteWholeFile(dir.File(L"a.bin"), "new!", 4));
  EXPECT_EQ("new!", ReadFileBytes(dir.File(L"a.bin")));
  // Zero bytes with non-null data succeed and create an empty file, here under a non-ASCII name.
  EXPECT_TRUE(WriteWholeFile(dir.File(L"图片.bin"), "", 0));
  EXPECT_TRUE(FileExists(dir.File(L"图片.bin")));

  // A folder stands where the file should go, the folder is missing, or
  // there are no bytes to write: false, and nothing is left in the folder.
  ASSERT_TRUE(CreateDirectoryW(dir.File(L"taken").c_str(), nullptr));
  EXPECT_FALSE(WriteWholeFile(dir.File(L"taken"), "data", 4));
  EXPECT_FALSE(WriteWholeFile(dir.File(L"missing\\b.bin"), "data", 4));
  EXPECT_FALSE(WriteWholeFile(dir.File(L"c.bin"), nullptr, 4));
  EXPECT_FALSE(WriteWholeFile(L"", "data", 4));
  EXPECT_FALSE(FileExists(dir.File(L"c.bin")));

  std::set<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(dir.File(L"*").c_str(), &data);
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.insert(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // Exactly the three expected entries remain, so the failed writes left no partial or temporary
  // file behind.
  EXPECT_EQ((std::set<std::wstring>{L"a.bin", L"taken", L"图片.bin"}), names);
}
