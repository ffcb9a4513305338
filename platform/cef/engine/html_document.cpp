/*
 * Holds a page's items and reads its source further in slices. It also turns items back into plain
 * text, builds documents for plain-text answers and finds a declared charset in raw bytes.
 * ParseMore drives the HtmlParser in `parser` until it reports the end, then drops it. A null
 * parser is therefore the only mark of completeness, and ParsedLength then reports the whole
 * source length. Text() walks the items in order, treating breaks as minimum newline counts and
 * collapsing whitespace outside preformatted runs.
 */
#include "platform/cef/engine/html_document.h"

#include <string.h>

#include <cwctype>

#include "platform/cef/engine/html_parser.h"
#include "platform/cef/engine/text_encoding.h"
#include "platform/cef/engine/text_util.h"

HtmlDocument::HtmlDocument() = default;

HtmlDocument::~HtmlDocument() = default;

bool HtmlDocument::ParseMore(size_t budget) {
  if (!parser) return true;
  // Dropping the finished parser makes Complete() true, and later calls return at once.
  if (parser->Parse(budget)) parser.reset();
  return !parser;
}

void HtmlDocument::StopParsing() {
  parser.reset();
}

size_t HtmlDocument::ParsedLength() const {
  // Once reading is complete, this is the full source length, even when StopParsing cut reading
  // short.
  return parser ? parser->Position() : source.size();
}

std::shared_ptr<HtmlDocument> PlainTextDocument(const std::wstring& text, const std::wstring& url) {
  auto doc = std::make_shared<HtmlDocument>();
  doc->url = url;
  doc->source = text;
  // One preformatted item per line, its line break (read as one LF) kept,
  // so empty lines stay lines.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    DocItem item;
    item.pre = true;
    item.text = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (end == std::wstring::npos) {
      start = text.size();
    } else {
      item.text += L'\n';
      // CR LF counts as one break; a lone CR or LF counts as one too. For example, "a\r\nb" gives
      // the items "a\n" and "b".
      start = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
    }
    doc->items.push_back(std::move(item));
  }
  return doc;
}

std::wstring HtmlDocument::Text() const {
  std::wstring out;
  bool space = false;
  // Makes the output end in at least `count` newlines, counting those already there. A paragraph
  // after a line break therefore adds one newline, not two. Trailing spaces go first, and nothing
  // is added at the very start.
  auto newline = [&](int count) {
    while (!out.empty() && out.back() == L' ') out.pop_back();
    if (out.empty()) return;
    int have = 0;
    for (size_t k = out.size(); k-- > 0 && out[k] == L'\n';) ++have;
    while (have++ < count) out += L'\n';
    space = false;
  };
  for (const DocItem& item : items) {
    switch (item.kind) {
      case DocItem::kLineBreak:
        newline(1);
        break;
      case DocItem::kParagraph:
        newline(2);
        break;
      case DocItem::kRule:
        newline(1);
        break;
      case DocItem::kFrame:
        newline(1);
        break;
      default: {
        // An image adds no text to the result.
        std::wstring t = item.kind == DocItem::kImage ? std::wstring() : item.text;
        if (item.pre) {
          // Preformatted text goes in unchanged, newlines and runs of spaces included.
          out += t;
          break;
        }
        for (wchar_t c : t) {
          // A no-break space counts as whitespace here too.
          if (iswspace(c) || c == 0xA0) {
            space = true;
            continue;
          }
          // A whitespace run becomes one space, written only before the next visible character and
          // never at a line start. Leading and trailing spaces therefore vanish.
          if (space && !out.empty() && out.back() != L'\n') out += L' ';
          space = false;
          out += c;
        }
      }
    }
  }
  while (!out.empty() && (out.back() == L'\n' || out.back() == L' ')) out.pop_back();
  return out;
}

std::string SniffMetaCharset(const std::string& bytes) {
  // Only the first 2048 bytes are searched, lowercased, so tag and label matching ignore case and
  // the label comes back lowercased.
  std::string head = text_util::ToLowerA(bytes.substr(0, 2048));
  size_t pos = 0;
  while ((pos = head.find("<meta", pos)) != std::string::npos) {
    size_t end = head.find('>', pos);
    if (end == std::string::npos) break;
    // <meta charset="x">, or <meta http-equiv content="text/html; charset=x">.
    for (size_t cs = head.find("charset", pos); cs < end; cs = head.find("charset", cs + 7)) {
      size_t start = cs + 7;
      while (start < end && head[start] == ' ') ++start;
      if (start >= end || head[start] != '=') continue;
      ++start;
      while (start < end && (head[start] == '"' || head[start] == '\'' || head[start] == ' ')) ++start;
      size_t stop = start;
      while (stop < end && !strchr("\"'; /\t\r\n", head[stop])) ++stop;
      std::string label = head.substr(start, stop - start);
      const char* name = text_encoding::EncodingName(label);
      if (!name) continue;
      // A document that could read its own <meta> is not UTF-16.
      if (strcmp(name, "UTF-16LE") == 0 || strcmp(name, "UTF-16BE") == 0) return "utf-8";
      // x-user-defined is read as windows-1252. Any other known label is returned as written, not
      // as its canonical name.
      if (strcmp(name, "x-user-defined") == 0) return "windows-1252";
      return label;
    }
    // Resume at this tag's '>' to look for the next <meta>.
    pos = end;
  }
  return std::string();
}
