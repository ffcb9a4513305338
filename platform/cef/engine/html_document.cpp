#include "platform/cef/engine/html_document.h"

#include <cwctype>

#include "platform/cef/engine/html_parser.h"
#include "platform/cef/engine/text_util.h"

HtmlDocument::HtmlDocument() = default;

HtmlDocument::~HtmlDocument() = default;

bool HtmlDocument::ParseMore(size_t budget) {
  if (!parser) return true;
  if (parser->Parse(budget)) parser.reset();
  return !parser;
}

void HtmlDocument::StopParsing() {
  parser.reset();
}

size_t HtmlDocument::ParsedLength() const {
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
      start = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
    }
    doc->items.push_back(std::move(item));
  }
  return doc;
}

std::wstring HtmlDocument::Text() const {
  std::wstring out;
  bool space = false;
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
        std::wstring t = item.kind == DocItem::kImage ? std::wstring() : item.text;
        if (item.pre) {
          out += t;
          break;
        }
        for (wchar_t c : t) {
          if (iswspace(c) || c == 0xA0) {
            space = true;
            continue;
          }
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
  std::string head = text_util::ToLowerA(bytes.substr(0, 2048));
  size_t pos = 0;
  while ((pos = head.find("<meta", pos)) != std::string::npos) {
    size_t end = head.find('>', pos);
    if (end == std::string::npos) break;
    std::string tag = head.substr(pos, end - pos);
    size_t cs = tag.find("charset=");
    if (cs != std::string::npos) {
      size_t start = cs + 8;
      while (start < tag.size() && (tag[start] == '"' || tag[start] == '\'' || tag[start] == ' ')) ++start;
      size_t stop = start;
      while (stop < tag.size() &&
             (isalnum(static_cast<unsigned char>(tag[stop])) || tag[stop] == '-' || tag[stop] == '_'))
        ++stop;
      if (stop > start) return tag.substr(start, stop - start);
    }
    pos = end;
  }
  return std::string();
}
