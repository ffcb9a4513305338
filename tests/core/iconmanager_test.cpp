// The favicon manager against the local web service: cache hits and misses,
// bodies that are no icon, pictures and bodies too large, how many downloads
// run at once, hostile host names, two pages of one host, and what a VPN
// connection changes.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "base/config.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "core/iconmanager.h"
#include "data/database.h"
#include "net/accountsession.h"
#include "platform/atl/atlimage.h"
#include "tests/core/event_window.h"
#include "tests/core/webclient_fixture.h"  // PumpUntil
#include "tests/support/net/local_service.h"
#include "tests/support/platform/icon_file.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// A page as the manager sees it: it takes the icon of its own address.
// Pages belong to the main thread (the test's): it counts every answer that
// reaches it on any other.
class IconPage : public INotifyIcon {
 public:
  explicit IconPage(std::wstring url) : m_url(std::move(url)) {}
  bool OnIconReady(std::wstring iconUrl, std::wstring pngPath) override {
    if (GetCurrentThreadId() != m_thread) ++offThread;
    heard.emplace_back(iconUrl, pngPath);
    if (iconUrl != m_url) return false;
    taken = pngPath;
    return true;
  }
  std::vector<std::pair<std::wstring, std::wstring>> heard;
  std::wstring taken;
  int offThread = 0;

 private:
  std::wstring m_url;
  DWORD m_thread = GetCurrentThreadId();
};

