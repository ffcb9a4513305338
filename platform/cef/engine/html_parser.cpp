/*
 * Turns decoded HTML source into an HtmlDocument's items, links, frames, title, icons and load
 * scripts, one slice at a time. HtmlTreeBuilder scans the source from a saved position. Text runs
 * are decoded for character references, and tags are parsed into lowercase names with decoded
 * attributes. Script, style, title and textarea bodies are read to their close tag in one step. A
 * stack of open elements hands link, bold, heading and preformatted state down to the text pushed
 * inside them, and a close tag pops back to its nearest match. HtmlParser forwards to the builder,
 * and StartParsingHtml creates a document and reads its first slice.
 */
#include "platform/cef/engine/html_parser.h"

#include <cwctype>
#include <map>

#include "platform/cef/engine/html_entities.h"
#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"

namespace {

// Numeric references 128 to 159 stand for the characters windows-1252 has
// there, as pages mean them (0: the reference keeps its own number).
const wchar_t kWindows1252Controls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool IsAsciiAlnum(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

void AppendCodePoint(std::wstring* out, unsigned long code) {
  // Zero, numbers past U+10FFFF and surrogate numbers become U+FFFD. Then 128 to 159 map through
  // the table, except where its entry is 0.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code >= 0x80 && code <= 0x9F && kWindows1252Controls[code - 0x80])
    code = kWindows1252Controls[code - 0x80];
  // Above the BMP the code point becomes a surrogate pair. For example, 0x1F600 - 0x10000 = 0xF600
  // gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
  if (code >= 0x10000) {
    code -= 0x10000;
    *out += static_cast<wchar_t>(0xD800 + (code >> 10));
    *out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
  } else {
    *out += static_cast<wchar_t>(code);
  }
}

// Reads the numeric character reference at s[i] == '#' (its semicolon may be
// left out); returns the characters it takes, 0 when no digit follows.
size_t ReadNumericReference(const std::wstring& s, size_t i, size_t end, std::wstring* out) {
  size_t p = i + 1;
  bool hex = p < end && (s[p] == L'x' || s[p] == L'X');
  if (hex) ++p;
  size_t digits = p;
  unsigned long code = 0;
  for (; p < end; ++p) {
    wchar_t c = s[p];
    int digit = c >= L'0' && c <= L'9'          ? c - L'0'
                : hex && c >= L'a' && c <= L'f' ? c - L'a' + 10
                : hex && c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                : -1;
    if (digit < 0) break;
    // Past the last code point the number only has to stay too large.
    if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + digit;
  }
  // No digits, as in "&#;" or "&#x", reads as nothing, so DecodeText keeps the '&' as text.
  if (p == digits) return 0;
  if (p < end && s[p] == L';') ++p;
  AppendCodePoint(out, code);
  return p - i;
}

// Decodes character references in s[begin, end), and reads a line break
// written as CR LF or as a lone CR as one LF, as the HTML input stream does.
// In an attribute's value a name that no semicolon ends stays as written
// when a letter, a digit or '=' follows it (as in an address's query).
std::wstring DecodeText(const std::wstring& s, size_t begin, size_t end, bool attribute = false) {
  std::wstring out;
  out.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) {
    wchar_t c = s[i];
    if (c == L'\r') {
      if (i + 1 < end && s[i + 1] == L'\n') ++i;
      out += L'\n';
      continue;
    }
    if (c != L'&' || i + 1 >= end) {
      out += c;
      continue;
    }
    if (s[i + 1] == L'#') {
      // The count starts at '#'. i += taken therefore lands on the last character used, and the
      // loop's ++i steps past it.
      size_t taken = ReadNumericReference(s, i + 1, end, &out);
      if (taken) {
        i += taken;
        continue;
      }
      out += c;
      continue;
    }
    const HtmlEntity* entity = nullptr;
    size_t taken = MatchHtmlEntity(s.data() + i + 1, end - i - 1, &entity);
    size_t next = i + 1 + taken;
    // In an attribute, a legacy match without a semicolon followed by '=' or a letter or digit
    // stays literal. For example, in "&notit", if "not" is legacy, 'i' follows it, so the '&' is
    // kept. Outside attributes the same match is decoded.
    if (!taken ||
        (attribute && s[next - 1] != L';' && next < end && (s[next] == L'=' || IsAsciiAlnum(s[next])))) {
      out += c;
      continue;
    }
    out += entity->text[0];
    if (entity->text[1]) out += entity->text[1];
    // next is one past the reference. The loop's increment moves i there.
    i = next - 1;
  }
  return out;
}

std::wstring DecodeText(const std::wstring& s) {
  return DecodeText(s, 0, s.size());
}

// Drops leading and trailing whitespace and turns each inner run into one space. It is used for
// alt text and titles.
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

bool SameNoCase(wchar_t a, wchar_t b) {
  return a == b || towlower(a) == towlower(b);
}

// The next "</name" (any case) at or after `from`, or npos.
size_t FindCloseTag(const std::wstring& html, size_t from, const std::wstring& name) {
  for (size_t p = html.find(L"</", from); p != std::wstring::npos; p = html.find(L"</", p + 2)) {
    size_t k = 0;
    while (k < name.size() && p + 2 + k < html.size() && SameNoCase(html[p + 2 + k], name[k])) ++k;
    if (k == name.size()) return p;
  }
  return std::wstring::npos;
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
  // A '<' with no name character after it is no tag. The caller then writes it as text.
  if (p == nameStart) return false;
  tag->name = text_util::ToLower(html.substr(nameStart, p - nameStart));
  while (p < html.size()) {
    while (p < html.size() && iswspace(html[p])) ++p;
    if (p >= html.size()) break;
    if (html[p] == L'>') {
      i = p + 1;
      return true;
    }
    // A slash among the attributes sets selfClosing and is skipped wherever it appears.
    if (html[p] == L'/') {
      tag->selfClosing = true;
      ++p;
      continue;
    }
    size_t an = p;
    while (p < html.size() && !iswspace(html[p]) && html[p] != L'=' && html[p] != L'>' && html[p] != L'/')
      ++p;
    std::wstring name = text_util::ToLower(html.substr(an, p - an));
    // A character that can start no attribute name, such as a stray '=', is skipped on its own.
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
        // An unclosed quote takes the rest of the source as the value. p then passes the end, and
        // the loops' bounds stop there.
        if (end == std::wstring::npos) end = html.size();
        value = html.substr(p, end - p);
        p = end + 1;
      } else {
        size_t vs = p;
        while (p < html.size() && !iswspace(html[p]) && html[p] != L'>') ++p;
        value = html.substr(vs, p - vs);
      }
    }
    // The first of repeated attributes wins. Values are decoded in attribute mode, so query
    // strings keep their ampersands.
    if (!tag->attrs.count(name)) tag->attrs[name] = DecodeText(value, 0, value.size(), true);
  }
  // A tag cut off by the end of the source still counts and takes the rest of it.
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
  return IsOneOf(n, {L"p", L"h1", L"h2", L"h3", L"h4", L"h5", L"h6", L"table", L"blockquote", L"pre",
                     L"listing", L"hr"});
}

