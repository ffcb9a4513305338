/*
 * Gives the page view its window side: painting, hit-testing, scrolling, selection and find, all
 * over the boxes that the layout appends to m_boxes and the text it appends to m_shown. Each entry
 * point first calls Layout, either down to the bottom of what it needs or over the whole page, and
 * only then reads the boxes. Lookups rely on the boxes being sorted both by their tops and by
 * their textStart, so they can use binary search. Selection is a range of box indices, and find
 * results are offsets into m_shown, so both refer to whatever the layout last produced.
 */
#include "platform/cef/engine/page_view.h"

#include <algorithm>
#include <climits>

#include "platform/cef/engine/text_util.h"

namespace {

const COLORREF kTextColor = RGB(0x20, 0x20, 0x20);
const COLORREF kLinkColor = RGB(0x1a, 0x0d, 0xab);
const COLORREF kSelectionColor = RGB(0xb4, 0xd5, 0xfe);
// The match that Find last stepped to is drawn in kActiveMatchColor, and every other match in
// kMatchColor.
const COLORREF kMatchColor = RGB(0xff, 0xf1, 0x76);
const COLORREF kActiveMatchColor = RGB(0xff, 0x96, 0x32);
const COLORREF kPlaceholderColor = RGB(0x80, 0x80, 0x80);
// The work timer's period; a slice longer than that makes the next one
// follow as soon as the window has nothing else to do.
const UINT kWorkIntervalMs = 1;

// Kinds whose boxes carry text for DrawnTextForTesting; -1 is the title line's kind, and rule and
// frame boxes are left out.
bool IsTextKind(int kind) {
  return kind == -1 || kind == DocItem::kText || kind == DocItem::kImage || kind == DocItem::kInput ||
         kind == DocItem::kButton;
}

}  // namespace

PageView::PageView() {}

PageView::~PageView() {}

// Resets every piece of per-document state; m_dirty together with m_laidOut false makes the next
// Layout start from the top.
void PageView::SetDocument(std::shared_ptr<HtmlDocument> doc) {
  m_doc = doc;
  m_frames.clear();
  m_scrollY = 0;
  m_selStart = m_selEnd = m_selAnchor = -1;
  m_matches.clear();
  m_active = -1;
  m_findText.clear();
  m_dirty = true;
  m_laidOut = false;
  // A zeroed SCROLLINFO has cbSize 0, so UpdateScrollBar's unchanged check cannot match and the
  // bar is set anew.
  m_shownScroll = SCROLLINFO();
  m_firstPaint = FirstPaint();
}

// A frame's content is laid out inline with the page, so the whole page has to be laid out again.
void PageView::SetFrameDocument(int index, std::shared_ptr<HtmlDocument> doc) {
  m_frames[index] = doc;
  m_dirty = true;
}

std::shared_ptr<HtmlDocument> PageView::FrameDocument(int index) const {
  auto it = m_frames.find(index);
  return it == m_frames.end() ? nullptr : it->second;
}

void PageView::SetZoomFactor(double factor) {
  // Exact comparison: setting the same factor keeps the current layout.
  if (factor == m_zoom) return;
  m_zoom = factor;
  m_dirty = true;
}

void PageView::Invalidate(HWND hwnd) {
  m_dirty = true;
  // Without a window only the mark is set; with one, the work timer drives Work to lay out the
  // rest.
  if (!hwnd) return;
  InvalidateRect(hwnd, nullptr, FALSE);
  SetTimer(hwnd, kWorkTimer, kWorkIntervalMs, nullptr);
}

// With a window, the client width is used, but never less than 100, so the line keeps 84 pixels
// between the two 8-pixel margins.
int PageView::ViewWidth(HWND hwnd) const {
  if (!hwnd) return m_width > 0 ? m_width : 800;
  RECT client = {0, 0, 0, 0};
  GetClientRect(hwnd, &client);
  return std::max<int>(client.right - client.left, 100);
}