void Put32Be(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((value >> shift) & 0xFF));
}
void Put16Le(std::string* out, uint32_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}
void Put32Le(std::string* out, uint32_t value) {
  Put16Le(out, value & 0xFFFF);
  Put16Le(out, value >> 16);
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PngChunk(std::string* out, const char* type, const std::string& data) {
  Put32Be(out, static_cast<uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  out->append(typed);
  Put32Be(out, Crc32(typed));
}

// A PNG whose header announces |width| x |height| (RGBA): a few KB, whatever
// the size it claims.
std::string PngHeaderBytes(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  Put32Be(&header, width);
  Put32Be(&header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);
  PngChunk(&png, "IHDR", header);
  PngChunk(&png, "IDAT", std::string(3000, '\0'));
  PngChunk(&png, "IEND", std::string());
  return png;
}

// An icon file whose one picture is |picture| (a PNG), listed as 256 x 256.
std::string IconWithPicture(const std::string& picture) {
  std::string file;
  Put16Le(&file, 0);
  Put16Le(&file, 1);
  Put16Le(&file, 1);
  file += std::string("\x00\x00\x00\x00", 4);
  Put16Le(&file, 1);
  Put16Le(&file, 32);
  Put32Le(&file, static_cast<uint32_t>(picture.size()));
  Put32Le(&file, 22);
  return file + picture;
}

std::string BmpHeaderBytes(uint32_t width, uint32_t height) {
  std::string bmp = "BM";
  Put32Le(&bmp, 4000);
  Put32Le(&bmp, 0);
  Put32Le(&bmp, 54);
  Put32Le(&bmp, 40);
  Put32Le(&bmp, width);
  Put32Le(&bmp, height);
  Put16Le(&bmp, 1);
  Put16Le(&bmp, 24);
  for (int i = 0; i < 6; ++i) Put32Le(&bmp, 0);
  return bmp + std::string(4000 - 54, '\x7f');
}

std::string GifHeaderBytes(uint32_t width, uint32_t height) {
  std::string gif = "GIF89a";
  Put16Le(&gif, width);
  Put16Le(&gif, height);
  gif += std::string("\x00\x00\x00", 3);
  gif.push_back('\x2C');
  Put16Le(&gif, 0);
  Put16Le(&gif, 0);
  Put16Le(&gif, width);
  Put16Le(&gif, height);
  gif += std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
  return gif + std::string(2000, '\0');
}

std::string JpegHeaderBytes(uint32_t width, uint32_t height) {
  std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
  jpeg += std::string("\xFF\xC0\x00\x11\x08", 5);
  jpeg.push_back(static_cast<char>(height >> 8));
  jpeg.push_back(static_cast<char>(height & 0xFF));
  jpeg.push_back(static_cast<char>(width >> 8));
  jpeg.push_back(static_cast<char>(width & 0xFF));
  jpeg += std::string("\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 10);
  return jpeg + std::string(2000, '\0') + "\xFF\xD9";
}

// A JPEG whose first frame header, for the decoder, gives 8000 x 8000,
// while a reader that walked a stuffed "FF 00" as a segment would land on
// a 16 x 16 one: the small header lies inside a comment that begins in the
// bytes that "segment" covers.
std::string JpegWithHiddenFrame() {
  std::string jpeg("\xFF\xD8", 2);
  jpeg += std::string("\xFF\x00\x00\x06", 4);  // stuffed zero, then what reads as a length
  jpeg += std::string("\xFF\xFE\x00\x15", 4);  // a comment over the next 19 bytes
  const std::string small = JpegHeaderBytes(16, 16).substr(20, 19);
  jpeg += small;
  return jpeg + JpegHeaderBytes(8000, 8000).substr(20);
}

// A 16 x 16 JPEG as the platform's encoder writes it; empty when it
// cannot.
std::string JpegFileBytes() {
  TempDir dir;
  CImage image;
  if (!WriteFileBytes(dir.File(L"icon.ico"), IconFileBytes(16, 0x0000FF)) ||
      FAILED(image.Load(dir.File(L"icon.ico").c_str())) || FAILED(image.Save(dir.File(L"icon.jpg").c_str())))
    return std::string();
  return ReadFileBytes(dir.File(L"icon.jpg"));
}

// A GIF image's pixels, all |colour|, in codes that never grow past three
// bits (a clear code before every two pixels), in data sub-blocks.
std::string GifPixels(size_t count, unsigned colour) {
  std::vector<unsigned> codes;
  for (size_t i = 0; i < count; i += 2) {
    codes.push_back(4);
    codes.push_back(colour);
    if (i + 1 < count) codes.push_back(colour);
  }
  codes.push_back(5);
  std::string packed;
  unsigned bits = 0, used = 0;
  for (unsigned code : codes) {
    bits |= code << used;
    used += 3;
    while (used >= 8) {
      packed.push_back(static_cast<char>(bits & 0xFF));
      bits >>= 8;
      used -= 8;
    }
  }
  if (used) packed.push_back(static_cast<char>(bits & 0xFF));
  std::string blocks("\x02", 1);  // the code size
  for (size_t at = 0; at < packed.size(); at += 255) {
    std::string block = packed.substr(at, 255);
    blocks.push_back(static_cast<char>(block.size()));
    blocks += block;
  }
  return blocks + std::string(1, '\0');
}

// A GIF picture: its descriptor (|width| x |height| at 0,0) and the pixels
// of a 16 x 16 one.
std::string GifFrame(uint32_t width, uint32_t height, unsigned colour) {
  std::string frame("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // a graphic control extension
  frame.push_back('\x2C');
  Put16Le(&frame, 0);
  Put16Le(&frame, 0);
  Put16Le(&frame, width);
  Put16Le(&frame, height);
  frame.push_back('\0');
  return frame + GifPixels(16 * 16, colour);
}

// A 16 x 16 GIF of two colours whose pictures are |frames|.
std::string GifWithFrames(const std::vector<std::string>& frames) {
  std::string gif = "GIF89a";
  Put16Le(&gif, 16);
  Put16Le(&gif, 16);
  gif += std::string("\x80\x00\x00", 3);
  gif += std::string("\x00\x00\xFF\xFF\x00\x00", 6);  // blue, red
  for (const std::string& frame : frames) gif += frame;
  return gif + ";";
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

class IconManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config* config = Config::Instance();
    config->Set(L"appdata/cache", Cache());
    config->Set(L"appdata/path", m_dir.Path());
    config->Set(L"app/brand", L"维洛浏览器");
    config->Set(L"app/version", L"5.5.2");
    config->Set(L"cipher/key", L"plumtree_harbor1");
    config->Set(L"cipher/iv", L"lantern_mosaic42");
    ASSERT_TRUE(CreateDirectoryW(Cache().c_str(), nullptr));
    ASSERT_EQ(0, Database::Instance()->Open(m_dir.File(L"zr.dat")));
    ASSERT_EQ(0, Database::Instance()->Migrate());
    ASSERT_TRUE(m_service.Start()) << m_service.Error();
    config->Set(L"app/apiurl", m_service.Url());
    Serve("/favicon.ico", IconFileBytes(16, 0x0000FF), "image/x-icon");
  }
  void TearDown() override {
    for (IconPage* page : m_pages) {
      Icons()->RemoveListener(page);
      EXPECT_EQ(page->offThread, 0) << "a page was told on another thread than its own";
    }
    // Downloads still running finish before the folder goes.
    EXPECT_TRUE(PumpUntil([]() { return Icons()->InFlightForTesting() == 0; }));
    m_main.reset();
    m_service.Stop();
    Database::Instance()->Open(L":memory:");
  }

  static IconManager* Icons() { return IconManager::GetInstance(); }
  std::wstring Cache() const { return m_dir.Path() + L"Cache\\"; }
  std::wstring Url(const std::string& path) const {
    return m_service.Url(std::wstring(path.begin() + 1, path.end()));
  }
  void Serve(const std::string& path, const std::string& body, const char* type) {
    Json::Value program;
    program["path"] = path;
    program["body_b64"] = Base64(body);
    program["content_type"] = type;
    ASSERT_TRUE(m_service.Program(path, program));
  }
  int Requests(const std::string& path) { return static_cast<int>(m_service.RequestsTo(path).size()); }
  // Lets the answers held at |gate| go (and every later one at once).
  void OpenGate(const std::string& gate) {
    int status = 0;
    std::string reply;
    ASSERT_TRUE(
        m_service.Control("POST", "/__control/gate/open", "{\"gate\": \"" + gate + "\"}", &status, &reply));
    ASSERT_EQ(status, 200) << reply;
  }
  // Every request for |path| is held at |gate| (its answer's body comes
  // only once the gate opens), then answered with |body|.
  void ServeHeld(const std::string& path, const std::string& gate, const std::string& body) {
    Json::Value program;
    program["path"] = path;
    program["mode"] = "held";
    program["gate"] = gate;
    program["body_b64"] = Base64(body);
    program["content_type"] = "image/x-icon";
    ASSERT_TRUE(m_service.Program(path, program));
  }
  // The service's address with |host| in place of 127.0.0.1.
  std::wstring UrlOnHost(const std::wstring& host, const std::string& path) const {
    std::wstring url = Url(path);
    size_t at = url.find(L"127.0.0.1");
    return url.substr(0, at) + host + url.substr(at + 9);
  }
  IconPage* Listen(const std::wstring& url) {
    m_pages.push_back(new IconPage(url));
    m_owned.emplace_back(m_pages.back());
    Icons()->AddListener(m_pages.back());
    return m_pages.back();
  }
  // Waits until every download has finished and its news has been handed
  // out on this thread.
  void Settle() {
    ASSERT_TRUE(PumpUntil([]() { return Icons()->InFlightForTesting() == 0; }));
    // A download posts its news before it counts itself finished.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

  TempDir m_dir;
  LocalService m_service;
  std::unique_ptr<EventWindow> m_main{new EventWindow()};
  std::vector<IconPage*> m_pages;
  std::vector<std::unique_ptr<IconPage>> m_owned;
};

TEST_F(IconManagerTest, MissIsFetchedConvertedAndCachedThenHits) {
  std::wstring url = Url("/favicon.ico");
  IconPage* page = Listen(url);
  Icons()->Request(url);
  EXPECT_TRUE(page->heard.empty()) << "the answer comes after the download, on the main thread";
  ASSERT_TRUE(PumpUntil([&]() { return !page->taken.empty(); }));
  std::wstring png = FaviconCachePath(url);
  EXPECT_EQ(page->taken, png);
  CImage image;
  ASSERT_EQ(S_OK, image.Load(png.c_str()));
  EXPECT_EQ(image.GetWidth(), 16);
  EXPECT_EQ(image.GetHeight(), 16);
  Settle();
  // Only the cached PNG is left in the folder.
  EXPECT_EQ(FilesIn(Cache()), std::vector<std::wstring>{UrlHost(url) + L".png"});

  // The next request is answered from the cache, at once.
  page->taken.clear();
  Icons()->Request(url);
  EXPECT_EQ(page->taken, png);
  Settle();
  EXPECT_EQ(Requests("/favicon.ico"), 1);
}

TEST_F(IconManagerTest, FailedOrUnreadableIconsLeaveNothingAndAreTriedAgain) {
  struct Case {
    const char* what;
    const char* path;
    std::string body;  // empty: not served (404)
  };
  const Case cases[] = {
      {"a body that is no picture", "/garbage.ico", std::string("<html>not an icon</html>")},
      {"a truncated icon", "/cut.ico", IconFileBytes(16, 0x00FF00).substr(0, 30)},
      {"an address the server does not know", "/missing.ico", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.body.empty()) Serve(c.path, c.body, "image/x-icon");
    std::wstring url = Url(c.path);
    IconPage* page = Listen(url);
    Icons()->Request(url);
    Settle();
    EXPECT_TRUE(page->heard.empty());
    EXPECT_TRUE(FilesIn(Cache()).empty());
    int before = Requests(c.path);
    Icons()->Request(url);
    Settle();
    EXPECT_EQ(Requests(c.path), before + 1);
    EXPECT_TRUE(FilesIn(Cache()).empty());
  }
}

TEST_F(IconManagerTest, PicturesTooLargeAreRefusedBeforeTheyAreDecoded) {
  struct Case {
    const char* what;
    std::string body;
    bool taken;
  };
  const Case cases[] = {
      {"a PNG of 20,000 x 20,000", PngHeaderBytes(20000, 20000), false},
      {"a PNG one pixel too wide", PngHeaderBytes(257, 16), false},
      {"a PNG one pixel too high", PngHeaderBytes(16, 257), false},
      {"an icon listed as 256 x 256 whose PNG is 20,000 x 20,000",
       IconWithPicture(PngHeaderBytes(20000, 20000)), false},
      {"an icon whose bitmap is 257 x 257", IconFileBytes(257, 0x00FF00), false},
      {"a BMP of 20,000 x 20,000", BmpHeaderBytes(20000, 20000), false},
      {"a BMP of 20,000 x 20,000 stored top row first", BmpHeaderBytes(20000, static_cast<uint32_t>(-20000)),
       false},
      {"a GIF of 20,000 x 20,000", GifHeaderBytes(20000, 20000), false},
      {"a GIF whose picture reaches beyond its small screen",
       GifHeaderBytes(16, 16).replace(18, 2, "\x20\x4E"), false},
      {"a JPEG of 20,000 x 20,000", JpegHeaderBytes(20000, 20000), false},
      {"a JPEG whose small frame header hides behind a stuffed zero", JpegWithHiddenFrame(), false},
      {"a GIF whose second picture is 8000 x 8000",
       GifWithFrames({GifFrame(16, 16, 0), GifFrame(8000, 8000, 1)}), false},
      {"a GIF of two pictures of 16 x 16", GifWithFrames({GifFrame(16, 16, 0), GifFrame(16, 16, 1)}), true},
      // Small in bytes, yet eight 256 x 256 pictures' worth of frames and more.
      {"a GIF of 3000 pictures of 16 x 16",
       GifWithFrames(std::vector<std::string>(3000, GifFrame(16, 16, 1))), false},
      {"a GIF of 60 pictures of 16 x 16", GifWithFrames(std::vector<std::string>(60, GifFrame(16, 16, 0))),
       true},
      {"a JPEG of 16 x 16", JpegFileBytes(), true},
      {"a picture of a kind without a known header", "<svg width=\"16\" height=\"16\"></svg>", false},
      {"an icon of 256 x 256", IconFileBytes(256, 0x0000FF), true},
      {"an icon of 16 x 16", IconFileBytes(16, 0xFF0000), true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Within the byte limit: only what the header says refuses it.
    EXPECT_LT(static_cast<long long>(c.body.size()), IconManager::kMaxIconBytes);
    std::string path = "/large" + std::to_string(n) + ".ico";
    Serve(path, c.body, "image/x-icon");
    // Each case on a host of its own: the cache keeps one icon per host.
    std::wstring url = UrlOnHost(n % 2 ? L"localhost" : L"127.0.0.1", path);
    ++n;
    for (const std::wstring& file : FilesIn(Cache())) DeleteFileW((Cache() + file).c_str());
    IconPage* page = Listen(url);
    int decoded = Icons()->DecodedForTesting();
    Icons()->Request(url);
    Settle();
    EXPECT_EQ(Requests(path), 1);
    if (c.taken) {
      EXPECT_EQ(page->taken, FaviconCachePath(url));
      EXPECT_EQ(Icons()->DecodedForTesting(), decoded + 1);
    } else {
      EXPECT_TRUE(page->heard.empty());
      EXPECT_TRUE(FilesIn(Cache()).empty());
      EXPECT_EQ(Icons()->DecodedForTesting(), decoded) << "the decoder was reached";
    }
    Icons()->RemoveListener(page);
  }
}

TEST_F(IconManagerTest, BodiesLongerThanTheLimitAreCutAndRefused) {
  const std::string icon = IconFileBytes(16, 0x0000FF);
  struct Case {
    const char* what;
    const char* mode;  // null: a plain answer with its length
    size_t size;       // the icon, padded with zeros to this size
    bool taken;
  };
  const Case cases[] = {
      {"10 MB with its length", nullptr, 10u << 20, false},
      {"10 MB without a length, up to the connection's end", "no_content_length", 10u << 20, false},
      {"one byte past 1 MB", nullptr, (1u << 20) + 1, false},
      {"1 MB exactly", nullptr, 1u << 20, true},
      {"1 MB exactly without a length", "no_content_length", 1u << 20, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = "/long" + std::to_string(n++) + ".ico";
    std::string body = icon + std::string(c.size - icon.size(), '\0');
    Json::Value program;
    program["path"] = path;
    program["body_b64"] = Base64(body);
    program["content_type"] = "image/x-icon";
    if (c.mode) program["mode"] = c.mode;
    ASSERT_TRUE(m_service.Program(path, program));
    for (const std::wstring& file : FilesIn(Cache())) DeleteFileW((Cache() + file).c_str());
    std::wstring url = Url(path);
    IconPage* page = Listen(url);
    int decoded = Icons()->DecodedForTesting();
    Icons()->Request(url);
    Settle();
    EXPECT_EQ(Requests(path), 1);
    if (c.taken) {
      EXPECT_EQ(page->taken, FaviconCachePath(url));
    } else {
      EXPECT_TRUE(page->heard.empty());
      EXPECT_TRUE(FilesIn(Cache()).empty());
      EXPECT_EQ(Icons()->DecodedForTesting(), decoded);
    }
    Icons()->RemoveListener(page);
  }
}

TEST_F(IconManagerTest, OneDownloadPerHostRunsAtOnceAndALaterRequestTriesAgain) {
  ServeHeld("/held.ico", "one host", "<html>no icon here</html>");
  std::wstring first = Url("/held.ico");
  IconPage* page = Listen(first);
  Icons()->Request(first);
  ASSERT_TRUE(PumpUntil([&]() { return Requests("/held.ico") == 1; }));
  // Nineteen more, for this icon and others of the host, while the first
  // download is held at the service: they start nothing.
  for (int i = 0; i < 19; ++i) Icons()->Request(i % 2 ? first : Url("/held.ico?n=" + std::to_string(i)));
  EXPECT_EQ(Icons()->InFlightForTesting(), 1);
  OpenGate("one host");
  Settle();
  EXPECT_EQ(Requests("/held.ico"), 1) << "twenty requests for one host started more than one download";
  EXPECT_TRUE(page->heard.empty());
  // The icon was no picture; a later request tries again.
  Icons()->Request(first);
  Settle();
  EXPECT_EQ(Requests("/held.ico"), 2);
}

TEST_F(IconManagerTest, AtMostFourDownloadsRunAtOnceAndALaterRequestTriesAgain) {
  ServeHeld("/held.ico", "ten hosts", IconFileBytes(16, 0x00FF00));
  // Ten names of this machine: ten hosts, ten cache files.
  const std::wstring hosts[] = {L"127.0.0.1",  L"localhost", L"127.1",      L"127.0.1",    L"2130706433",
                                L"0x7f000001", L"0x7f.1",    L"0177.0.0.1", L"0x7f.0.0.1", L"0177.1"};
  std::vector<IconPage*> pages;
  for (const std::wstring& host : hosts) pages.push_back(Listen(UrlOnHost(host, "/held.ico")));
  for (const std::wstring& host : hosts) Icons()->Request(UrlOnHost(host, "/held.ico"));
  ASSERT_TRUE(PumpUntil([&]() { return Requests("/held.ico") >= 4; }));
  EXPECT_EQ(Icons()->InFlightForTesting(), 4);
  OpenGate("ten hosts");
  Settle();
  EXPECT_EQ(Requests("/held.ico"), 4) << "more than four downloads ran at once";
  int served = 0;
  for (IconPage* page : pages) served += !page->taken.empty();
  EXPECT_EQ(served, 4);
  // A host whose request started nothing tries again with its next one.
  size_t waiting = 0;
  while (waiting < pages.size() && !pages[waiting]->taken.empty()) ++waiting;
  ASSERT_LT(waiting, pages.size());
  Icons()->Request(UrlOnHost(hosts[waiting], "/held.ico"));
  Settle();
  EXPECT_EQ(Requests("/held.ico"), 5);
  EXPECT_EQ(pages[waiting]->taken, FaviconCachePath(UrlOnHost(hosts[waiting], "/held.ico")));
}

TEST_F(IconManagerTest, SlowHostsFreeTheirSlotsAtTheirDeadline) {
  // Four hosts that send their icons a byte every half second, for minutes.
  ServeHeld("/slow.ico", "never", IconFileBytes(16, 0x00FF00));
  const std::wstring slow[] = {L"127.0.0.1", L"localhost", L"127.1", L"127.0.1"};
  std::vector<IconPage*> pages;
  for (const std::wstring& host : slow) pages.push_back(Listen(UrlOnHost(host, "/slow.ico")));
  Icons()->SetDeadlineForTesting(3000);
  for (const std::wstring& host : slow) Icons()->Request(UrlOnHost(host, "/slow.ico"));
  Icons()->SetDeadlineForTesting(0);
  ASSERT_TRUE(PumpUntil([&]() { return Requests("/slow.ico") == 4; }));
  // They hold every slot: another host's icon starts nothing.
  std::wstring later = UrlOnHost(L"2130706433", "/favicon.ico");
  IconPage* page = Listen(later);
  Icons()->Request(later);
  EXPECT_EQ(Requests("/favicon.ico"), 0);
  // Their deadline ends them, though their hosts still send.
  ASSERT_TRUE(PumpUntil([]() { return Icons()->InFlightForTesting() == 0; }));
  Settle();
  for (IconPage* slowPage : pages) EXPECT_TRUE(slowPage->heard.empty());
  EXPECT_TRUE(FilesIn(Cache()).empty());
  // The slots are free: the other host's icon loads.
  Icons()->Request(later);
  Settle();
  EXPECT_EQ(Requests("/favicon.ico"), 1);
  EXPECT_EQ(page->taken, FaviconCachePath(later));
}

// While it lives, the WinHTTP sessions opened go through |proxy| as their
// default proxy (as the environment names it to WinHTTP here).
class DefaultProxy {
 public:
  explicit DefaultProxy(const std::string& proxy) { _putenv(("http_proxy=" + proxy).c_str()); }
  ~DefaultProxy() { _putenv("http_proxy="); }
  DefaultProxy(const DefaultProxy&) = delete;
  DefaultProxy& operator=(const DefaultProxy&) = delete;
};

std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read) bytes.append(buffer, read);
  CloseHandle(file);
  return bytes;
}

TEST_F(IconManagerTest, HostileHostNamesStayInsideTheCacheFolder) {
  // A picture where a host of "..\x" would lead out of the cache folder.
  ASSERT_TRUE(CopyFileW(L"Favicon\\blank_favicon.ico", m_dir.File(L"outside.ico").c_str(), FALSE));
  CImage outside;
  ASSERT_EQ(S_OK, outside.Load(m_dir.File(L"outside.ico").c_str()));
  ASSERT_EQ(S_OK, outside.Save(m_dir.File(L"outside.png").c_str()));
  const std::string outsideBytes = ReadBytes(m_dir.File(L"outside.png"));
  std::vector<std::wstring> before = FilesIn(m_dir.Path());
  // The service answers as a proxy, so the icons of these hosts arrive
  // (its answers go by the request's path, whatever the host).
  std::string service = WideToUtf8(m_service.Url());
  DefaultProxy proxy(service.substr(0, service.size() - 1));
  struct Case {
    std::wstring url;
    bool served;  // the request's path is the icon's: the icon arrives
  };
  const Case cases[] = {
      {L"http://..%5Coutside/favicon.ico", true}, {L"http://..%2F..%2Foutside/favicon.ico", true},
      {L"http://con/favicon.ico", true},          {L"http://..\\outside/favicon.ico", false},
      {L"http://a\\..\\..\\b/x.ico", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.url));
    IconPage* page = Listen(c.url);
    Icons()->Request(c.url);
    Settle();
    std::wstring png = FaviconCachePath(c.url);
    EXPECT_EQ(png.rfind(Cache(), 0), 0u);
    EXPECT_EQ(png.find(L"..", Cache().size()), std::wstring::npos);
    if (c.served) {
      ASSERT_EQ(page->heard.size(), 1u) << "the icon did not arrive";
      EXPECT_EQ(page->heard[0].second, png);
      EXPECT_EQ(page->taken, png);
      CImage image;
      EXPECT_EQ(S_OK, image.Load(png.c_str()));
    }
    for (const auto& heard : page->heard) EXPECT_EQ(heard.second, png) << "told of another file";
  }
  // Nothing was written beside the cache folder, nor over the file there.
  std::vector<std::wstring> after = FilesIn(m_dir.Path());
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(ReadBytes(m_dir.File(L"outside.png")), outsideBytes);
}

TEST_F(IconManagerTest, TwoPagesOfOneHostShareItsIconFile) {
  Serve("/a.ico", IconFileBytes(16, 0x0000FF), "image/x-icon");
  Serve("/b.ico", IconFileBytes(16, 0x00FF00), "image/x-icon");
  std::wstring a = Url("/a.ico"), b = Url("/b.ico");
  IconPage* pageA = Listen(a);
  IconPage* pageB = Listen(b);
  // Both miss at once: the host's one download runs for the first, and the
  // second starts nothing.
  Icons()->Request(a);
  Icons()->Request(b);
  ASSERT_TRUE(PumpUntil([&]() { return !pageA->taken.empty(); }));
  Settle();
  std::wstring png = FaviconCachePath(a);
  EXPECT_EQ(pageA->taken, png);
  EXPECT_TRUE(pageB->taken.empty());
  EXPECT_EQ(Requests("/b.ico"), 0);
  // Each page heard the answer, and only the page it was for took it.
  EXPECT_EQ(pageA->heard.size(), 1u);
  EXPECT_EQ(pageB->heard.size(), 1u);
  // The second page's next request is answered from the host's file.
  Icons()->Request(b);
  EXPECT_EQ(pageB->taken, png);
  EXPECT_EQ(Requests("/b.ico"), 0);
  EXPECT_EQ(FilesIn(Cache()), std::vector<std::wstring>{UrlHost(a) + L".png"});
  CImage image;
  EXPECT_EQ(S_OK, image.Load(png.c_str()));

  // A third page of the host is answered from the file with its own address.
  std::wstring c = Url("/c.ico");
  IconPage* pageC = Listen(c);
  Icons()->Request(c);
  EXPECT_EQ(pageC->taken, png);
  EXPECT_EQ(Requests("/c.ico"), 0);
}

TEST_F(IconManagerTest, PageClosedBeforeItsIconArrivesIsNotTold) {
  std::wstring url = Url("/favicon.ico");
  IconPage* closing = Listen(url);
  IconPage* staying = Listen(url);
  Icons()->Request(url);
  // The page closes on the main thread before the answer is handed out.
  Icons()->RemoveListener(closing);
  ASSERT_TRUE(PumpUntil([&]() { return !staying->taken.empty(); }));
  EXPECT_TRUE(closing->heard.empty());

  // A listener registered twice is told twice.
  Icons()->AddListener(staying);
  staying->heard.clear();
  Icons()->Request(url);
  EXPECT_EQ(staying->heard.size(), 2u);
}

TEST_F(IconManagerTest, WhileAVpnConnectionIsUpOnlyCachedIconsAreShown) {
  AccountSession* session = AccountSession::Instance();
  session->SetAutoMeasurePingsForTesting(false);
  ASSERT_EQ(0, session->ConnectAnonymous());
  ASSERT_TRUE(session->IsConnected());
  std::wstring url = Url("/favicon.ico");
  IconPage* page = Listen(url);
  Icons()->Request(url);
  Settle();
  EXPECT_TRUE(page->heard.empty());
  EXPECT_EQ(Requests("/favicon.ico"), 0) << "fetched directly while the VPN is up";

  // A cached icon is still shown.
  ASSERT_TRUE(CopyFileW(L"Favicon\\blank_favicon.ico", m_dir.File(L"blank.ico").c_str(), FALSE));
  CImage blank;
  ASSERT_EQ(S_OK, blank.Load(m_dir.File(L"blank.ico").c_str()));
  ASSERT_EQ(S_OK, blank.Save(FaviconCachePath(url).c_str()));
  Icons()->Request(url);
  EXPECT_EQ(page->taken, FaviconCachePath(url));

  ASSERT_EQ(0, session->CancelAnonymousConnection());
  EXPECT_EQ(Requests("/favicon.ico"), 0);
}

}  // namespace