// Elements whose text keeps its spaces and line breaks; a line break right
// after the start tag is not part of the text.
bool IsPreformatted(const std::wstring& n) {
  return n == L"pre" || n == L"listing";
}

// What an inline style says about white space: 1 keeps it (pre, pre-wrap),
// 0 collapses it, -1 says nothing.
int WhiteSpaceOfStyle(const std::wstring& style) {
  // Reads the value after the first colon following "white-space", up to ';' or '!'. For example,
  // "White-Space: pre !important" gives "pre", so 1.
  std::wstring lower = text_util::ToLower(style);
  size_t pos = lower.find(L"white-space");
  if (pos == std::wstring::npos) return -1;
  size_t colon = lower.find(L':', pos);
  if (colon == std::wstring::npos) return -1;
  size_t end = lower.find_first_of(L";!", colon);
  std::wstring value =
      text_util::Trim(lower.substr(colon + 1, end == std::wstring::npos ? end : end - colon - 1));
  if (value == L"pre" || value == L"pre-wrap") return 1;
  if (value == L"normal" || value == L"nowrap" || value == L"pre-line") return 0;
  return -1;
}

// Whether the space-separated list `list` (an attribute such as rel) holds
// `token`, compared without case.
bool HasToken(const std::wstring& list, const wchar_t* token) {
  size_t at = 0;
  const wchar_t* space = L" \t\n\f\r";
  while ((at = list.find_first_not_of(space, at)) != std::wstring::npos) {
    size_t end = list.find_first_of(space, at);
    std::wstring word = list.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
    if (text_util::ToLower(word) == token) return true;
    at = end;
  }
  return false;
}

}  // namespace

