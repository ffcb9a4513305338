// Favicons in the main window: pages of the local web service load in the
// engine, the favicon manager fetches their icons from the same service, and
// the tab and the favourites bar show the one file cached for the host.

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/strconv.h"
#include "base/urlutils.h"
#include "base/windowmessages.h"
#include "core/iconmanager.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/tabstrip.h"
#include "data/database.h"
#include "data/favoritenode.h"
#include "platform/atl/atlimage.h"
#include "tests/support/components/window_capture.h"
#include "tests/support/platform/icon_file.h"
#include "tests/views/mainwnd_fixture.h"

namespace {

// The icons' colour, found nowhere in the skin.
const uint32_t kIconColour = 0x00FF00;

class MainWndFaviconTest : public MainWndTest {
 protected:
  void ServeIcon(const std::string& path) {
    Json::Value program;
    program["path"] = path;
    program["content_type"] = "image/x-icon";
    program["body_b64"] = Base64(IconFileBytes(16, kIconColour));
    ASSERT_TRUE(m_service.Program(path, program));
  }
  // A page titled |title| whose head names |iconPath| as its icon.
  std::wstring ServeWithIcon(const std::string& title, const std::string& iconPath) {
    Json::Value program;
    program["path"] = "/site/" + title;
    program["content_type"] = "text/html; charset=utf-8";
    program["body"] = "<html><head><title>" + title + "</title><link rel=\"icon\" href=\"" + iconPath +
                      "\"></head><body><p>" + title + "</p></body></html>";
    EXPECT_TRUE(m_service.Program(program["path"].asString(), program));
    return m_service.Url(L"site/" + Utf8ToWide(title));
  }
  int Fetches(const std::string& path) { return static_cast<int>(m_service.RequestsTo(path).size()); }

  static std::wstring TabIcon(Page* page) {
    COptionUI* icon = page->GetTab() ? page->GetTab()->GetIcon() : nullptr;
    return icon ? std::wstring(icon->GetNormalImage()) : std::wstring();
  }
  // How many pixels of |control| show the icons' colour, as the window
  // paints itself now.
  int IconPixels(CControlUI* control) {
    WindowPicture picture;
    if (!control || !CaptureWindows({Hwnd()}, &picture)) return -1;
    RECT area = control->GetPos();
    MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT*>(&area), 2);
    return picture.Count(area, [](uint32_t pixel) { return pixel == kIconColour; });
  }
};

TEST_F(MainWndFaviconTest, TheTabAndTheFavouritesBarShowTheHostsCachedIcon) {
  ServeIcon("/favicon.ico");
  CreateWindowAndWait();
  Page* page = OpenPage("Iconic");
  ASSERT_NE(page, nullptr);
  std::wstring url = m_service.Url(L"site/Iconic");
  std::wstring png = FaviconCachePath(url);
  ASSERT_FALSE(png.empty());

  // The tab takes the icon once it is fetched and stored as a PNG.
  ASSERT_TRUE(PumpUntil([&] { return TabIcon(page) == png; })) << TabIcon(page);
  EXPECT_EQ(std::wstring(page->GetTab()->GetIcon()->GetSelectedImage()), png);
  CImage image;
  ASSERT_EQ(S_OK, image.Load(png.c_str()));
  EXPECT_EQ(image.GetWidth(), 16);
  EXPECT_GT(IconPixels(page->GetTab()->GetIcon()), 0) << "the tab does not draw the icon";
  EXPECT_GE(Fetches("/favicon.ico"), 1);

  // A second page of the host names an icon of its own: the host's file
  // answers it, and nothing more is fetched.
  int before = AllPages()->Count();
  AllPages()->Open(ServeWithIcon("Sibling", "/sibling.ico"));
  ASSERT_TRUE(PumpUntil([&] { return AllPages()->Count() == before + 1; }));
  Page* sibling = AllPages()->GetActive();
  ASSERT_TRUE(PumpUntil([&] { return sibling->GetTitle() == L"Sibling" && !sibling->IsLoading(); }));
  ASSERT_TRUE(PumpUntil([&] { return sibling->GetFaviconUrl() == m_service.Url(L"sibling.ico"); }));
  EXPECT_EQ(TabIcon(sibling), png);
  EXPECT_EQ(Fetches("/sibling.ico"), 0);
  EXPECT_EQ(TabIcon(page), png);

  // The favourites bar finds the same file for the page's favourite.
  CUrlData favourite;
  favourite.SetTitle(L"Iconic");
  favourite.SetUrl(url.c_str());
  std::unique_ptr<FavoriteNode> node(Database::Instance()->AddFavorite(0, &favourite));
  ASSERT_TRUE(node);
  PumpPending();
  SendMessageW(Hwnd(), WM_COMMAND, MAKEWPARAM(ID_SHOW_FAVOR_BAR, COMMAND_NOTIFY_CODE), 0);
  auto* bar = static_cast<CContainerUI*>(Control(L"favor_bar"));
  ASSERT_NE(bar, nullptr);
  auto* item = static_cast<CContainerUI*>(bar->GetItemAt(0)->GetInterface(L"Container"));
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(std::wstring(item->GetItemAt(0)->GetUserData()), url);
  CControlUI* barIcon = item->GetItemAt(1);
  EXPECT_EQ(std::wstring(barIcon->GetBkImage()), png);
  EXPECT_GT(IconPixels(barIcon), 0) << "the favourites bar does not draw the icon";
}

TEST_F(MainWndFaviconTest, APageWithoutAnIconKeepsTheDefaultImages) {
  CreateWindowAndWait();
  Page* page = OpenPage("Plain");
  ASSERT_NE(page, nullptr);
  std::wstring defaultIcon = TabIcon(page);
  // The service has no icon: the fetch ends without a file.
  ASSERT_TRUE(PumpUntil([&] { return Fetches("/favicon.ico") >= 1; }));
  ASSERT_TRUE(PumpUntil([&] { return IconManager::GetInstance()->InFlightForTesting() == 0; }));
  PumpPending();
  EXPECT_EQ(TabIcon(page), defaultIcon);
  EXPECT_FALSE(FileExists(FaviconCachePath(m_service.Url(L"site/Plain"))));
  EXPECT_EQ(IconPixels(page->GetTab()->GetIcon()), 0);
}

}  // namespace
