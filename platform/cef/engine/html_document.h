#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cef/engine/script_scan.h"

// What a page shows, reduced to readable text: runs of text (some of them
// links), line and paragraph breaks, placeholders for images, form fields
// and embedded frames. Styles, images and scripts are not rendered.
struct DocLink {
  std::wstring href;  // resolved; empty for an element with only onclick
  std::wstring target;
  std::vector<ScriptCall> onclick;  // window.open / window.close on click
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
  std::wstring url;
  std::wstring title;
  std::vector<std::wstring> iconUrls;  // resolved, in document order
  std::vector<DocItem> items;
  std::vector<DocLink> links;
  std::vector<DocFrame> frames;
  std::vector<ScriptCall> loadScripts;  // from inline scripts, run after load
  std::wstring source;                  // the decoded document

  // The page's readable text: text runs with line breaks, as innerText.
  std::wstring Text() const;
};

// Parses decoded HTML; `url` resolves relative addresses (a <base> wins).
std::shared_ptr<HtmlDocument> ParseHtml(const std::wstring& html, const std::wstring& url);
// A plain-text document (text/plain answers).
std::shared_ptr<HtmlDocument> PlainTextDocument(const std::wstring& text, const std::wstring& url);
// The charset a document names in its <meta> tags, or empty.
std::string SniffMetaCharset(const std::string& bytes);