// Builds a document's items from its source text, token by token, keeping
// its place between slices.
class HtmlTreeBuilder {
 public:
  // m_html refers to doc->source, so the document must outlive the builder and its source must not
  // change while reading goes on.
  HtmlTreeBuilder(HtmlDocument* doc, const Url& base) : m_doc(doc), m_html(doc->source), m_base(base) {}

  bool Done() const { return m_pos >= m_html.size(); }
  size_t Position() const { return m_pos; }

  bool Run(size_t budget) {
    const std::wstring& html = m_html;
    // The comparison with the remaining length keeps m_pos + budget from overflowing for a huge
    // budget. A token begun before `stop` is read whole, so a slice can run past its budget.
    size_t stop = budget >= html.size() - m_pos ? html.size() : m_pos + budget;
    size_t& i = m_pos;
    while (i < stop) {
      if (html[i] != L'<') {
        // A text run goes to the next '<' whatever the budget.
        size_t next = html.find(L'<', i);
        if (next == std::wstring::npos) next = html.size();
        Text(DecodeText(html, i, next));
        i = next;
        continue;
      }
      // Any markup ends the window in which a newline right after a preformatted start tag is
      // dropped.
      m_afterPreStart = false;
      if (html.compare(i, 4, L"<!--") == 0) {
        size_t end = html.find(L"-->", i + 4);
        i = end == std::wstring::npos ? html.size() : end + 3;
        continue;
      }
      // Doctypes and processing instructions are skipped to the next '>'.
      if (i + 1 < html.size() && (html[i + 1] == L'!' || html[i + 1] == L'?')) {
        size_t end = html.find(L'>', i);
        i = end == std::wstring::npos ? html.size() : end + 1;
        continue;
      }
      Tag tag;
      size_t save = i;
      if (!ParseTag(html, i, &tag)) {
        // A '<' that starts no tag is kept as text, and scanning goes on one character later.
        Text(L"<");
        i = save + 1;
        continue;
      }
      // These bodies are raw text, so no tags are read inside them. The close tag is found without
      // regard to case and skipped past its '>'. Without a close tag, the body runs to the end of
      // the source.
      if (!tag.closing && IsOneOf(tag.name, {L"script", L"style", L"title", L"textarea"})) {
        size_t end = FindCloseTag(html, i, tag.name);
        if (end == std::wstring::npos) end = html.size();
        size_t bodyStart = i;
        size_t gt = html.find(L'>', end);
        i = gt == std::wstring::npos ? html.size() : gt + 1;
        RawElement(tag, html.substr(bodyStart, end - bodyStart));
        continue;
      }
      if (tag.closing)
        Close(tag.name);
      else
        Open(tag);
    }
    return Done();
  }

 private:
  // An open element, with what it hands down to the text inside it.
  struct OpenElement {
    std::wstring name;
    int link = -1;  // the innermost link around the text
    bool bold = false;
    int heading = 0;  // the innermost heading
    bool pre = false;
  };

  // Each open element carries its parent's state, so the stack top holds everything inherited.
  // With an empty stack, text is plain and unlinked.
  const OpenElement* Top() const { return m_stack.empty() ? nullptr : &m_stack.back(); }
  int CurrentLink() const { return Top() ? Top()->link : -1; }
  bool Bold() const { return Top() && Top()->bold; }
  int Heading() const { return Top() ? Top()->heading : 0; }
  bool Pre() const { return Top() && Top()->pre; }

  std::wstring Resolve(const std::wstring& ref) const {
    Url u = m_base.Resolve(ref);
    // An address that does not resolve gives an empty string.
    return u.valid ? u.Href() : std::wstring();
  }

  void Push(DocItem item) {
    // Only content items inherit link, bold and heading. An item given its own link, such as a
    // button, keeps it.
    if (item.kind == DocItem::kText || item.kind == DocItem::kImage || item.kind == DocItem::kInput ||
        item.kind == DocItem::kButton) {
      item.link = item.link >= 0 ? item.link : CurrentLink();
      item.bold = Bold();
      item.heading = Heading();
    }
    m_doc->items.push_back(std::move(item));
  }

