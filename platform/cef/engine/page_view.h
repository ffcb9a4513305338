#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cef/engine/font_cache.h"
#include "platform/cef/engine/html_document.h"

// Lays out a document as readable text in a window and paints it: the title
// as a heading, then the text with links underlined, placeholders for images,
// fields, buttons and embedded frames. Handles scrolling, word selection and
// find. Runs on the engine's UI thread only.
//
// The first screen comes first: painting, scrolling and hit-testing lay out
// (and read, while the document is incomplete) only as far down as they
// need; the rest is laid out in slices from the window's work timer
// (kWorkTimer, armed by Invalidate), so a large page shows at once and
// answers the mouse while its tail is still being laid out. Find, select-all
// and the shown text lay out the whole page first.
class PageView {
 public:
  // The window timer that drives the layout of the rest; the window calls
  // Work on it until it answers false.
  static constexpr UINT_PTR kWorkTimer = 0x5A17;

  // What a point of the page holds.
  struct Hit {
    int box = -1;
    int frame = -1;  // -1: the main document
    int link = -1;   // index into that document's links
    bool image = false;
    bool editable = false;
    std::wstring imageSrc;
    std::wstring text;
  };

  // What the first paint that drew text found: how far layout and reading
  // had come.
  struct FirstPaint {
    bool painted = false;
    bool laidOutWhole = false;
    size_t read = 0;   // characters of the source read by then
    size_t total = 0;  // characters of the source
  };

  PageView();
  ~PageView();

  void SetDocument(std::shared_ptr<HtmlDocument> doc);
  std::shared_ptr<HtmlDocument> Document() const { return m_doc; }
  // The document shown in embedded frame `index` (null: empty).
  void SetFrameDocument(int index, std::shared_ptr<HtmlDocument> doc);
  std::shared_ptr<HtmlDocument> FrameDocument(int index) const;
  void SetZoomFactor(double factor);

  // Call when the document, zoom or window size changed: the page is laid
  // out again, and the work timer armed.
  void Invalidate(HWND hwnd);
  void Paint(HWND hwnd, HDC dc, const RECT& clip);
  // One slice of the remaining work (reading and laying out), for about
  // `budgetMs` milliseconds; false once nothing remains.
  bool Work(HWND hwnd, int budgetMs);
  bool WorkRemains() const { return m_doc && (m_dirty || !m_laidOut || !m_doc->Complete()); }
  // Lays out at least down to page coordinate `y`, or the whole page.
  void LayoutTo(HWND hwnd, int y);
  void LayoutWhole(HWND hwnd);
  bool LaidOutWhole() const { return m_laidOut && !m_dirty; }

  Hit HitTest(HWND hwnd, POINT client);
  // Scrolls by pixels (positive: down) or to an absolute position.
  void ScrollBy(HWND hwnd, int dy);
  void ScrollTo(HWND hwnd, int y);
  void OnVScroll(HWND hwnd, int code);
  int ScrollY() const { return m_scrollY; }
  int ContentHeight() const { return m_contentHeight; }

  // Selection by whole words.
  void BeginSelection(int box);
  void ExtendSelection(int box);
  void ClearSelection();
  void SelectAll(HWND hwnd);
  bool HasSelection() const { return m_selStart >= 0 && m_selEnd >= 0; }
  bool InSelection(int box) const;
  std::wstring SelectedText() const;

  // Finds `text` in the shown text: a new search starts at the top, a
  // continued one moves to the next (or previous) match. Returns the match
  // count; `ordinal` is the active match (1-based, 0 when none).
  int Find(HWND hwnd, const std::wstring& text, bool forward, bool matchCase, bool findNext, int* ordinal,
           RECT* rect);
  void StopFinding(HWND hwnd, bool clearSelection);

  // The shown text (title line included), and the client point of the first
  // occurrence of `text` in it.
  std::wstring ShownText();
  bool PointOfText(HWND hwnd, const std::wstring& text, POINT* client);
  // The text drawn in the window's client area, one line of the page per
  // line (a gap of a line's height or more as an empty line), words apart
  // where their boxes are apart, as the paint draws it; `right`, when given,
  // gets the right edge of the rightmost text drawn.
  std::wstring DrawnTextForTesting(HWND hwnd, int* right = nullptr);
  const FirstPaint& FirstTextPaintForTesting() const { return m_firstPaint; }

 private:
  // One word, space run or placeholder, in page coordinates. Its text is
  // m_shown[textStart, textStart + textLength).
  struct Box {
    RECT rc;
    int textStart;
    int textLength;
    int font;  // size and the kFont* bits
    int frame;
    int link;
    int src;           // index into m_sources, -1 for none
    signed char kind;  // DocItem::Kind, or kTitleKind
    bool editable;
  };
  // Where the layout of the main document stands between slices.
  struct Cursor {
    size_t item = 0;
    size_t offset = 0;  // characters of the current text item already placed
    bool lastWasParagraph = true;
  };
  // When a slice of layout stops: below page coordinate `y`, or at `deadline`
  // (a performance-counter value; 0: none).
  struct Stop {
    int y;
    LONGLONG deadline;
  };

