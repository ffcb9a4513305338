// The texts of every shipped language as the UI kit draws them: in each font
// the skin's layouts declare, through the kit's own font making and text
// drawing (GDI's DrawTextW), in the test's Wine prefix with its font set-up.
// A character that no font of the drawing has comes out as the base font's
// box for a missing glyph; none of the program's texts may. The Latin
// letters of a text come from the font itself, never from a linked one, so
// that no word mixes two typefaces.

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/languagemanager.h"
#include "base/strconv.h"
#include "base/sysutils.h"
#include "platform/duilib/UIlib.h"
#include "platform/duilib/uirender.h"

namespace {

// The layouts of the skin archive.
const wchar_t* const kLayouts[] = {
    L"newmainwnd.xml",     L"menu.xml",       L"language.xml", L"protect.xml",
    L"vnodelist.xml",      L"download.xml",   L"favor.xml",    L"favormenu.xml",
    L"favorrightmenu.xml", L"rename.xml",     L"history.xml",  L"login.xml",
    L"searchengine.xml",   L"messagebox.xml", L"first.xml",    L"tipbox.xml"};

struct SkinFont {
  std::wstring name;
  int size;
  bool bold;
  bool operator<(const SkinFont& other) const {
    return std::tie(name, size, bold) < std::tie(other.name, other.size, other.bold);
  }
};

// Every font a layout declares (by id or as its default), and the kit's
// own default.
std::set<SkinFont> SkinFonts() {
  std::set<SkinFont> fonts;
  for (const wchar_t* layout : kLayouts) {
    CPaintManagerUI manager;
    CDialogBuilder builder;
    // The fonts are read before any control is built.
    delete builder.Create(layout, nullptr, nullptr, &manager);
    for (int id = -1; id < 16; ++id) {
      TFontInfo* info = manager.GetFontInfo(id);
      fonts.insert({info->sFontName, info->iSize, info->bBold});
    }
  }
  return fonts;
}

// One character drawn black on white by the kit, the pixels kept.
class GlyphCanvas {
 public:
  GlyphCanvas() {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = kSize;
    bi.bmiHeader.biHeight = -kSize;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    m_dc = ::CreateCompatibleDC(nullptr);
    m_bitmap = ::CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    m_old = ::SelectObject(m_dc, m_bitmap);
  }
  ~GlyphCanvas() {
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
  }
  bool Ready() const { return m_bits != nullptr; }

  // The picture of |text|; |ink| gets the number of pixels drawn.
  std::vector<uint32_t> Draw(const std::wstring& text, HFONT font, int* ink) {
    ::GdiFlush();
    for (int i = 0; i < kSize * kSize; ++i) m_bits[i] = 0xFFFFFF;
    // Room on every side: a combining mark alone reaches left of its place.
    RECT rc = {kSize / 4, kSize / 4, kSize, kSize};
    DuiDrawText(m_dc, rc, text, 0xFF000000, font, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOCLIP);
    ::GdiFlush();
    std::vector<uint32_t> picture(m_bits, m_bits + kSize * kSize);
    *ink = 0;
    for (uint32_t& pixel : picture) {
      pixel &= 0xFFFFFF;
      if (pixel != 0xFFFFFF) ++*ink;
    }
    return picture;
  }

 private:
  static const int kSize = 64;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  uint32_t* m_bits = nullptr;
};

std::string Describe(wchar_t c) {
  char code[16];
  snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(c));
  return std::string(code) + " '" + WideToUtf8(std::wstring(1, c)) + "'";
}

// The characters of each shipped language's texts, in the order of the
// language ids in |ids|.
std::vector<std::set<wchar_t>> LanguageCharacters(std::vector<std::wstring>* ids) {
  const std::wstring registryKey =
      L"Software\\ZRBrowserTest-" + std::to_wstring(GetCurrentProcessId()) + L"-glyphs";
  LanguageManager languages(registryKey);
  languages.LoadFiles((GetExeFolder() + L"lang\\").c_str());
  languages.LanguageIds(ids);
  std::vector<std::set<wchar_t>> characters;
  for (const std::wstring& id : *ids) {
    std::set<wchar_t> used;
    EXPECT_EQ(0, languages.SetLanguage(id)) << WideToUtf8(id);
    for (const std::wstring& key : LanguageManager::KnownKeys()) {
      for (wchar_t c : languages.GetString(key)) {
        if (!iswspace(c) && c >= 0x20) used.insert(c);
      }
    }
    characters.push_back(used);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, registryKey.c_str());
  return characters;
}

