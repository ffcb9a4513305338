/*
 * Creates each font once, keyed by size and style bits, and keeps per-font advance widths in
 * 256-entry blocks indexed by a UTF-16 unit's high byte, each block filled on first use. Width
 * sums table entries instead of measuring each string; surrogate pairs are measured directly
 * instead. The cache owns the fonts and deletes them in its destructor. Metrics are keyed by HFONT
 * handle.
 */
#include "platform/cef/engine/font_cache.h"

namespace {

bool IsSurrogate(wchar_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// Measures with `font` selected into `dc`, putting back what was there.
SIZE Extent(HDC dc, HFONT font, const wchar_t* text, int length) {
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text, length, &size);
  SelectObject(dc, old);
  return size;
}

}  // namespace

FontCache::~FontCache() {
  for (auto& f : m_fonts) DeleteObject(f.second);
}

HFONT FontCache::Font(int size, bool bold, bool underline, bool mono) {
  // Size sits above the three style bits. For example, size 13, bold and mono gives (13 << 3) | 1
  // | 4 = 109, so each size and style combination maps to its own key.
  int key = (size << 3) | (bold ? 1 : 0) | (underline ? 2 : 0) | (mono ? 4 : 0);
  auto it = m_fonts.find(key);
  if (it != m_fonts.end()) return it->second;
  // A negative height asks GDI for a character height of `size` pixels rather than a cell height.
  HFONT font = CreateFontW(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           mono ? (FIXED_PITCH | FF_MODERN) : (DEFAULT_PITCH | FF_SWISS),
                           mono ? L"Courier New" : L"Tahoma");
  m_fonts[key] = font;
  return font;
}

FontCache::Metrics& FontCache::MetricsOf(HFONT font) {
  // operator[] inserts an empty slot for a new handle. The Metrics object is created here on first
  // use and lives as long as the cache.
  std::unique_ptr<Metrics>& m = m_metrics[font];
  if (!m) m.reset(new Metrics());
  return *m;
}

const int* FontCache::Block(HDC dc, HFONT font, Metrics& metrics, int high) {
  std::unique_ptr<int[]>& block = metrics.blocks[high];
  if (block) return block.get();
  block.reset(new int[256]);
  // One character at a time, as a word of one character would measure.
  HGDIOBJ old = SelectObject(dc, font);
  for (int low = 0; low < 256; ++low) {
    // Surrogate units get width 0 because they cannot be measured alone. Width never reads their
    // entries.
    wchar_t c = static_cast<wchar_t>((high << 8) | low);
    SIZE size = {0, 0};
    if (!IsSurrogate(c)) GetTextExtentPoint32W(dc, &c, 1, &size);
    block[low] = size.cx;
  }
  SelectObject(dc, old);
  return block.get();
}

int FontCache::Width(HDC dc, HFONT font, const wchar_t* text, size_t length) {
  Metrics& metrics = MetricsOf(font);
  int width = 0;
  for (size_t i = 0; i < length; ++i) {
    wchar_t c = text[i];
    if (IsSurrogate(c)) {
      // A pair stands for one character outside the table's range.
      int n = (i + 1 < length && IsSurrogate(text[i + 1])) ? 2 : 1;
      width += Extent(dc, font, text + i, n).cx;
      i += n - 1;
      continue;
    }
    // The high byte picks the block and the low byte the entry. For example, U+00E9 reads block 0,
    // entry 0xE9.
    width += Block(dc, font, metrics, c >> 8)[c & 0xFF];
  }
  return width;
}

int FontCache::Height(HDC dc, HFONT font) {
  Metrics& metrics = MetricsOf(font);
  // -1 marks "not yet measured". The height of "x" is then kept as the font's line height.
  if (metrics.height < 0) metrics.height = Extent(dc, font, L"x", 1).cy;
  return metrics.height;
}
