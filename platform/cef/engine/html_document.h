#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cef/engine/script_scan.h"

class HtmlParser;

// What a page shows, reduced to readable text: runs of text (some of them
// links), line and paragraph breaks, placeholders for images, form fields
// and embedded frames. Styles, images and scripts are not rendered.
struct DocLink {
  std::wstring href;  // resolved; empty for an element with only onclick
  std::wstring target;
  std::vector<ScriptCall> onclick;  // window.open / window.close on click
  bool noReferrer = false;          // rel="noreferrer": following it sends no Referer
};

struct DocItem {
  enum Kind { kText, kLineBreak, kParagraph, kImage, kInput, kButton, kRule, kFrame };
  Kind kind = kText;
  std::wstring text;  // text, image alt, field value, button label
  int link = -1;      // index into links
  int heading = 0;    // 1-6 inside a heading
  bool bold = false;
  bool pre = false;  // whitespace kept
  std::wstring src;  // image address (resolved)
  int frame = -1;    // index into frames
  bool editable = false;
};

struct DocFrame {
  std::wstring src;  // resolved; empty for an empty frame
  std::wstring name;
};

struct HtmlDocument {
  HtmlDocument();
  ~HtmlDocument();
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  std::wstring url;
  std::wstring title;
  std::vector<std::wstring> iconUrls;  // resolved, in document order
  std::vector<DocItem> items;
  std::vector<DocLink> links;
  std::vector<DocFrame> frames;
  std::vector<ScriptCall> loadScripts;  // from inline scripts, run after load
  std::wstring source;                  // the decoded document
  // Reads the rest of `source` while the document is incomplete; null once
  // it is complete.
  std::unique_ptr<HtmlParser> parser;

  // The page's readable text: text runs with line breaks, as innerText.
  std::wstring Text() const;

  // Whether the whole source has been read (or reading was stopped).
  bool Complete() const { return !parser; }
  // Reads about `budget` more characters; true once the document is
  // complete.
  bool ParseMore(size_t budget);
  // What has been read so far stays the whole document.
  void StopParsing();
  // How much of the source has been read, in characters.
  size_t ParsedLength() const;
};

// A plain-text document (text/plain answers).
std::shared_ptr<HtmlDocument> PlainTextDocument(const std::wstring& text, const std::wstring& url);
// The encoding label a document gives in its first <meta> tag that names a
// known encoding, or empty.
std::string SniffMetaCharset(const std::string& bytes);
