#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

// The fonts a page is drawn in, made once each, and the advance widths of
// their characters, measured once per block of 256 characters: a word's
// width is then the sum of its characters' widths, without asking the
// system again for every word. Runs on the engine's UI thread only.
class FontCache {
 public:
  FontCache() = default;
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // `mono` is the fixed-pitch face of preformatted text.
  HFONT Font(int size, bool bold, bool underline, bool mono);
  // The width of `text` drawn in `font`, and the font's line height.
  // `dc` is any device context of the screen's resolution.
  int Width(HDC dc, HFONT font, const wchar_t* text, size_t length);
  int Height(HDC dc, HFONT font);

 private:
  struct Metrics {
    int height = -1;
    std::unique_ptr<int[]> blocks[256];  // widths, by the character's high byte
  };
  Metrics& MetricsOf(HFONT font);
  const int* Block(HDC dc, HFONT font, Metrics& metrics, int high);

  std::map<int, HFONT> m_fonts;  // by size and style bits
  std::map<HFONT, std::unique_ptr<Metrics>> m_metrics;
};