  // The kind of the title line's boxes.
  static constexpr int kTitleKind = -1;
  static constexpr int kMargin = 8;
  static constexpr int kBaseFontPx = 16;
  static constexpr int kFontBold = 1 << 20;
  static constexpr int kFontLink = 1 << 21;
  static constexpr int kFontMono = 1 << 22;
  static constexpr int kFontSizeMask = (1 << 20) - 1;

  // ---- Layout (page_view_layout.cpp) ----
  // Starts again when the document, zoom or width changed; then lays out
  // until `stop`. True once the whole page is laid out.
  bool Layout(HWND hwnd, const Stop& stop);
  void StartLayout(HDC dc, int width);
  bool LayoutMain(HDC dc, const Stop& stop);
  void LayoutDocument(HDC dc, const HtmlDocument& doc, int frame, int indent, int width, int depth);
  // Lays out one item; false when `stop` ended it part-way (text only).
  bool LayoutItem(HDC dc, const DocItem& item, int frame, int indent, int width, int depth,
                  bool* lastWasParagraph, size_t* offset, const Stop* stop);
  bool LayoutText(HDC dc, const DocItem& item, int frame, size_t* offset, const Stop* stop);
  // Places m_word (control characters already left out) as one box; text
  // that does not fit the line ends its line where a line may end within it
  // (PlaceLeadingPieces).
  void Place(HDC dc, int kind, const DocItem& item, int frame, int padX, int padY, int minWidth,
             bool spaceBefore);
  // Places the leading parts of text (or the title) m_word that does not
  // fit: each part ends a line, where the script breaker lets a line end,
  // else (a part wider than a whole line) after as many whole clusters as
  // fit. Leaves in m_word the rest, which fits the line it now starts on (or
  // is one cluster), its width in `w`, and the gap before it in `gap`.
  void PlaceLeadingPieces(HDC dc, int kind, const DocItem& item, int frame, HFONT font, int fontBits, int h,
                          int* w, int* gap);
  // Adds m_word as a box `w` by `h` after a gap of `gap` on the current line.
  void PutBox(int kind, const DocItem& item, int frame, int fontBits, int gap, int w, int h);
  // Ends the line within a text: a preformatted one keeps counting columns.
  void WrapLine();
  // m_word := `text` without control characters.
  void SetWord(const std::wstring& text);
  void NewLine(int extraGap);
  // An empty line of a preformatted text, `height` high.
  void BlankLine(int height);
  int BaseSize() const;
  // The size and kFont* bits an item is drawn with.
  int ItemFont(const DocItem& item, int kind) const;
  HFONT FontOf(int fontBits);
  int AddBox(const Box& box);
  bool Stopped(const Stop* stop);

  // ---- Window side (page_view.cpp) ----
  int ViewWidth(HWND hwnd) const;
  void UpdateScrollBar(HWND hwnd);
  void EnsureVisible(HWND hwnd, const RECT& rc);
  bool BoxMatched(int box) const;
  // The boxes whose tops lie within [top, bottom), as an index range.
  void BoxesBetween(int top, int bottom, int* first, int* last) const;
  // The last box that starts at or before shown-text offset `pos`, or -1.
  int BoxAtText(int pos) const;
  std::wstring BoxText(const Box& b) const { return m_shown.substr(b.textStart, b.textLength); }

  std::shared_ptr<HtmlDocument> m_doc;
  std::map<int, std::shared_ptr<HtmlDocument>> m_frames;
  double m_zoom = 1.0;
  bool m_dirty = true;
  bool m_laidOut = false;  // the whole page is laid out
  int m_width = 0;
  std::deque<Box> m_boxes;
  std::vector<int> m_frameBoxes;  // frame borders, which span many lines
  std::vector<std::wstring> m_sources;
  int m_maxBoxHeight = 0;  // of the boxes that are not frame borders
  std::wstring m_shown;
  int m_contentHeight = 0;
  int m_scrollY = 0;
  int m_viewHeight = 0;
  SCROLLINFO m_shownScroll = {};  // what the window's scroll bar was last given
  FontCache m_fonts;
  std::wstring m_word;  // scratch for the word being placed
  // Layout cursor.
  Cursor m_cursor;
  int m_x = 0, m_y = 0, m_lineHeight = 0, m_left = 0, m_right = 0;
  bool m_pendingSpace = false;
  int m_column = 0;               // characters since the start of a preformatted line
  bool m_afterHardBreak = false;  // the line was ended by a preformatted line break
  int m_stopCheck = 0;

  int m_selStart = -1, m_selEnd = -1, m_selAnchor = -1;

  std::wstring m_findText;
  bool m_findCase = true;
  std::vector<int> m_matches;  // offsets in m_shown
  int m_active = -1;

  FirstPaint m_firstPaint;
};