void UseSkinArchive() {
  CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
  CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);
}

// A letter of the Latin script (with its accents, Vietnamese's included) or
// a combining accent.
bool IsLatinLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
         (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x0300 && c <= 0x036F) ||
         (c >= 0x1E00 && c <= 0x1EFF);
}

TEST(LanguageGlyphsTest, EveryLanguagesTextsDrawTheirGlyphsInEverySkinFont) {
  UseSkinArchive();
  std::set<SkinFont> fonts = SkinFonts();
  ASSERT_FALSE(fonts.empty());
  std::vector<std::wstring> ids;
  std::vector<std::set<wchar_t>> characters = LanguageCharacters(&ids);
  ASSERT_GE(ids.size(), 4u);

  GlyphCanvas canvas;
  ASSERT_TRUE(canvas.Ready());
  for (const SkinFont& font : fonts) {
    CPaintManagerUI manager;
    HFONT hfont = manager.AddFont(0, font.name.c_str(), font.size, font.bold, false, false);
    ASSERT_NE(nullptr, hfont);
    std::string fontName =
        WideToUtf8(font.name) + " " + std::to_string(font.size) + (font.bold ? " bold" : "");
    // What the drawing shows for a character that no font has (an
    // unassigned code point).
    int missingInk = 0;
    std::vector<uint32_t> missing = canvas.Draw(std::wstring(1, wchar_t(0x0378)), hfont, &missingInk);
    // Sanity: a character the base font has is not taken for a missing one.
    int ink = 0;
    EXPECT_NE(missing, canvas.Draw(L"中", hfont, &ink)) << fontName;
    for (size_t i = 0; i < ids.size(); ++i) {
      std::ostringstream boxes;
      int count = 0;
      for (wchar_t c : characters[i]) {
        std::vector<uint32_t> drawn = canvas.Draw(std::wstring(1, c), hfont, &ink);
        if (ink > 0 && drawn != missing) continue;
        if (count++ < 12) boxes << " " << Describe(c);
      }
      EXPECT_EQ(0, count) << WideToUtf8(ids[i]) << " in " << fontName << ": " << count
                          << " characters drawn as missing glyphs:" << boxes.str();
    }
  }
}

TEST(LanguageGlyphsTest, LatinLettersComeFromTheSkinFontsAndThePageFontItself) {
  UseSkinArchive();
  std::set<SkinFont> fonts = SkinFonts();
  ASSERT_FALSE(fonts.empty());
  // The face the engine's page view sets its text in.
  fonts.insert({L"Tahoma", 14, false});
  std::vector<std::wstring> ids;
  std::vector<std::set<wchar_t>> characters = LanguageCharacters(&ids);
  ASSERT_GE(ids.size(), 4u);

  HDC dc = ::CreateCompatibleDC(nullptr);
  ASSERT_NE(nullptr, dc);
  for (const SkinFont& font : fonts) {
    CPaintManagerUI manager;
    HFONT hfont = manager.AddFont(0, font.name.c_str(), font.size, font.bold, false, false);
    ASSERT_NE(nullptr, hfont);
    HGDIOBJ old = ::SelectObject(dc, hfont);
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    std::string fontName = WideToUtf8(font.name) + " (" + WideToUtf8(face) + ") " +
                           std::to_string(font.size) + (font.bold ? " bold" : "");
    for (size_t i = 0; i < ids.size(); ++i) {
      std::ostringstream lacking;
      int count = 0;
      for (wchar_t c : characters[i]) {
        if (!IsLatinLetter(c)) continue;
        // The face's own glyph, font links aside.
        WORD glyph = 0;
        if (::GetGlyphIndicesW(dc, &c, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF)
          continue;
        if (count++ < 12) lacking << " " << Describe(c);
      }
      EXPECT_EQ(0, count) << WideToUtf8(ids[i]) << " in " << fontName << ": " << count
                          << " Latin letters drawn from another typeface:" << lacking.str();
    }
    ::SelectObject(dc, old);
  }
  ::DeleteDC(dc);
}

}  // namespace
