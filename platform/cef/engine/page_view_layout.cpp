// The page's layout: words, placeholders and frames flowed into lines of the
// window's width, in slices that can stop at any word and go on later.

#include <algorithm>
#include <climits>
#include <cwctype>

#include "platform/cef/engine/line_breaks.h"
#include "platform/cef/engine/page_view.h"

namespace {

// Characters read per step when the layout has caught up with the reading.
const size_t kReadSlice = 32 * 1024;
// Layout steps between two looks at the clock.
const int kStepsPerClockCheck = 64;
// Tab stops of preformatted text, in characters.
const int kTabWidth = 8;

// CJK text has no spaces; every character may start a new line.
bool BreaksAnywhere(wchar_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// Control characters have no glyph of their own and are never drawn.
bool IsControl(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsSpace(wchar_t c) {
  return iswspace(c) || c == 0xA0;
}

// Whether a line may end within `word` by its script's words.
bool NeedsWordBreaker(const std::wstring& word) {
  for (wchar_t c : word)
    if (line_breaks::NeedsWordBreaker(c)) return true;
  return false;
}

LONGLONG Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

int PageView::BaseSize() const {
  return std::max(6, static_cast<int>(kBaseFontPx * m_zoom));
}

int PageView::ItemFont(const DocItem& item, int kind) const {
  static const double kHeading[] = {1.0, 2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
  int size = BaseSize();
  bool bold = item.bold;
  if (item.heading >= 1 && item.heading <= 6) {
    size = std::max(6, static_cast<int>(kBaseFontPx * kHeading[item.heading] * m_zoom));
    bold = true;
  }
  return size | (bold ? kFontBold : 0) | (item.link >= 0 ? kFontLink : 0) |
         (item.pre && kind == DocItem::kText ? kFontMono : 0);
}

HFONT PageView::FontOf(int fontBits) {
  // Only text is underlined as a link; placeholders have their frame.
  return m_fonts.Font(fontBits & kFontSizeMask, (fontBits & kFontBold) != 0, (fontBits & kFontLink) != 0,
                      (fontBits & kFontMono) != 0);
}

int PageView::AddBox(const Box& box) {
  m_boxes.push_back(box);
  if (box.kind != DocItem::kFrame) m_maxBoxHeight = std::max<int>(m_maxBoxHeight, box.rc.bottom - box.rc.top);
  return static_cast<int>(m_boxes.size()) - 1;
}

bool PageView::Stopped(const Stop* stop) {
  if (!stop) return false;
  if (m_y > stop->y) return true;
  if (!stop->deadline || ++m_stopCheck < kStepsPerClockCheck) return false;
  m_stopCheck = 0;
  return Now() >= stop->deadline;
}

bool PageView::Layout(HWND hwnd, const Stop& stop) {
  int width = ViewWidth(hwnd);
  if (hwnd) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(hwnd, &client);
    m_viewHeight = client.bottom - client.top;
  }
  bool start = m_dirty || width != m_width;
  if (start || !m_laidOut) {
    HDC dc = hwnd ? GetDC(hwnd) : CreateCompatibleDC(nullptr);
    if (start) StartLayout(dc, width);
    if (!m_laidOut) m_laidOut = LayoutMain(dc, stop);
    if (hwnd)
      ReleaseDC(hwnd, dc);
    else
      DeleteDC(dc);
    m_contentHeight = m_y + m_lineHeight + kMargin;
  }
  UpdateScrollBar(hwnd);
  return m_laidOut;
}

void PageView::StartLayout(HDC dc, int width) {
  m_width = width;
  m_dirty = false;
  m_laidOut = false;
  m_boxes.clear();
  m_frameBoxes.clear();
  m_sources.clear();
  m_maxBoxHeight = 0;
  m_shown.clear();
  m_cursor = Cursor();
  m_x = m_left = kMargin;
  m_right = width - kMargin;
  m_y = kMargin;
  m_lineHeight = 0;
  m_pendingSpace = false;
  m_column = 0;
  m_afterHardBreak = false;
  if (!m_doc || m_doc->title.empty()) return;
  // The title line, as large as a second-level heading, wrapped as text is.
  DocItem title;
  title.heading = 2;
  SetWord(m_doc->title);
  Place(dc, kTitleKind, title, -1, 0, 0, 0, false);
  NewLine(static_cast<int>(kBaseFontPx * m_zoom));
}

bool PageView::LayoutMain(HDC dc, const Stop& stop) {
  if (!m_doc) {
    NewLine(0);
    return true;
  }
  for (;;) {
    if (m_cursor.item >= m_doc->items.size()) {
      if (!m_doc->Complete()) {
        if (Stopped(&stop)) return false;
        m_doc->ParseMore(kReadSlice);
        continue;
      }
      NewLine(0);
      return true;
    }
    const DocItem& item = m_doc->items[m_cursor.item];
    if (!LayoutItem(dc, item, -1, 0, m_right - m_left, 0, &m_cursor.lastWasParagraph, &m_cursor.offset,
                    &stop))
      return false;
    ++m_cursor.item;
    m_cursor.offset = 0;
    if (Stopped(&stop)) return false;
  }
}

void PageView::LayoutDocument(HDC dc, const HtmlDocument& doc, int frame, int indent, int width, int depth) {
  bool lastWasParagraph = true;
  for (const DocItem& item : doc.items) {
    size_t offset = 0;
    LayoutItem(dc, item, frame, indent, width, depth, &lastWasParagraph, &offset, nullptr);
  }
  NewLine(0);
}

bool PageView::LayoutItem(HDC dc, const DocItem& item, int frame, int indent, int width, int depth,
                          bool* lastWasParagraph, size_t* offset, const Stop* stop) {
  switch (item.kind) {
    case DocItem::kLineBreak:
      if (m_x > m_left) NewLine(0);
      return true;
    case DocItem::kParagraph:
      if (!*lastWasParagraph) {
        if (m_afterHardBreak && m_x == m_left) {
          // A preformatted text's own last line break already ended the line.
          m_y += BaseSize() / 2;
          m_afterHardBreak = false;
        } else {
          NewLine(BaseSize() / 2);
        }
      }
      *lastWasParagraph = true;
      return true;
    case DocItem::kRule:
      NewLine(0);
      AddBox(Box{{m_left, m_y + 4, m_right, m_y + 6},
                 static_cast<int>(m_shown.size()),
                 0,
                 BaseSize(),
                 frame,
                 -1,
                 -1,
                 DocItem::kRule,
                 false});
      m_y += 10;
      return true;
    case DocItem::kFrame: {
      NewLine(0);
      int left = m_left;
      int top = m_y;
      // The frame's border spans the frame; it comes before the frame's
      // content, so the boxes stay in the order of their tops.
      int border = AddBox(Box{{left + indent + 2, top, m_right - 2, top},
                              static_cast<int>(m_shown.size()),
                              0,
                              BaseSize(),
                              frame,
                              -1,
                              -1,
                              DocItem::kFrame,
                              false});
      m_frameBoxes.push_back(border);
      std::shared_ptr<HtmlDocument> sub = depth < 3 ? FrameDocument(item.frame) : nullptr;
      m_left = left + indent + 12;
      m_x = m_left;
      m_y += 6;
      if (sub) LayoutDocument(dc, *sub, item.frame, indent + 12, width - 12, depth + 1);
      NewLine(0);
      m_y += 6;
      m_left = left;
      m_x = m_left;
      RECT& rc = m_boxes[border].rc;
      rc.bottom = std::max(m_y, top + BaseSize());
      m_y = rc.bottom + 4;
      *lastWasParagraph = true;
      return true;
    }
    default:
      break;
  }
  *lastWasParagraph = false;
  switch (item.kind) {
    case DocItem::kText:
      return LayoutText(dc, item, frame, offset, stop);
    case DocItem::kImage:
      SetWord(L"[" + item.text + L"]");
      Place(dc, DocItem::kImage, item, frame, 3, 2, 0, true);
      break;
    case DocItem::kInput:
      SetWord(item.text);
      Place(dc, DocItem::kInput, item, frame, 4, 3, static_cast<int>(200 * m_zoom), true);
      break;
    case DocItem::kButton:
      SetWord(item.text);
      Place(dc, DocItem::kButton, item, frame, 8, 3, 0, true);
      break;
    default:
      break;
  }
  return true;
}

bool PageView::LayoutText(HDC dc, const DocItem& item, int frame, size_t* offset, const Stop* stop) {
  const std::wstring& text = item.text;
  m_word.clear();
  if (!item.pre) {
    // Words (and single CJK characters), spaces between them collapsed.
    bool space = false;
    auto flush = [&]() {
      if (m_word.empty()) return;
      Place(dc, DocItem::kText, item, frame, 0, 0, 0, space || m_pendingSpace);
      m_pendingSpace = false;
      space = false;
      m_word.clear();
    };
    for (size_t i = *offset; i < text.size(); ++i) {
      wchar_t c = text[i];
      if (IsSpace(c)) {
        bool placed = !m_word.empty();
        flush();
        if (placed && Stopped(stop)) {
          *offset = i;
          return false;
        }
        space = true;
      } else if (IsControl(c)) {
        continue;
      } else if (BreaksAnywhere(c)) {
        flush();
        m_word += c;
        flush();
        if (Stopped(stop)) {
          *offset = i + 1;
          return false;
        }
      } else {
        m_word += c;
      }
    }
    flush();
    if (space) m_pendingSpace = true;
    return true;
  }
  // Preformatted: runs of spaces are kept as boxes of their own, a line
  // break ends the line (an empty line still takes its height), tabs reach
  // the next multiple of eight characters.
  bool spaces = false;  // the run in m_word is spaces
  int height = m_fonts.Height(dc, FontOf(ItemFont(item, DocItem::kText)));
  auto flush = [&]() {
    if (m_word.empty()) return;
    Place(dc, DocItem::kText, item, frame, 0, 0, 0, m_pendingSpace);
    m_pendingSpace = false;
    m_word.clear();
  };
  for (size_t i = *offset; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    if (c == L'\n' || c == L'\r') {
      flush();
      if (m_x > m_left)
        NewLine(0);
      else
        BlankLine(height);
      m_afterHardBreak = true;
      if (Stopped(stop)) {
        *offset = i + 1;
        return false;
      }
      continue;
    }
    if (c == L' ' || c == L'\t') {
      if (!spaces) flush();
      spaces = true;
      int n = c == L'\t' ? kTabWidth - m_column % kTabWidth : 1;
      m_word.append(n, L' ');
      m_column += n;
      continue;
    }
    if (IsControl(c)) continue;
    if (spaces) flush();
    spaces = false;
    m_word += c;
    ++m_column;
  }
  flush();
  return true;
}

void PageView::SetWord(const std::wstring& text) {
  m_word.clear();
  for (wchar_t c : text)
    if (!IsControl(c)) m_word += c;
}

void PageView::Place(HDC dc, int kind, const DocItem& item, int frame, int padX, int padY, int minWidth,
                     bool spaceBefore) {
  int fontBits = ItemFont(item, kind);
  // Placeholders are framed, not underlined.
  HFONT font = FontOf(kind == DocItem::kText ? fontBits : fontBits & ~kFontLink);
  int size = fontBits & kFontSizeMask;
  int w = std::max(m_fonts.Width(dc, font, m_word.data(), m_word.size()) + 2 * padX, minWidth);
  int h = (m_word.empty() ? size : m_fonts.Height(dc, font)) + 2 * padY;
  int gap = (spaceBefore && m_x > m_left) ? m_fonts.Width(dc, font, L" ", 1) : 0;
  // Text that would not fit even a line of its own, or that may end a line
  // within itself, is broken; other text moves to the next line whole.
  if (m_x + gap + w > m_right && (kind == DocItem::kText || kind == kTitleKind) &&
      (w > m_right - m_left || NeedsWordBreaker(m_word)))
    PlaceLeadingPieces(dc, kind, item, frame, font, fontBits, h, &w, &gap);
  if (m_x + gap + w > m_right && m_x > m_left) {
    WrapLine();
    gap = 0;
  }
  PutBox(kind, item, frame, fontBits, gap, w, h);
}

void PageView::PlaceLeadingPieces(HDC dc, int kind, const DocItem& item, int frame, HFONT font, int fontBits,
                                  int h, int* w, int* gap) {
  std::wstring word;
  word.swap(m_word);
  size_t n = word.size();
  std::vector<bool> clusters, breaks;
  line_breaks::ClusterStarts(word.data(), n, &clusters);
  if (NeedsWordBreaker(word))
    line_breaks::SoftBreaks(word.data(), n, &breaks);
  else
    breaks.assign(n, false);
  // The width of word[0, i) at each cluster's start and at the end.
  std::vector<int> before(n + 1, 0);
  for (size_t i = 0; i < n;) {
    size_t next = i + 1;
    while (next < n && !clusters[next]) ++next;
    int width = m_fonts.Width(dc, font, word.data() + i, next - i);
    for (size_t k = i + 1; k <= next; ++k) before[k] = before[i] + width;
    i = next;
  }
  size_t start = 0;
  for (;;) {
    int avail = m_right - m_x - *gap;
    if (before[n] - before[start] <= avail) break;
    // The furthest place where a line may end with what comes before it on
    // this line.
    size_t cut = 0;
    for (size_t i = start + 1; i < n && before[i] - before[start] <= avail; ++i)
      if (breaks[i] && clusters[i]) cut = i;
    if (!cut && m_x > m_left) {
      WrapLine();
      *gap = 0;
      continue;
    }
    if (!cut) {
      // Wider than a whole line: as many clusters as fit, at least one.
      for (size_t i = start + 1; i < n && (!cut || before[i] - before[start] <= avail); ++i)
        if (clusters[i]) cut = i;
      if (!cut) break;
    }
    m_word = word.substr(start, cut - start);
    PutBox(kind, item, frame, fontBits, *gap, before[cut] - before[start], h);
    WrapLine();
    *gap = 0;
    start = cut;
  }
  m_word = word.substr(start);
  *w = before[n] - before[start];
}

void PageView::PutBox(int kind, const DocItem& item, int frame, int fontBits, int gap, int w, int h) {
  if (gap && !m_shown.empty() && m_shown.back() != L'\n') m_shown += L' ';
  m_x += gap;
  int src = -1;
  if (!item.src.empty()) {
    m_sources.push_back(item.src);
    src = static_cast<int>(m_sources.size()) - 1;
  }
  AddBox(Box{{m_x, m_y, m_x + w, m_y + h},
             static_cast<int>(m_shown.size()),
             static_cast<int>(m_word.size()),
             fontBits,
             frame,
             item.link,
             src,
             static_cast<signed char>(kind),
             item.editable});
  m_shown += m_word;
  m_x += w;
  m_lineHeight = std::max(m_lineHeight, h);
  m_afterHardBreak = false;
}

void PageView::WrapLine() {
  // A preformatted line keeps counting its columns.
  int column = m_column;
  NewLine(0);
  m_column = column;
}

void PageView::NewLine(int extraGap) {
  if (m_x > m_left || extraGap) {
    m_y += (m_lineHeight ? m_lineHeight : BaseSize() + 4) + extraGap;
    if (!m_shown.empty() && m_shown.back() != L'\n') m_shown += L'\n';
  }
  m_x = m_left;
  m_lineHeight = 0;
  m_pendingSpace = false;
  m_column = 0;
  m_afterHardBreak = false;
}

void PageView::BlankLine(int height) {
  m_y += height;
  m_shown += L'\n';
  m_x = m_left;
  m_lineHeight = 0;
  m_pendingSpace = false;
  m_column = 0;
}

void PageView::LayoutTo(HWND hwnd, int y) {
  Layout(hwnd, Stop{y, 0});
}

void PageView::LayoutWhole(HWND hwnd) {
  Layout(hwnd, Stop{INT_MAX, 0});
}

bool PageView::Work(HWND hwnd, int budgetMs) {
  if (!m_doc) return false;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  LONGLONG deadline = Now() + frequency.QuadPart * budgetMs / 1000;
  // The visible part was still being laid out: show what came.
  bool visibleGrew = m_dirty || m_contentHeight < m_scrollY + m_viewHeight;
  Layout(hwnd, Stop{INT_MAX, deadline});
  if (hwnd && visibleGrew) InvalidateRect(hwnd, nullptr, FALSE);
  return WorkRemains();
}
