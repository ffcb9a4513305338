#pragma once

#include <memory>
#include <string>

#include "platform/cef/engine/html_document.h"

class HtmlTreeBuilder;

// Turns decoded HTML into a document's items, in slices: each call to Parse
// reads about `budget` more characters (always whole tokens), so a large
// page can be shown and laid out while the rest of it is still being read.
// The document owns its parser while it is incomplete (HtmlDocument::parser).
class HtmlParser {
 public:
  // `doc->source` holds the text; `url` resolves relative addresses (a
  // <base> wins). The parser must not outlive the document.
  HtmlParser(HtmlDocument* doc, const std::wstring& url);
  ~HtmlParser();
  HtmlParser(const HtmlParser&) = delete;
  HtmlParser& operator=(const HtmlParser&) = delete;

  // True once the whole text has been read.
  bool Parse(size_t budget);
  bool Done() const;
  // How far the text has been read, in characters.
  size_t Position() const;

 private:
  std::unique_ptr<HtmlTreeBuilder> m_builder;
};

// Parses decoded HTML whole.
std::shared_ptr<HtmlDocument> ParseHtml(std::wstring html, const std::wstring& url);
// Parses the first `budget` characters (or so) of decoded HTML; the rest is
// read through HtmlDocument::ParseMore.
std::shared_ptr<HtmlDocument> StartParsingHtml(std::wstring html, const std::wstring& url, size_t budget);
