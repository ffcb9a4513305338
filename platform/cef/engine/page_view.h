#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cef/engine/html_document.h"

// Lays out a document as readable text in a window and paints it: the title
// as a heading, then the text with links underlined, placeholders for images,
// fields, buttons and embedded frames. Handles scrolling, word selection and
// find. Runs on the engine's UI thread only.
class PageView {
 public:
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

  PageView();
  ~PageView();

  void SetDocument(std::shared_ptr<HtmlDocument> doc);
  std::shared_ptr<HtmlDocument> Document() const { return m_doc; }
  // The document shown in embedded frame `index` (null: empty).
  void SetFrameDocument(int index, std::shared_ptr<HtmlDocument> doc);
  std::shared_ptr<HtmlDocument> FrameDocument(int index) const;
  void SetZoomFactor(double factor);

  // Call when the document, zoom or window size changed.
  void Invalidate(HWND hwnd);
  void Paint(HWND hwnd, HDC dc, const RECT& clip);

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
  void SelectAll();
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

 private:
  struct Box {
    RECT rc;  // page coordinates
    std::wstring text;
    int kind;  // DocItem::Kind, or -1 for the title line
    int font;
    int frame;
    int link;
    bool editable;
    std::wstring src;
    int textStart;  // offset in the shown text
    int line;
  };
  struct FontKey {
    int size;
    bool bold;
    bool underline;
    bool operator<(const FontKey& o) const {
      if (size != o.size) return size < o.size;
      if (bold != o.bold) return bold < o.bold;
      return underline < o.underline;
    }
  };

  void Layout(HWND hwnd);
  void LayoutDocument(HDC dc, const HtmlDocument& doc, int frame, int indent, int width, int depth);
  HFONT Font(int size, bool bold, bool underline);
  void UpdateScrollBar(HWND hwnd);
  void EnsureVisible(HWND hwnd, const RECT& rc);
  bool BoxMatched(int box) const;

  std::shared_ptr<HtmlDocument> m_doc;
  std::map<int, std::shared_ptr<HtmlDocument>> m_frames;
  double m_zoom = 1.0;
  bool m_dirty = true;
  int m_width = 0;
  std::vector<Box> m_boxes;
  std::wstring m_shown;
  int m_contentHeight = 0;
  int m_scrollY = 0;
  int m_viewHeight = 0;
  std::map<FontKey, HFONT> m_fonts;
  std::vector<int> m_fontSizes;  // by font slot
  // Layout cursor.
  int m_x = 0, m_y = 0, m_lineHeight = 0, m_line = 0, m_left = 0, m_right = 0;
  bool m_pendingSpace = false;

  int m_selStart = -1, m_selEnd = -1, m_selAnchor = -1;

  std::wstring m_findText;
  bool m_findCase = true;
  std::vector<int> m_matches;  // offsets in m_shown
  int m_active = -1;
};