void PageView::UpdateScrollBar(HWND hwnd) {
  if (!hwnd) return;
  // Example: content 1200 high in a 500-high view gives a maximum scroll of 700, nMax 1199 (the
  // range is inclusive) and nPage 500.
  int maxScroll = std::max(0, m_contentHeight - m_viewHeight);
  // While the tail is still being laid out the page only grows.
  if (m_laidOut && m_scrollY > maxScroll) m_scrollY = maxScroll;
  SCROLLINFO si = {};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = std::max(0, m_contentHeight - 1);
  si.nPage = static_cast<UINT>(std::max(0, m_viewHeight));
  si.nPos = m_scrollY;
  // The window's bar is only touched when range, page or position changed; cbSize 0 means it was
  // never set.
  if (si.nMax == m_shownScroll.nMax && si.nPage == m_shownScroll.nPage && si.nPos == m_shownScroll.nPos &&
      m_shownScroll.cbSize)
    return;
  m_shownScroll = si;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Half-open search by top that relies on the layout appending boxes in top order, a frame border
// before its content.
void PageView::BoxesBetween(int top, int bottom, int* first, int* last) const {
  // The boxes are in the order of their tops.
  auto begin =
      std::lower_bound(m_boxes.begin(), m_boxes.end(), top, [](const Box& b, int y) { return b.rc.top < y; });
  auto end = std::lower_bound(begin, m_boxes.end(), bottom, [](const Box& b, int y) { return b.rc.top < y; });
  *first = static_cast<int>(begin - m_boxes.begin());
  *last = static_cast<int>(end - m_boxes.begin());
}

// Example: boxes starting at 0, 5 and 9 with pos 7 make upper_bound land on index 2, so 1 is
// returned; a pos before the first start gives -1.
int PageView::BoxAtText(int pos) const {
  // The last box that starts at or before `pos`; boxes start in text order.
  auto it = std::upper_bound(m_boxes.begin(), m_boxes.end(), pos,
                             [](int p, const Box& b) { return p < b.textStart; });
  if (it == m_boxes.begin()) return -1;
  return static_cast<int>(it - m_boxes.begin()) - 1;
}

// m_matches is ascending. A match at m overlaps [start, end) when m + len > start and m < end.
// Example: with len 3 and box [10, 15), upper_bound(7) skips 6 (which ends at 9) and finds 8, and
// 8 < 15.
bool PageView::BoxMatched(int box) const {
  if (m_matches.empty()) return false;
  const Box& b = m_boxes[box];
  int start = b.textStart, end = b.textStart + b.textLength;
  int len = static_cast<int>(m_findText.size());
  // The first match that ends after the box starts.
  auto it = std::upper_bound(m_matches.begin(), m_matches.end(), start - len);
  return it != m_matches.end() && *it < end;
}

void PageView::Paint(HWND hwnd, HDC target, const RECT& clip) {
  RECT client;
  GetClientRect(hwnd, &client);
  int w = client.right, h = client.bottom;
  // Lays out down to the window's bottom before any box is read, then draws into an off-screen
  // bitmap.
  Layout(hwnd, Stop{m_scrollY + h, 0});
  if (w <= 0 || h <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bmp = CreateCompatibleBitmap(target, w, h);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(dc, &client, white);
  SetBkMode(dc, TRANSPARENT);
  int activeStart = m_active >= 0 ? m_matches[m_active] : -1;
  int findLen = static_cast<int>(m_findText.size());
  // Frame borders are drawn from their own list because their tops can lie far above the visible
  // range that BoxesBetween searches.
  for (int i : m_frameBoxes) {
    RECT rc = m_boxes[i].rc;
    OffsetRect(&rc, 0, -m_scrollY);
    if (rc.bottom < 0 || rc.top > h) continue;
    HBRUSH grey = CreateSolidBrush(RGB(0xc0, 0xc0, 0xc0));
    FrameRect(dc, &rc, grey);
    DeleteObject(grey);
  }
  int first = 0, last = 0;
  // Starting m_maxBoxHeight above the view also catches boxes whose top is above but whose body
  // reaches in; with scroll 400 and tallest box 30, tops from 370 down to 400 + h count.
  BoxesBetween(m_scrollY - m_maxBoxHeight, m_scrollY + h + 1, &first, &last);
  bool drewText = false;
  for (int i = first; i < last; ++i) {
    const Box& b = m_boxes[i];
    RECT rc = b.rc;
    OffsetRect(&rc, 0, -m_scrollY);
    if (rc.bottom < 0 || rc.top > h || b.kind == DocItem::kFrame) continue;
    bool link = (b.font & kFontLink) != 0;
    if (b.kind == DocItem::kRule) {
      HBRUSH grey = CreateSolidBrush(RGB(0xcc, 0xcc, 0xcc));
      FillRect(dc, &rc, grey);
      DeleteObject(grey);
      continue;
    }
    COLORREF highlight = CLR_INVALID;
    if (InSelection(i)) highlight = kSelectionColor;
    // A match overrides the selection colour.
    if (BoxMatched(i)) {
      bool active =
          activeStart >= 0 && activeStart < b.textStart + b.textLength && activeStart + findLen > b.textStart;
      highlight = active ? kActiveMatchColor : kMatchColor;
    }
    if (highlight != CLR_INVALID) {
      HBRUSH brush = CreateSolidBrush(highlight);
      FillRect(dc, &rc, brush);
      DeleteObject(brush);
    }
    // Placeholders lose the link underline; their frame marks them instead.
    HFONT font = FontOf(b.kind == DocItem::kText ? b.font : b.font & ~kFontLink);
    HGDIOBJ old = SelectObject(dc, font);
    COLORREF color = link ? kLinkColor : kTextColor;
    const wchar_t* text = m_shown.data() + b.textStart;
    if (b.kind == DocItem::kImage || b.kind == DocItem::kInput || b.kind == DocItem::kButton) {
      HBRUSH border = CreateSolidBrush(b.kind == DocItem::kImage ? kPlaceholderColor : RGB(0x76, 0x76, 0x76));
      FrameRect(dc, &rc, border);
      DeleteObject(border);
      if (b.kind == DocItem::kImage) color = link ? kLinkColor : kPlaceholderColor;
      RECT inner = rc;
      InflateRect(&inner, -3, -2);
      SetTextColor(dc, color);
      DrawTextW(
          dc, text, b.textLength, &inner,
          DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (b.kind == DocItem::kButton ? DT_CENTER : DT_LEFT));
    } else {
      SetTextColor(dc, color);
      TextOutW(dc, rc.left, rc.top, text, b.textLength);
    }
    if (b.textLength > 0) drewText = true;
    SelectObject(dc, old);
  }
  // Only the clip rectangle is copied, though the whole client area was drawn.
  BitBlt(target, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, dc, clip.left, clip.top,
         SRCCOPY);
  SelectObject(dc, oldBmp);
  DeleteObject(bmp);
  DeleteDC(dc);
  // Recorded once per document; SetDocument clears it.
  if (drewText && !m_firstPaint.painted && m_doc) {
    m_firstPaint.painted = true;
    m_firstPaint.laidOutWhole = m_laidOut;
    m_firstPaint.read = m_doc->ParsedLength();
    m_firstPaint.total = m_doc->source.size();
  }
}

std::wstring PageView::DrawnTextForTesting(HWND hwnd, int* right) {
  RECT client;
  GetClientRect(hwnd, &client);
  Layout(hwnd, Stop{m_scrollY + client.bottom, 0});
  int first = 0, last = 0;
  BoxesBetween(m_scrollY - m_maxBoxHeight, m_scrollY + client.bottom + 1, &first, &last);
  std::wstring out;
  int lineTop = INT_MIN, lineHeight = 0, lineRight = 0;
  if (right) *right = 0;
  for (int i = first; i < last; ++i) {
    const Box& b = m_boxes[i];
    if (!IsTextKind(b.kind) || b.rc.bottom <= m_scrollY || b.rc.top >= m_scrollY + client.bottom) continue;
    if (b.rc.top != lineTop) {
      if (lineTop != INT_MIN) {
        // A gap of a whole line or more shows as an empty line.
        int empty = lineHeight > 0 ? (b.rc.top - lineTop) / lineHeight - 1 : 0;
        out.append(1 + std::max(0, empty), L'\n');
      }
      lineTop = b.rc.top;
      lineHeight = 0;
    } else if (b.rc.left > lineRight) {
      out += L' ';
    }
    out += BoxText(b);
    lineRight = b.rc.right;
    if (right) *right = std::max<int>(*right, b.rc.right);
    lineHeight = std::max<int>(lineHeight, b.rc.bottom - b.rc.top);
  }
  return out;
}

PageView::Hit PageView::HitTest(HWND hwnd, POINT client) {
  // Page coordinates; layout only needs to reach the point.
  POINT p = {client.x, client.y + m_scrollY};
  Layout(hwnd, Stop{p.y, 0});
  Hit hit;
  int first = 0, last = 0;
  BoxesBetween(p.y - m_maxBoxHeight, p.y + 1, &first, &last);
  for (int i = first; i < last; ++i) {
    const Box& b = m_boxes[i];
    if (b.kind == DocItem::kRule || b.kind == DocItem::kFrame) continue;
    if (!PtInRect(&b.rc, p)) continue;
    hit.box = i;
    hit.frame = b.frame;
    hit.link = b.link;
    hit.image = b.kind == DocItem::kImage;
    hit.editable = b.editable;
    if (b.src >= 0) hit.imageSrc = m_sources[b.src];
    hit.text = BoxText(b);
    return hit;
  }
  // Between words: the nearest box of the same line, for selection.
  int best = -1, bestDist = 1 << 30;
  for (int i = first; i < last; ++i) {
    const Box& b = m_boxes[i];
    if (b.kind == DocItem::kRule || b.kind == DocItem::kFrame) continue;
    if (p.y < b.rc.top || p.y >= b.rc.bottom) continue;
    int d = p.x < b.rc.left ? b.rc.left - p.x : (p.x >= b.rc.right ? p.x - b.rc.right : 0);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  if (best >= 0) {
    hit.box = best;
    hit.frame = m_boxes[best].frame;
  }
  return hit;
}

void PageView::ScrollTo(HWND hwnd, int y) {
  // What the new position shows is laid out first.
  Layout(hwnd, Stop{y + m_viewHeight, 0});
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
  // At zoom 1 a line is 24 pixels; a page is the view minus one line, at least one line, so a
  // 500-high view moves 476.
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
      // The whole page is laid out first so the content height is final.
      LayoutWhole(hwnd);
      ScrollTo(hwnd, m_contentHeight);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The drag position is read back from the scroll bar.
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

// Starts with no selection; ExtendSelection orders anchor and box into start and end.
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

void PageView::SelectAll(HWND hwnd) {
  // Laid out whole so the last index covers the page.
  LayoutWhole(hwnd);
  if (m_boxes.empty()) return;
  m_selAnchor = 0;
  m_selStart = 0;
  m_selEnd = static_cast<int>(m_boxes.size()) - 1;
}

bool PageView::InSelection(int box) const {
  return HasSelection() && box >= m_selStart && box <= m_selEnd;
}

std::wstring PageView::SelectedText() const {
  // The end is checked against m_boxes because a fresh layout may have fewer boxes. The result is
  // the contiguous span of m_shown, spaces and newlines between boxes included.
  if (!HasSelection() || m_selEnd >= static_cast<int>(m_boxes.size())) return std::wstring();
  int start = m_boxes[m_selStart].textStart;
  const Box& last = m_boxes[m_selEnd];
  int end = last.textStart + last.textLength;
  return m_shown.substr(start, end - start);
}

std::wstring PageView::ShownText() {
  LayoutWhole(nullptr);
  return m_shown;
}

void PageView::EnsureVisible(HWND hwnd, const RECT& rc) {
  // Keeps kMargin of room; ScrollTo clamps to the range.
  if (rc.top < m_scrollY)
    ScrollTo(hwnd, rc.top - kMargin);
  else if (rc.bottom > m_scrollY + m_viewHeight)
    ScrollTo(hwnd, rc.bottom - m_viewHeight + kMargin);
}

int PageView::Find(HWND hwnd, const std::wstring& text, bool forward, bool matchCase, bool findNext,
                   int* ordinal, RECT* rect) {
  // Matches are offsets into m_shown, so the whole page is laid out first.
  LayoutWhole(hwnd);
  *ordinal = 0;
  SetRectEmpty(rect);
  // A continued search needs the same text and case and existing matches; any other call searches
  // again from the start.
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
      // Advancing by the needle's size makes matches non-overlapping: "aa" in "aaa" matches only
      // at 0.
      while ((pos = hay.find(needle, pos)) != std::wstring::npos) {
        m_matches.push_back(static_cast<int>(pos));
        pos += needle.size();
      }
    }
    if (!m_matches.empty()) m_active = forward ? 0 : static_cast<int>(m_matches.size()) - 1;
  } else {
    int n = static_cast<int>(m_matches.size());
    // Wraps around: with 3 matches, forward from 2 gives 0 and backward from 0 gives 2.
    m_active = forward ? (m_active + 1) % n : (m_active + n - 1) % n;
  }
  if (m_active >= 0) {
    *ordinal = m_active + 1;
    int box = BoxAtText(m_matches[m_active]);
    if (box >= 0) {
      *rect = m_boxes[box].rc;
      // Scrolls first, so the rectangle given back is in client coordinates after the scroll.
      EnsureVisible(hwnd, m_boxes[box].rc);
      OffsetRect(rect, 0, -m_scrollY);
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

// Case-sensitive and first occurrence only. When the offset falls between boxes (on an added space
// or newline), the walk reaches a later start and answers false.
bool PageView::PointOfText(HWND hwnd, const std::wstring& text, POINT* client) {
  LayoutWhole(hwnd);
  size_t pos = m_shown.find(text);
  if (pos == std::wstring::npos) return false;
  for (int i = BoxAtText(static_cast<int>(pos)); i >= 0 && i < static_cast<int>(m_boxes.size()); ++i) {
    const Box& b = m_boxes[i];
    if (b.textStart > static_cast<int>(pos)) break;
    // Rule and frame boxes hold no text, so they are skipped.
    if (b.kind == DocItem::kRule || b.kind == DocItem::kFrame) continue;
    if (static_cast<int>(pos) < b.textStart + b.textLength) {
      EnsureVisible(hwnd, b.rc);
      client->x = (b.rc.left + b.rc.right) / 2;
      client->y = (b.rc.top + b.rc.bottom) / 2 - m_scrollY;
      return true;
    }
  }
  return false;
}
