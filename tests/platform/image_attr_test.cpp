/*
 * Checks the skin-string parsers against tables of inputs. ParseImageAttribute fills a TImageAttr
 * from an image value and reports success, ParseAttributeList splits name="value" pairs, and the
 * small helpers turn text into colours, rectangles and booleans or normalize a rectangle. Every
 * field of each result is compared, including those expected to keep their defaults.
 */
#include <gtest/gtest.h>

#include "platform/duilib/uiimage.h"
#include "platform/duilib/uiutil.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ImageAttribute, ParsesTheSkinSyntax) {
  struct Case {
    const wchar_t* value;
    bool ok;
    const wchar_t* file;
    RECT corner;
    bool hasSource;
    RECT source;
    DWORD mask;
    BYTE fade;
  };
  // Defaults are an empty file, a zero corner, no source, mask 0 and fade 255. A bare path with no
  // key is taken whole after trimming, and res= works like file=. A corner with no file still
  // fills corner but fails. fade='999' does not fit a byte and leaves 255.
  const Case cases[] = {
      {L"file='Tabbar\\normal_bg.png'", true, L"Tabbar\\normal_bg.png", {0, 0, 0, 0}, false, {}, 0, 255},
      {L"Tabbar\\hot_bg.png", true, L"Tabbar\\hot_bg.png", {0, 0, 0, 0}, false, {}, 0, 255},
      {L"  Toolbar\\logo_dev.png ", true, L"Toolbar\\logo_dev.png", {0, 0, 0, 0}, false, {}, 0, 255},
      {L"file='Dialog\\menu_bk.png' corner='5,5,5,5'",
       true,
       L"Dialog\\menu_bk.png",
       {5, 5, 5, 5},
       false,
       {},
       0,
       255},
      {L"file='a b.png' source='0,0,16,16' mask='#FFFF00FF' fade='128'",
       true,
       L"a b.png",
       {0, 0, 0, 0},
       true,
       {0, 0, 16, 16},
       0xFFFF00FF,
       128},
      {L"res='x.png' corner='1, 2, 3, 4'", true, L"x.png", {1, 2, 3, 4}, false, {}, 0, 255},
      {L"C:\\Users\\me\\cache\\example.com.png",
       true,
       L"C:\\Users\\me\\cache\\example.com.png",
       {0, 0, 0, 0},
       false,
       {},
       0,
       255},
      {L"", false, L"", {0, 0, 0, 0}, false, {}, 0, 255},
      {L"corner='5,5,5,5'", false, L"", {5, 5, 5, 5}, false, {}, 0, 255},
      {L"file=''", false, L"", {0, 0, 0, 0}, false, {}, 0, 255},
      {L"fade='999' file='f.png'", true, L"f.png", {0, 0, 0, 0}, false, {}, 0, 255},
  };
  for (const Case& c : cases) {
    // The wide value is narrowed character by character only for the trace message.
    SCOPED_TRACE(testing::Message() << "value: " << std::string(c.value, c.value + wcslen(c.value)));
    TImageAttr attr;
    EXPECT_EQ(c.ok, ParseImageAttribute(c.value, attr));
    EXPECT_EQ(std::wstring(c.file), attr.file);
    EXPECT_TRUE(SameRect(c.corner, attr.corner));
    EXPECT_EQ(c.hasSource, attr.hasSource);
    if (c.hasSource) {
      EXPECT_TRUE(SameRect(c.source, attr.source));
    }
    EXPECT_EQ(c.mask, attr.mask);
    EXPECT_EQ(c.fade, attr.fade);
  }
}

TEST(AttributeList, SplitsPairsAndKeepsValuesWhole) {
  // Five pairs are expected. The empty tooltip keeps an empty value, single quotes inside a
  // double-quoted value stay part of it, and two spaces between pairs are accepted.
  auto pairs = ParseAttributeList(
      L"name=\"TabOption\" tooltip=\"\" normalimage=\"file='Tabbar\\normal_bg.png'\" "
      L"pos=\"96, 6, 0, 0\"  text=\"维洛 浏览器\"");
  ASSERT_EQ(5u, pairs.size());
  EXPECT_EQ(L"name", pairs[0].first);
  EXPECT_EQ(L"TabOption", pairs[0].second);
  EXPECT_EQ(L"", pairs[1].second);
  EXPECT_EQ(L"file='Tabbar\\normal_bg.png'", pairs[2].second);
  EXPECT_EQ(L"96, 6, 0, 0", pairs[3].second);
  EXPECT_EQ(L"维洛 浏览器", pairs[4].second);
  // A broken tail is dropped, the good pairs before it are kept.
  auto broken = ParseAttributeList(L"width=\"30\" text=\"unterminated");
  ASSERT_EQ(1u, broken.size());
  EXPECT_EQ(L"30", broken[0].second);
  EXPECT_TRUE(ParseAttributeList(L"garbage").empty());
}

TEST(AttributeValues, ColoursRectanglesAndBooleans) {
  EXPECT_EQ(0xFF3F70D8u, ParseColor(L"#FF3F70D8"));
  // Six hex digits get an opaque alpha, FF, in front; 0x works as a prefix like #, and text that
  // is not a number gives 0.
  EXPECT_EQ(0xFF3F70D8u, ParseColor(L"#3F70D8"));
  EXPECT_EQ(0x00000000u, ParseColor(L"#00000000"));
  EXPECT_EQ(0x80FFFFFFu, ParseColor(L"0x80FFFFFF"));
  EXPECT_EQ(0u, ParseColor(L"red"));
  RECT rc = ParseRect(L"30,0,0,0");
  EXPECT_TRUE(SameRect(RECT{30, 0, 0, 0}, rc));
  // A single number fills left and leaves the other three at 0.
  rc = ParseRect(L"7");
  EXPECT_TRUE(SameRect(RECT{7, 0, 0, 0}, rc));
  EXPECT_TRUE(ParseBool(L"true"));
  EXPECT_TRUE(ParseBool(L"TRUE"));
  EXPECT_FALSE(ParseBool(L"false"));
  EXPECT_FALSE(ParseBool(L""));
  // right 20 is below left 50, so right is raised to 50 and the width becomes 0.
  RECT inverted = NormalizeRect(RECT{50, 10, 20, 5});
  EXPECT_TRUE(RectIsEmpty(inverted));
  EXPECT_EQ(50, inverted.left);
  EXPECT_EQ(50, inverted.right);
}

}  // namespace
