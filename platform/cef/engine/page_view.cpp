#include "platform/cef/engine/page_view.h"

#include <algorithm>
#include <cwctype>

#include "platform/cef/engine/text_util.h"

namespace {

const int kMargin = 8;
const int kBaseFontPx = 16;
const COLORREF kTextColor = RGB(0x20, 0x20, 0x20);
const COLORREF kLinkColor = RGB(0x1a, 0x0d, 0xab);
const COLORREF kSelectionColor = RGB(0xb4, 0xd5, 0xfe);
const COLORREF kMatchColor = RGB(0xff, 0xf1, 0x76);
const COLORREF kActiveMatchColor = RGB(0xff, 0x96, 0x32);
const COLORREF kPlaceholderColor = RGB(0x80, 0x80, 0x80);

// CJK text has no spaces; every character may start a new line.
bool BreaksAnywhere(wchar_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// Splits text into words (and single CJK characters); `spaceBefore` tells
// whether whitespace preceded each one.
void SplitWords(const std::wstring& text, bool pre, std::vector<std::wstring>* words,
                std::vector<bool>* spaceBefore, bool* trailingSpace) {
  std::wstring cur;
  bool space = false;
  auto flush = [&]() {
    if (!cur.empty()) {
      words->push_back(cur);
      spaceBefore->push_back(space);
      cur.clear();
      space = false;
    }
  };
  for (wchar_t c : text) {
    bool ws = pre ? (c == L' ' || c == L'\t') : (iswspace(c) || c == 0xA0);
    if (ws) {
      flush();
      space = true;
      if (pre) {
        // Keep runs of spaces in preformatted text.
        words->push_back(L" ");
        spaceBefore->push_back(false);
        space = false;
      }
      continue;
    }
    if (BreaksAnywhere(c)) {
      flush();
      cur += c;
      flush();
      continue;
    }
    cur += c;
  }
  flush();
  *trailingSpace = space;
}

}  // namespace

PageView::PageView() {}

PageView::~PageView() {
  for (auto& f : m_fonts) DeleteObject(f.second);
}

void PageView::SetDocument(std::shared_ptr<HtmlDocument> doc) {
  m_doc = doc;
  m_frames.clear();
  m_scrollY = 0;
  m_selStart = m_selEnd = m_selAnchor = -1;
  m_matches.clear();
  m_active = -1;
  m_findText.clear();
  m_dirty = true;
}

void PageView::SetFrameDocument(int index, std::shared_ptr<HtmlDocument> doc) {
  m_frames[index] = doc;
  m_dirty = true;
}

std::shared_ptr<HtmlDocument> PageView::FrameDocument(int index) const {
  auto it = m_frames.find(index);
  return it == m_frames.end() ? nullptr : it->second;
}

void PageView::SetZoomFactor(double factor) {
  if (factor == m_zoom) return;
  m_zoom = factor;
  m_dirty = true;
}

HFONT PageView::Font(int size, bool bold, bool underline) {
  FontKey key{size, bold, underline};
  auto it = m_fonts.find(key);
  if (it != m_fonts.end()) return it->second;
  HFONT font = CreateFontW(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  m_fonts[key] = font;
  return font;
}

void PageView::Invalidate(HWND hwnd) {
  m_dirty = true;
  if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void PageView::Layout(HWND hwnd) {
  RECT client = {0, 0, 0, 0};
  if (hwnd) GetClientRect(hwnd, &client);
  int width = std::max<int>(client.right - client.left, 100);
  if (!hwnd) width = m_width > 0 ? m_width : 800;
  int viewHeight = client.bottom - client.top;
  if (hwnd && viewHeight != m_viewHeight) {
    m_viewHeight = viewHeight;
    if (!m_dirty && width == m_width) UpdateScrollBar(hwnd);
  }
  if (!m_dirty && width == m_width) return;
  m_width = width;
  m_dirty = false;
  m_boxes.clear();
  m_shown.clear();
  m_x = m_left = kMargin;
  m_right = width - kMargin;
  m_y = kMargin;
  m_lineHeight = 0;
  m_line = 0;
  m_pendingSpace = false;
  HDC dc = GetDC(hwnd);
  if (m_doc) {
    // The title line.
    if (!m_doc->title.empty()) {
      int size = static_cast<int>(kBaseFontPx * 1.5 * m_zoom);
      HFONT old = static_cast<HFONT>(SelectObject(dc, Font(size, true, false)));
      SIZE sz = {0, 0};
      GetTextExtentPoint32W(dc, m_doc->title.c_str(), static_cast<int>(m_doc->title.size()), &sz);
      SelectObject(dc, old);
      Box b;
      b.rc = {m_x, m_y, m_x + sz.cx, m_y + sz.cy};
      b.text = m_doc->title;
      b.kind = -1;
      b.font = size | (1 << 20);
      b.frame = -1;
      b.link = -1;
      b.editable = false;
      b.textStart = 0;
      b.line = m_line;
      m_boxes.push_back(b);
      m_shown = m_doc->title + L"\n";
      m_y += sz.cy + static_cast<int>(kBaseFontPx * m_zoom);
      ++m_line;
    }
    LayoutDocument(dc, *m_doc, -1, 0, m_right - m_left, 0);
  }
  ReleaseDC(hwnd, dc);
  m_contentHeight = m_y + m_lineHeight + kMargin;
  UpdateScrollBar(hwnd);
}

void PageView::LayoutDocument(HDC dc, const HtmlDocument& doc, int frame, int indent, int width, int depth) {
  int baseSize = std::max(6, static_cast<int>(kBaseFontPx * m_zoom));
  int left = m_left;
  auto newLine = [&](int extraGap) {
    if (m_x > m_left || extraGap) {
      m_y += (m_lineHeight ? m_lineHeight : baseSize + 4) + extraGap;
      if (!m_shown.empty() && m_shown.back() != L'\n') m_shown += L'\n';
      ++m_line;
    }
    m_x = m_left;
    m_lineHeight = 0;
    m_pendingSpace = false;
  };
  bool lastWasParagraph = true;
  for (const DocItem& item : doc.items) {
    switch (item.kind) {
      case DocItem::kLineBreak:
        if (m_x > m_left)
          newLine(0);
        else if (!item.pre && !lastWasParagraph && false)
          newLine(0);
        continue;
      case DocItem::kParagraph:
        if (!lastWasParagraph) newLine(baseSize / 2);
        lastWasParagraph = true;
        continue;
      case DocItem::kRule: {
        newLine(0);
        Box b{{m_left, m_y + 4, m_right, m_y + 6}, L"",   DocItem::kRule, baseSize, frame, -1, false, L"",
              static_cast<int>(m_shown.size()),    m_line};
        m_boxes.push_back(b);
        m_y += 10;
        continue;
      }
      case DocItem::kFrame: {
        newLine(0);
        int top = m_y;
        std::shared_ptr<HtmlDocument> sub = depth < 3 ? FrameDocument(item.frame) : nullptr;
        m_left = left + indent + 12;
        m_x = m_left;
        m_y += 6;
        if (sub) LayoutDocument(dc, *sub, item.frame, indent + 12, width - 12, depth + 1);
        newLine(0);
        m_y += 6;
        m_left = left;
        m_x = m_left;
        // The frame's border: a box spanning the frame, drawn first.
        Box b{{left + indent + 2, top, m_right - 2, std::max(m_y, top + baseSize)},
              L"",
              DocItem::kFrame,
              baseSize,
              frame,
              -1,
              false,
              L"",
              static_cast<int>(m_shown.size()),
              m_line};
        m_boxes.push_back(b);
        m_y = b.rc.bottom + 4;
        lastWasParagraph = true;
        continue;
      }
      default:
        break;
    }
    lastWasParagraph = false;
    int size = baseSize;
    bool bold = item.bold;
    static const double kHeading[] = {1.0, 2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
    if (item.heading >= 1 && item.heading <= 6) {
      size = std::max(6, static_cast<int>(kBaseFontPx * kHeading[item.heading] * m_zoom));
      bold = true;
    }
    bool isLink = item.link >= 0;
    HFONT font = Font(size, bold, isLink && item.kind == DocItem::kText);
    HFONT old = static_cast<HFONT>(SelectObject(dc, font));
    SIZE spaceSize = {0, 0};
    GetTextExtentPoint32W(dc, L" ", 1, &spaceSize);
    auto place = [&](const std::wstring& text, int kind, int padX, int padY, int minWidth, bool spaceBefore) {
      SIZE sz = {0, 0};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
      int w = std::max<int>(sz.cx + 2 * padX, minWidth);
      int h = sz.cy + 2 * padY;
      if (h == 2 * padY) h += size;
      int gap = (spaceBefore && m_x > m_left) ? spaceSize.cx : 0;
      if (m_x + gap + w > m_right && m_x > m_left) {
        newLine(0);
        gap = 0;
      }
      if (gap && !m_shown.empty() && m_shown.back() != L'\n') m_shown += L' ';
      m_x += gap;
      Box b{{m_x, m_y, m_x + w, m_y + h},
            text,
            kind,
            size | (bold ? 1 << 20 : 0) | (isLink ? 1 << 21 : 0),
            frame,
            item.link,
            item.editable,
            item.src,
            static_cast<int>(m_shown.size()),
            m_line};
      m_boxes.push_back(b);
      m_shown += text;
      m_x += w;
      m_lineHeight = std::max(m_lineHeight, h);
    };
    if (item.kind == DocItem::kText) {
      std::vector<std::wstring> words;
      std::vector<bool> spaces;
      bool trailing = false;
      SplitWords(item.text, item.pre, &words, &spaces, &trailing);
      if (words.empty() && trailing) m_pendingSpace = true;
      for (size_t k = 0; k < words.size(); ++k) {
        bool sp = spaces[k] || (k == 0 && m_pendingSpace);
        place(words[k], DocItem::kText, 0, 0, 0, sp);
        m_pendingSpace = false;
      }
      if (trailing) m_pendingSpace = true;
      if (item.pre && !item.text.empty() && item.text.back() == L'\n') newLine(0);
    } else if (item.kind == DocItem::kImage) {
      place(L"[" + item.text + L"]", DocItem::kImage, 3, 2, 0, true);
    } else if (item.kind == DocItem::kInput) {
      place(item.text, DocItem::kInput, 4, 3, static_cast<int>(200 * m_zoom), true);
    } else if (item.kind == DocItem::kButton) {
      place(item.text, DocItem::kButton, 8, 3, 0, true);
    }
    SelectObject(dc, old);
  }
  newLine(0);
}

void PageView::UpdateScrollBar(HWND hwnd) {
  if (!hwnd) return;
  int maxScroll = std::max(0, m_contentHeight - m_viewHeight);
  if (m_scrollY > maxScroll) m_scrollY = maxScroll;
  SCROLLINFO si = {};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = std::max(0, m_contentHeight - 1);
  si.nPage = static_cast<UINT>(std::max(0, m_viewHeight));
  si.nPos = m_scrollY;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

bool PageView::BoxMatched(int box) const {
  if (m_matches.empty()) return false;
  const Box& b = m_boxes[box];
  int start = b.textStart, end = b.textStart + static_cast<int>(b.text.size());
  int len = static_cast<int>(m_findText.size());
  for (int m : m_matches)
    if (m < end && m + len > start) return true;
  return false;
}

void PageView::Paint(HWND hwnd, HDC target, const RECT& clip) {
  Layout(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bmp = CreateCompatibleBitmap(target, w, h);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(dc, &client, white);
  SetBkMode(dc, TRANSPARENT);
  int activeStart = m_active >= 0 ? m_matches[m_active] : -1;
  int findLen = static_cast<int>(m_findText.size());
  for (size_t i = 0; i < m_boxes.size(); ++i) {
    const Box& b = m_boxes[i];
    RECT rc = b.rc;
    OffsetRect(&rc, 0, -m_scrollY);
    if (rc.bottom < 0 || rc.top > h) continue;
    int size = b.font & 0xFFFFF;
    bool bold = (b.font & (1 << 20)) != 0;
    bool link = (b.font & (1 << 21)) != 0;
    if (b.kind == DocItem::kRule) {
      HBRUSH grey = CreateSolidBrush(RGB(0xcc, 0xcc, 0xcc));
      FillRect(dc, &rc, grey);
      DeleteObject(grey);
      continue;
    }
    if (b.kind == DocItem::kFrame) {
      HBRUSH grey = CreateSolidBrush(RGB(0xc0, 0xc0, 0xc0));
      FrameRect(dc, &rc, grey);
      DeleteObject(grey);
      continue;
    }
    COLORREF highlight = CLR_INVALID;
    if (InSelection(static_cast<int>(i))) highlight = kSelectionColor;
    if (BoxMatched(static_cast<int>(i))) {
      bool active = activeStart >= 0 && activeStart < b.textStart + static_cast<int>(b.text.size()) &&
                    activeStart + findLen > b.textStart;
      highlight = active ? kActiveMatchColor : kMatchColor;
    }
    if (highlight != CLR_INVALID) {
      HBRUSH brush = CreateSolidBrush(highlight);
      FillRect(dc, &rc, brush);
      DeleteObject(brush);
    }
    HFONT old = static_cast<HFONT>(SelectObject(dc, Font(size, bold, link && b.kind == DocItem::kText)));
    COLORREF color = link ? kLinkColor : kTextColor;
    if (b.kind == DocItem::kImage || b.kind == DocItem::kInput || b.kind == DocItem::kButton) {
      HBRUSH border = CreateSolidBrush(b.kind == DocItem::kImage ? kPlaceholderColor : RGB(0x76, 0x76, 0x76));
      FrameRect(dc, &rc, border);
      DeleteObject(border);
      if (b.kind == DocItem::kImage) color = link ? kLinkColor : kPlaceholderColor;
      RECT inner = rc;
      InflateRect(&inner, -3, -2);
      SetTextColor(dc, color);
      DrawTextW(
          dc, b.text.c_str(), static_cast<int>(b.text.size()), &inner,
          DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (b.kind == DocItem::kButton ? DT_CENTER : DT_LEFT));
    } else {
      SetTextColor(dc, color);
      TextOutW(dc, rc.left, rc.top, b.text.c_str(), static_cast<int>(b.text.size()));
    }
    SelectObject(dc, old);
  }
  BitBlt(target, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, dc, clip.left, clip.top,
         SRCCOPY);
  SelectObject(dc, oldBmp);
  DeleteObject(bmp);
  DeleteDC(dc);
}

PageView::Hit PageView::HitTest(HWND hwnd, POINT client) {
  Layout(hwnd);
  Hit hit;
  POINT p = {client.x, client.y + m_scrollY};
  for (size_t i = 0; i < m_boxes.size(); ++i) {
    const Box& b = m_boxes[i];
    if (b.kind == DocItem::kRule || b.kind == DocItem::kFrame) continue;
    if (!PtInRect(&b.rc, p)) continue;
    hit.box = static_cast<int>(i);
    hit.frame = b.frame;
    hit.link = b.link;
    hit.image = b.kind == DocItem::kImage;
    hit.editable = b.editable;
    hit.imageSrc = b.src;
    hit.text = b.text;
    return hit;
  }
  // Between words: the nearest box of the same line, for selection.
  int best = -1, bestDist = 1 << 30;
  for (size_t i = 0; i < m_boxes.size(); ++i) {
    const Box& b = m_boxes[i];
    if (b.kind == DocItem::kRule || b.kind == DocItem::kFrame) continue;
    if (p.y < b.rc.top || p.y >= b.rc.bottom) continue;
    int d = p.x < b.rc.left ? b.rc.left - p.x : (p.x >= b.rc.right ? p.x - b.rc.right : 0);
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) {
    hit.box = best;
    hit.frame = m_boxes[best].frame;
  }
  return hit;
}

void PageView::ScrollTo(HWND hwnd, int y) {
  Layout(hwnd);
  int maxScroll = std::max(0, m_contentHeight - m_viewHeight);
  int ny = std::max(0, std::min(y, maxScroll));
  if (ny == m_scrollY) return;
  m_scrollY = ny;
  UpdateScrollBar(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void PageView::ScrollBy(HWND hwnd, int dy) {
  ScrollTo(hwnd, m_scrollY + dy);
}

void PageView::OnVScroll(HWND hwnd, int code) {
  int line = static_cast<int>(kBaseFontPx * m_zoom * 1.5);
  switch (code) {
    case SB_LINEUP:
      ScrollBy(hwnd, -line);
      break;
    case SB_LINEDOWN:
      ScrollBy(hwnd, line);
      break;
    case SB_PAGEUP:
      ScrollBy(hwnd, -std::max(line, m_viewHeight - line));
      break;
    case SB_PAGEDOWN:
      ScrollBy(hwnd, std::max(line, m_viewHeight - line));
      break;
    case SB_TOP:
      ScrollTo(hwnd, 0);
      break;
    case SB_BOTTOM:
      ScrollTo(hwnd, m_contentHeight);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si = {};
      si.cbSize = sizeof(si);
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(hwnd, SB_VERT, &si);
      ScrollTo(hwnd, si.nTrackPos);
      break;
    }
    default:
      break;
  }
}

void PageView::BeginSelection(int box) {
  m_selAnchor = box;
  m_selStart = m_selEnd = -1;
}

void PageView::ExtendSelection(int box) {
  if (m_selAnchor < 0 || box < 0) return;
  m_selStart = std::min(m_selAnchor, box);
  m_selEnd = std::max(m_selAnchor, box);
}

void PageView::ClearSelection() {
  m_selStart = m_selEnd = m_selAnchor = -1;
}

void PageView::SelectAll() {
  if (m_boxes.empty()) return;
  m_selAnchor = 0;
  m_selStart = 0;
  m_selEnd = static_cast<int>(m_boxes.size()) - 1;
}

bool PageView::InSelection(int box) const {
  return HasSelection() && box >= m_selStart && box <= m_selEnd;
}

std::wstring PageView::SelectedText() const {
  if (!HasSelection() || m_selEnd >= static_cast<int>(m_boxes.size())) return std::wstring();
  int start = m_boxes[m_selStart].textStart;
  const Box& last = m_boxes[m_selEnd];
  int end = last.textStart + static_cast<int>(last.text.size());
  return m_shown.substr(start, end - start);
}

std::wstring PageView::ShownText() {
  Layout(nullptr);
  return m_shown;
}

void PageView::EnsureVisible(HWND hwnd, const RECT& rc) {
  if (rc.top < m_scrollY)
    ScrollTo(hwnd, rc.top - kMargin);
  else if (rc.bottom > m_scrollY + m_viewHeight)
    ScrollTo(hwnd, rc.bottom - m_viewHeight + kMargin);
}

int PageView::Find(HWND hwnd, const std::wstring& text, bool forward, bool matchCase, bool findNext,
                   int* ordinal, RECT* rect) {
  Layout(hwnd);
  *ordinal = 0;
  SetRectEmpty(rect);
  bool sameSearch = findNext && text == m_findText && matchCase == m_findCase && !m_matches.empty();
  if (!sameSearch) {
    m_findText = text;
    m_findCase = matchCase;
    m_matches.clear();
    m_active = -1;
    if (!text.empty()) {
      std::wstring hay = matchCase ? m_shown : text_util::ToLower(m_shown);
      std::wstring needle = matchCase ? text : text_util::ToLower(text);
      size_t pos = 0;
      while ((pos = hay.find(needle, pos)) != std::wstring::npos) {
        m_matches.push_back(static_cast<int>(pos));
        pos += needle.size();
      }
    }
    if (!m_matches.empty()) m_active = forward ? 0 : static_cast<int>(m_matches.size()) - 1;
  } else {
    int n = static_cast<int>(m_matches.size());
    m_active = forward ? (m_active + 1) % n : (m_active + n - 1) % n;
  }
  if (m_active >= 0) {
    *ordinal = m_active + 1;
    int start = m_matches[m_active];
    for (const Box& b : m_boxes) {
      if (start >= b.textStart && start < b.textStart + static_cast<int>(b.text.size()) + 1) {
        *rect = b.rc;
        EnsureVisible(hwnd, b.rc);
        OffsetRect(rect, 0, -m_scrollY);
        break;
      }
    }
  }
  if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
  return static_cast<int>(m_matches.size());
}

void PageView::StopFinding(HWND hwnd, bool clearSelection) {
  m_matches.clear();
  m_active = -1;
  m_findText.clear();
  if (clearSelection) ClearSelection();
  if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

bool PageView::PointOfText(HWND hwnd, const std::wstring& text, POINT* client) {
  Layout(hwnd);
  size_t pos = m_shown.find(text);
  if (pos == std::wstring::npos) return false;
  for (const Box& b : m_boxes) {
    if (b.kind == DocItem::kRule || b.kind == DocItem::kFrame) continue;
    if (static_cast<int>(pos) >= b.textStart &&
        static_cast<int>(pos) < b.textStart + static_cast<int>(b.text.size())) {
      EnsureVisible(hwnd, b.rc);
      client->x = (b.rc.left + b.rc.right) / 2;
      client->y = (b.rc.top + b.rc.bottom) / 2 - m_scrollY;
      return true;
    }
  }
  return false;
}
