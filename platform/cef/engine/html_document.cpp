#include "platform/cef/engine/html_document.h"

#include <cwctype>
#include <map>

#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"

namespace {

const std::map<std::wstring, wchar_t>& NamedEntities() {
  static const std::map<std::wstring, wchar_t> kEntities = {
      {L"amp", L'&'},     {L"lt", L'<'},       {L"gt", L'>'},      {L"quot", L'"'},    {L"apos", L'\''},
      {L"nbsp", 0xA0},    {L"copy", 0xA9},     {L"reg", 0xAE},     {L"trade", 0x2122}, {L"mdash", 0x2014},
      {L"ndash", 0x2013}, {L"hellip", 0x2026}, {L"laquo", 0xAB},   {L"raquo", 0xBB},   {L"middot", 0xB7},
      {L"times", 0xD7},   {L"yen", 0xA5},      {L"euro", 0x20AC},  {L"bull", 0x2022},  {L"lsquo", 0x2018},
      {L"rsquo", 0x2019}, {L"ldquo", 0x201C},  {L"rdquo", 0x201D}, {L"deg", 0xB0},     {L"para", 0xB6},
      {L"sect", 0xA7},    {L"pound", 0xA3},    {L"cent", 0xA2},    {L"ensp", 0x2002},  {L"emsp", 0x2003},
  };
  return kEntities;
}

std::wstring DecodeEntities(const std::wstring& s) {
  std::wstring out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != L'&') {
      out += s[i];
      continue;
    }
    size_t semi = s.find(L';', i);
    if (semi == std::wstring::npos || semi - i > 10) {
      out += s[i];
      continue;
    }
    std::wstring name = s.substr(i + 1, semi - i - 1);
    if (!name.empty() && name[0] == L'#') {
      long code = (name.size() > 1 && (name[1] == L'x' || name[1] == L'X'))
                      ? wcstol(name.c_str() + 2, nullptr, 16)
                      : wcstol(name.c_str() + 1, nullptr, 10);
      if (code > 0 && code < 0x110000) {
        if (code >= 0x10000) {
          code -= 0x10000;
          out += static_cast<wchar_t>(0xD800 + (code >> 10));
          out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
          out += static_cast<wchar_t>(code);
        }
        i = semi;
        continue;
      }
    } else {
      auto it = NamedEntities().find(name);
      if (it != NamedEntities().end()) {
        out += it->second;
        i = semi;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::wstring CollapseSpace(const std::wstring& s) {
  std::wstring out;
  bool space = false;
  for (wchar_t c : s) {
    if (iswspace(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += L' ';
    space = false;
    out += c;
  }
  return out;
}

struct Tag {
  std::wstring name;  // lower case
  bool closing = false;
  bool selfClosing = false;
  std::map<std::wstring, std::wstring> attrs;  // names lower case, values decoded
  std::wstring Attr(const std::wstring& n) const {
    auto it = attrs.find(n);
    return it == attrs.end() ? std::wstring() : it->second;
  }
  bool Has(const std::wstring& n) const { return attrs.count(n) != 0; }
};

// Parses the tag starting at html[i] == '<'; advances i past '>'.
bool ParseTag(const std::wstring& html, size_t& i, Tag* tag) {
  size_t p = i + 1;
  if (p < html.size() && html[p] == L'/') {
    tag->closing = true;
    ++p;
  }
  size_t nameStart = p;
  while (p < html.size() && (iswalnum(html[p]) || html[p] == L'-' || html[p] == L':')) ++p;
  if (p == nameStart) return false;
  tag->name = text_util::ToLower(html.substr(nameStart, p - nameStart));
  while (p < html.size()) {
    while (p < html.size() && iswspace(html[p])) ++p;
    if (p >= html.size()) break;
    if (html[p] == L'>') {
      i = p + 1;
      return true;
    }
    if (html[p] == L'/') {
      tag->selfClosing = true;
      ++p;
      continue;
    }
    size_t an = p;
    while (p < html.size() && !iswspace(html[p]) && html[p] != L'=' && html[p] != L'>' && html[p] != L'/')
      ++p;
    std::wstring name = text_util::ToLower(html.substr(an, p - an));
    if (p == an) {
      ++p;
      continue;
    }
    while (p < html.size() && iswspace(html[p])) ++p;
    std::wstring value;
    if (p < html.size() && html[p] == L'=') {
      ++p;
      while (p < html.size() && iswspace(html[p])) ++p;
      if (p < html.size() && (html[p] == L'"' || html[p] == L'\'')) {
        wchar_t q = html[p++];
        size_t end = html.find(q, p);
        if (end == std::wstring::npos) end = html.size();
        value = html.substr(p, end - p);
        p = end + 1;
      } else {
        size_t vs = p;
        while (p < html.size() && !iswspace(html[p]) && html[p] != L'>') ++p;
        value = html.substr(vs, p - vs);
      }
    }
    if (!tag->attrs.count(name)) tag->attrs[name] = DecodeEntities(value);
  }
  i = html.size();
  return true;
}

bool IsOneOf(const std::wstring& name, std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* n : names)
    if (name == n) return true;
  return false;
}

bool IsVoid(const std::wstring& n) {
  return IsOneOf(n, {L"br", L"img", L"input", L"hr", L"meta", L"link", L"base", L"area", L"col", L"embed",
                     L"param", L"source", L"track", L"wbr"});
}

bool IsBlock(const std::wstring& n) {
  return IsOneOf(n, {L"div",     L"section", L"article",  L"header", L"footer",     L"nav",     L"main",
                     L"aside",   L"ul",      L"ol",       L"li",     L"dl",         L"dt",      L"dd",
                     L"tr",      L"form",    L"fieldset", L"figure", L"figcaption", L"address", L"center",
                     L"details", L"summary", L"caption",  L"body",   L"html",       L"option"});
}

bool IsParagraph(const std::wstring& n) {
  return IsOneOf(n, {L"p", L"h1", L"h2", L"h3", L"h4", L"h5", L"h6", L"table", L"blockquote", L"pre", L"hr"});
}

class Builder {
 public:
  Builder(HtmlDocument* doc, const Url& base) : m_doc(doc), m_base(base) {}

  void Run(const std::wstring& html) {
    m_lower = text_util::ToLower(html);
    size_t i = 0;
    while (i < html.size()) {
      if (html[i] != L'<') {
        size_t next = html.find(L'<', i);
        if (next == std::wstring::npos) next = html.size();
        Text(DecodeEntities(html.substr(i, next - i)));
        i = next;
        continue;
      }
      if (html.compare(i, 4, L"<!--") == 0) {
        size_t end = html.find(L"-->", i + 4);
        i = end == std::wstring::npos ? html.size() : end + 3;
        continue;
      }
      if (i + 1 < html.size() && (html[i + 1] == L'!' || html[i + 1] == L'?')) {
        size_t end = html.find(L'>', i);
        i = end == std::wstring::npos ? html.size() : end + 1;
        continue;
      }
      Tag tag;
      size_t save = i;
      if (!ParseTag(html, i, &tag)) {
        Text(L"<");
        i = save + 1;
        continue;
      }
      if (!tag.closing && IsOneOf(tag.name, {L"script", L"style", L"title", L"textarea"})) {
        std::wstring closeTag = L"</" + tag.name;
        size_t end = m_lower.find(closeTag, i);
        if (end == std::wstring::npos) end = html.size();
        std::wstring body = html.substr(i, end - i);
        size_t gt = html.find(L'>', end);
        i = gt == std::wstring::npos ? html.size() : gt + 1;
        RawElement(tag, body);
        continue;
      }
      if (tag.closing)
        Close(tag.name);
      else
        Open(tag);
    }
  }

 private:
  struct Open_ {
    std::wstring name;
    int link = -1;
    bool bold = false;
    int heading = 0;
    bool pre = false;
  };

  int CurrentLink() const {
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
      if (it->link >= 0) return it->link;
    return -1;
  }
  bool Bold() const {
    for (auto& o : m_stack)
      if (o.bold) return true;
    return false;
  }
  int Heading() const {
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
      if (it->heading) return it->heading;
    return 0;
  }
  bool Pre() const {
    for (auto& o : m_stack)
      if (o.pre) return true;
    return false;
  }

  std::wstring Resolve(const std::wstring& ref) const {
    Url u = m_base.Resolve(ref);
    return u.valid ? u.Href() : std::wstring();
  }

  void Push(DocItem item) {
    if (item.kind == DocItem::kText || item.kind == DocItem::kImage || item.kind == DocItem::kInput ||
        item.kind == DocItem::kButton) {
      item.link = item.link >= 0 ? item.link : CurrentLink();
      item.bold = Bold();
      item.heading = Heading();
    }
    m_doc->items.push_back(item);
  }

  void Break(DocItem::Kind kind) {
    DocItem item;
    item.kind = kind;
    m_doc->items.push_back(item);
  }

  void Text(const std::wstring& text) {
    if (m_inHead || text.empty() || !m_skipUntil.empty()) return;
    DocItem item;
    item.pre = Pre();
    item.text = text;
    if (!item.pre) {
      bool allSpace = true;
      for (wchar_t c : text)
        if (!iswspace(c)) allSpace = false;
      if (allSpace) item.text = L" ";
    }
    Push(item);
  }

  int NewLink(const Tag& tag) {
    std::wstring href = tag.Attr(L"href");
    std::wstring onclick = tag.Attr(L"onclick");
    DocLink link;
    link.target = text_util::Trim(tag.Attr(L"target"));
    if (text_util::StartsWithNoCase(text_util::Trim(href), L"javascript:")) {
      link.onclick = ScanScript(text_util::Trim(href).substr(11));
    } else if (tag.Has(L"href")) {
      link.href = Resolve(href);
    }
    std::vector<ScriptCall> clicks = ScanScript(onclick);
    link.onclick.insert(link.onclick.end(), clicks.begin(), clicks.end());
    if (link.href.empty() && link.onclick.empty()) return -1;
    m_doc->links.push_back(link);
    return static_cast<int>(m_doc->links.size()) - 1;
  }

  void Open(const Tag& tag) {
    const std::wstring& n = tag.name;
    if (!m_skipUntil.empty()) return;
    if (n == L"body") m_inHead = false;
    if (n == L"head") m_inHead = true;
    if (n == L"base" && tag.Has(L"href")) {
      Url b = m_base.Resolve(tag.Attr(L"href"));
      if (b.valid) m_base = b;
      return;
    }
    if (n == L"link") {
      std::vector<std::wstring> rels = text_util::Split(text_util::ToLower(tag.Attr(L"rel")), L' ');
      for (auto& r : rels) {
        if (r == L"icon" && tag.Has(L"href")) {
          std::wstring icon = Resolve(tag.Attr(L"href"));
          if (!icon.empty()) m_doc->iconUrls.push_back(icon);
          break;
        }
      }
      return;
    }
    if (n == L"meta") return;
    // Content outside <head> elements means the body has begun.
    if (!IsOneOf(n, {L"html", L"head", L"title", L"style", L"script", L"noscript"})) m_inHead = false;
    if (m_inHead) return;

    if (n == L"br") {
      Break(DocItem::kLineBreak);
      return;
    }
    if (n == L"hr") {
      Break(DocItem::kParagraph);
      Break(DocItem::kRule);
      Break(DocItem::kParagraph);
      return;
    }
    if (n == L"img") {
      DocItem item;
      item.kind = DocItem::kImage;
      item.text = CollapseSpace(tag.Attr(L"alt"));
      if (item.text.empty()) item.text = L"image";
      item.src = Resolve(tag.Attr(L"src"));
      Push(item);
      return;
    }
    if (n == L"input") {
      std::wstring type = text_util::ToLower(tag.Attr(L"type"));
      if (type == L"hidden") return;
      DocItem item;
      if (type == L"submit" || type == L"button" || type == L"reset") {
        item.kind = DocItem::kButton;
        item.text = tag.Attr(L"value");
        if (item.text.empty()) item.text = type == L"reset" ? L"Reset" : L"Submit";
        item.link = NewLink(tag);
      } else if (type == L"checkbox" || type == L"radio") {
        item.kind = DocItem::kText;
        item.text = tag.Has(L"checked") ? L"[x]" : L"[ ]";
      } else {
        item.kind = DocItem::kInput;
        item.editable = true;
        item.text = tag.Attr(L"value");
        if (type == L"password") item.text = std::wstring(item.text.size(), L'*');
        if (item.text.empty()) item.text = tag.Attr(L"placeholder");
      }
      Push(item);
      return;
    }
    if (n == L"iframe" || n == L"frame") {
      DocFrame frame;
      frame.src = tag.Has(L"src") ? Resolve(tag.Attr(L"src")) : std::wstring();
      frame.name = tag.Attr(L"name");
      m_doc->frames.push_back(frame);
      Break(DocItem::kLineBreak);
      DocItem item;
      item.kind = DocItem::kFrame;
      item.frame = static_cast<int>(m_doc->frames.size()) - 1;
      m_doc->items.push_back(item);
      Break(DocItem::kLineBreak);
      if (n == L"iframe") m_skipUntil = L"iframe";  // fallback content is not shown
      return;
    }
    if (IsVoid(n)) return;

    Open_ o;
    o.name = n;
    if (n == L"a" || tag.Has(L"onclick")) o.link = NewLink(tag);
    if (n == L"b" || n == L"strong" || n == L"th") o.bold = true;
    if (n.size() == 2 && n[0] == L'h' && n[1] >= L'1' && n[1] <= L'6') o.heading = n[1] - L'0';
    if (n == L"pre") o.pre = true;
    if (IsParagraph(n))
      Break(DocItem::kParagraph);
    else if (IsBlock(n))
      Break(DocItem::kLineBreak);
    if (n == L"li") {
      DocItem bullet;
      bullet.text = L"\x2022 ";
      Push(bullet);
    }
    if (n == L"td" || n == L"th") Text(L" ");
    m_stack.push_back(o);
  }

  void Close(const std::wstring& n) {
    if (n == L"head") m_inHead = false;
    if (!m_skipUntil.empty()) {
      if (n == m_skipUntil) m_skipUntil.clear();
      return;
    }
    for (size_t k = m_stack.size(); k-- > 0;) {
      if (m_stack[k].name != n) continue;
      m_stack.resize(k);
      if (IsParagraph(n))
        Break(DocItem::kParagraph);
      else if (IsBlock(n))
        Break(DocItem::kLineBreak);
      if (n == L"td" || n == L"th") Text(L" ");
      return;
    }
  }

  void RawElement(const Tag& tag, const std::wstring& body) {
    if (tag.name == L"title") {
      if (m_doc->title.empty()) m_doc->title = CollapseSpace(DecodeEntities(body));
      return;
    }
    if (tag.name == L"script") {
      if (tag.Has(L"src")) return;
      std::vector<ScriptCall> calls = ScanScript(body);
      m_doc->loadScripts.insert(m_doc->loadScripts.end(), calls.begin(), calls.end());
      return;
    }
    if (tag.name == L"textarea") {
      m_inHead = false;
      DocItem item;
      item.kind = DocItem::kInput;
      item.editable = true;
      item.text = DecodeEntities(body);
      Push(item);
    }
  }

  HtmlDocument* m_doc;
  Url m_base;
  std::vector<Open_> m_stack;
  bool m_inHead = false;
  std::wstring m_skipUntil;
  std::wstring m_lower;
};

}  // namespace

std::shared_ptr<HtmlDocument> ParseHtml(const std::wstring& html, const std::wstring& url) {
  auto doc = std::make_shared<HtmlDocument>();
  doc->url = url;
  doc->source = html;
  Builder builder(doc.get(), Url::Parse(url));
  builder.Run(html);
  return doc;
}

std::shared_ptr<HtmlDocument> PlainTextDocument(const std::wstring& text, const std::wstring& url) {
  auto doc = std::make_shared<HtmlDocument>();
  doc->url = url;
  doc->source = text;
  for (const std::wstring& line : text_util::Split(text, L'\n')) {
    DocItem item;
    item.pre = true;
    item.text = line;
    if (!item.text.empty() && item.text.back() == L'\r') item.text.pop_back();
    doc->items.push_back(item);
    DocItem br;
    br.kind = DocItem::kLineBreak;
    doc->items.push_back(br);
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