  void Break(DocItem::Kind kind) {
    DocItem item;
    item.kind = kind;
    m_doc->items.push_back(std::move(item));
  }

  void Text(std::wstring text) {
    bool afterPreStart = m_afterPreStart;
    m_afterPreStart = false;
    // Text in <head>, empty text and text inside a skipped iframe are dropped. The pre-start flag
    // is cleared first in every case.
    if (m_inHead || text.empty() || !m_skipUntil.empty()) return;
    DocItem item;
    item.pre = Pre();
    // One newline right after a preformatted start tag is not content. For example, "<pre>\nx"
    // yields "x".
    if (item.pre && afterPreStart && text[0] == L'\n') text.erase(0, 1);
    if (text.empty()) return;
    item.text = std::move(text);
    if (!item.pre) {
      bool allSpace = true;
      for (wchar_t c : item.text)
        if (!iswspace(c)) {
          allSpace = false;
          break;
        }
      // A whitespace-only run outside pre shrinks to one space, so words in neighbouring tags stay
      // apart.
      if (allSpace) item.text = L" ";
    }
    Push(std::move(item));
  }

  int NewLink(const Tag& tag) {
    std::wstring href = tag.Attr(L"href");
    std::wstring onclick = tag.Attr(L"onclick");
    DocLink link;
    link.target = text_util::Trim(tag.Attr(L"target"));
    link.noReferrer = HasToken(tag.Attr(L"rel"), L"noreferrer");
    // A javascript: href turns the text after its 11-character scheme into calls and gives no
    // address. Otherwise a present href is resolved, possibly to empty.
    if (text_util::StartsWithNoCase(text_util::Trim(href), L"javascript:")) {
      link.onclick = ScanScript(text_util::Trim(href).substr(11));
    } else if (tag.Has(L"href")) {
      link.href = Resolve(href);
    }
    std::vector<ScriptCall> clicks = ScanScript(onclick);
    link.onclick.insert(link.onclick.end(), clicks.begin(), clicks.end());
    // A link with neither an address nor calls is not recorded. -1 leaves the text unlinked.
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
      // <base href> is resolved against the current base and replaces it. It affects only
      // addresses read after it.
      Url b = m_base.Resolve(tag.Attr(L"href"));
      if (b.valid) m_base = b;
      return;
    }
    if (n == L"link") {
      // rel is split on single spaces. At most one icon address is taken per link tag.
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
      // A rule sits in its own paragraph, with a break before and after it.
      Break(DocItem::kParagraph);
      Break(DocItem::kRule);
      Break(DocItem::kParagraph);
      return;
    }
    if (n == L"img") {
      DocItem item;
      item.kind = DocItem::kImage;
      item.text = CollapseSpace(tag.Attr(L"alt"));
      // An image without alt text still shows a placeholder word.
      if (item.text.empty()) item.text = L"image";
      item.src = Resolve(tag.Attr(L"src"));
      Push(std::move(item));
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
        // NewLink reads the input's href and onclick. It gives -1 when neither yields anything,
        // leaving the button to inherit an enclosing link.
        item.link = NewLink(tag);
      } else if (type == L"checkbox" || type == L"radio") {
        item.kind = DocItem::kText;
        item.text = tag.Has(L"checked") ? L"[x]" : L"[ ]";
      } else {
        item.kind = DocItem::kInput;
        item.editable = true;
        item.text = tag.Attr(L"value");
        // A password shows one asterisk per character of its value.
        if (type == L"password") item.text = std::wstring(item.text.size(), L'*');
        // An empty value shows the placeholder instead.
        if (item.text.empty()) item.text = tag.Attr(L"placeholder");
      }
      Push(std::move(item));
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
      m_doc->items.push_back(std::move(item));
      Break(DocItem::kLineBreak);
      // While m_skipUntil is set, Open and Text ignore everything. Close clears it at the matching
      // </iframe>. A <frame> skips nothing.
      if (n == L"iframe") m_skipUntil = L"iframe";  // fallback content is not shown
      return;
    }
    // Void elements have no end tag, so they are never pushed.
    if (IsVoid(n)) return;

    OpenElement o;
    // The new element starts from its parent's state, so nested tags keep outer link, bold,
    // heading and pre.
    if (const OpenElement* parent = Top()) o = *parent;
    o.name = n;
    if (n == L"a" || tag.Has(L"onclick")) {
      int link = NewLink(tag);
      if (link >= 0) o.link = link;
    }
    if (n == L"b" || n == L"strong" || n == L"th") o.bold = true;
    if (n.size() == 2 && n[0] == L'h' && n[1] >= L'1' && n[1] <= L'6') o.heading = n[1] - L'0';
    if (IsPreformatted(n)) o.pre = true;
    // An inline white-space style overrides the element's default in either direction. For
    // example, <pre style="white-space:normal"> collapses its text.
    int whiteSpace = tag.Has(L"style") ? WhiteSpaceOfStyle(tag.Attr(L"style")) : -1;
    if (whiteSpace >= 0) o.pre = whiteSpace == 1;
    // A paragraph element gets a paragraph break before it; another block element gets a line
    // break.
    if (IsParagraph(n))
      Break(DocItem::kParagraph);
    else if (IsBlock(n))
      Break(DocItem::kLineBreak);
    if (n == L"li") {
      DocItem bullet;
      bullet.text = L"\x2022 ";
      Push(std::move(bullet));
    }
    // A space before and after a table cell keeps neighbouring cells' text apart.
    if (n == L"td" || n == L"th") Text(L" ");
    m_stack.push_back(std::move(o));
    // Set after the push, so the next text token, if it comes first, loses one leading newline.
    if (IsPreformatted(n)) m_afterPreStart = true;
  }

  void Close(const std::wstring& n) {
    if (n == L"head") m_inHead = false;
    // While skipping, only the matching close tag matters; other closes are ignored.
    if (!m_skipUntil.empty()) {
      if (n == m_skipUntil) m_skipUntil.clear();
      return;
    }
    // Pops back to the nearest open element of that name, closing any unclosed ones inside it. A
    // close tag with no match changes nothing.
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
      // Only the first title counts.
      if (m_doc->title.empty()) m_doc->title = CollapseSpace(DecodeText(body));
      return;
    }
    if (tag.name == L"script") {
      // Scripts with a src are not read. Inline bodies are scanned for calls to run after load.
      if (tag.Has(L"src")) return;
      std::vector<ScriptCall> calls = ScanScript(body);
      m_doc->loadScripts.insert(m_doc->loadScripts.end(), calls.begin(), calls.end());
      return;
    }
    if (tag.name == L"textarea") {
      // A textarea shows content, so it ends the head.
      m_inHead = false;
      DocItem item;
      item.kind = DocItem::kInput;
      item.editable = true;
      item.text = DecodeText(body);
      // As with pre, one newline right after the start tag is not part of the value.
      if (!item.text.empty() && item.text[0] == L'\n') item.text.erase(0, 1);
      Push(std::move(item));
    }
  }

  HtmlDocument* m_doc;
  const std::wstring& m_html;
  size_t m_pos = 0;
  Url m_base;
  std::vector<OpenElement> m_stack;
  bool m_inHead = false;
  bool m_afterPreStart = false;  // the last token was a preformatted element's start tag
  // The element whose content is being skipped; empty when nothing is skipped.
  std::wstring m_skipUntil;
};

HtmlParser::HtmlParser(HtmlDocument* doc, const std::wstring& url)
    : m_builder(new HtmlTreeBuilder(doc, Url::Parse(url))) {}

HtmlParser::~HtmlParser() = default;

bool HtmlParser::Parse(size_t budget) {
  return m_builder->Run(budget);
}

bool HtmlParser::Done() const {
  return m_builder->Done();
}

size_t HtmlParser::Position() const {
  return m_builder->Position();
}

std::shared_ptr<HtmlDocument> StartParsingHtml(std::wstring html, const std::wstring& url, size_t budget) {
  auto doc = std::make_shared<HtmlDocument>();
  doc->url = url;
  doc->source = std::move(html);
  // The document owns the parser, and the parser's builder refers to the document and its source.
  doc->parser.reset(new HtmlParser(doc.get(), url));
  doc->ParseMore(budget);
  return doc;
}

std::shared_ptr<HtmlDocument> ParseHtml(std::wstring html, const std::wstring& url) {
  // A budget of the whole length reads everything in one call, so the returned document is
  // complete.
  size_t all = html.size();
  return StartParsingHtml(std::move(html), url, all);
}
