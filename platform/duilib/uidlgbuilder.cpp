/*
 * Turns layout XML into a control tree. Create takes either XML text or a resource name read
 * through CSkinResources and parses it with tinyxml2. For a Window root, it first hands the
 * window's size, caption, font and default-attribute settings to the paint manager, then builds
 * each non-setting child; any other root becomes the single control. TreeParser::Build creates
 * each control from its tag, applies defaults and then attributes, and recurses only into
 * containers, attaching built children with Add. Missing, malformed and unknown layouts are
 * reported to the debugger output and give null.
 */
#include "platform/duilib/uidlgbuilder.h"

#include <tinyxml2.h>

#include <string>

#include "platform/duilib/uibutton.h"
#include "platform/duilib/uicontainer.h"
#include "platform/duilib/uiedit.h"
#include "platform/duilib/uihorizontallayout.h"
#include "platform/duilib/uilabel.h"
#include "platform/duilib/uilist.h"
#include "platform/duilib/uimanager.h"
#include "platform/duilib/uioption.h"
#include "platform/duilib/uiprogress.h"
#include "platform/duilib/uiresource.h"
#include "platform/duilib/uitablayout.h"
#include "platform/duilib/uitext.h"
#include "platform/duilib/uitreeview.h"
#include "platform/duilib/uiutil.h"
#include "platform/duilib/uiverticallayout.h"

namespace {

std::wstring Wide(const char* utf8) {
  if (!utf8 || !*utf8) return std::wstring();
  // n counts the terminator, so the string holds n-1 characters and the second call writes the
  // terminator into the string's own final null slot. Null, empty or unconvertible input gives an
  // empty string.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  std::wstring out(static_cast<size_t>(n - 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], n);
  return out;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  // The explicit length leaves out the terminator, so n is the exact byte count, and an n of 0
  // gives an empty string.
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

bool IsSettingTag(const std::wstring& tag) {
  // Setting tags are skipped wherever controls are built; ApplyWindowSettings reads only Font and
  // Default.
  return EqualNoCase(tag, L"Font") || EqualNoCase(tag, L"Default") || EqualNoCase(tag, L"Image");
}

void ApplyWindowSettings(const tinyxml2::XMLElement* window, CPaintManagerUI* manager) {
  if (!manager) return;
  // Attribute names are matched case-sensitively, and unknown names are ignored.
  for (const tinyxml2::XMLAttribute* a = window->FirstAttribute(); a; a = a->Next()) {
    std::wstring name = Wide(a->Name());
    std::wstring value = Wide(a->Value());
    if (name == L"size") {
      SIZE sz = ParseSize(value);
      manager->SetInitSize(sz.cx, sz.cy);
    } else if (name == L"caption") {
      manager->SetCaptionRect(ParseRect(value));
    } else if (name == L"sizebox") {
      manager->SetSizeBox(ParseRect(value));
    } else if (name == L"mininfo") {
      SIZE sz = ParseSize(value);
      manager->SetMinInfo(sz.cx, sz.cy);
    } else if (name == L"maxinfo") {
      SIZE sz = ParseSize(value);
      manager->SetMaxInfo(sz.cx, sz.cy);
    }
  }
  for (const tinyxml2::XMLElement* e = window->FirstChildElement(); e; e = e->NextSiblingElement()) {
    std::wstring tag = Wide(e->Name());
    if (EqualNoCase(tag, L"Font")) {
      std::wstring face = Wide(e->Attribute("name"));
      int size = e->IntAttribute("size", 12);
      bool bold = ParseBool(Wide(e->Attribute("bold")));
      bool underline = ParseBool(Wide(e->Attribute("underline")));
      bool italic = ParseBool(Wide(e->Attribute("italic")));
      // A Font with no id is not registered but can still become the default font through
      // default="true"; its size falls back to 12.
      int id = e->IntAttribute("id", -1);
      if (id >= 0) manager->AddFont(id, face.c_str(), size, bold, underline, italic);
      if (ParseBool(Wide(e->Attribute("default")))) {
        manager->SetDefaultFont(face.c_str(), size, bold, underline, italic);
      }
    } else if (EqualNoCase(tag, L"Default")) {
      std::wstring name = Wide(e->Attribute("name"));
      std::wstring value = Wide(e->Attribute("value"));
      // The list is stored as text under the tag name, and Build applies it to each control of
      // that tag before the element's own attributes.
      if (!name.empty()) manager->AddDefaultAttributeList(name.c_str(), value.c_str());
    }
  }
}

class TreeParser {
 public:
  TreeParser(IDialogBuilderCallback* callback, CPaintManagerUI* manager)
      : m_callback(callback), m_manager(manager) {}

  // Builds the element and its children; null when the tag names no control.
  CControlUI* Build(const tinyxml2::XMLElement* e) {
    std::wstring tag = Wide(e->Name());
    // The callback is asked first, so it can replace stock tags as well as add new ones.
    CControlUI* control = m_callback ? m_callback->CreateControl(tag.c_str()) : nullptr;
    if (!control) control = CDialogBuilder::CreateStockControl(tag.c_str());
    if (!control) {
      std::wstring msg = L"Unknown layout tag: " + tag + L"\n";
      OutputDebugStringW(msg.c_str());
      // An unknown tag drops its whole subtree, and the caller goes on with the next sibling.
      return nullptr;
    }
    if (m_manager) {
      std::wstring defaults = m_manager->GetDefaultAttributeList(tag.c_str());
      // Defaults are applied first so that the element's own attributes override them.
      if (!defaults.empty()) control->ApplyAttributeList(defaults.c_str());
    }
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
      control->SetAttribute(Wide(a->Name()).c_str(), Wide(a->Value()).c_str());
    }
    IContainerUI* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      if (IsSettingTag(Wide(c->Name()))) continue;
      // A control without IContainer ignores all its non-setting children.
      if (!container) break;
      CControlUI* child = Build(c);
      if (child) container->Add(child);
    }
    return control;
  }

 private:
  IDialogBuilderCallback* m_callback;
  CPaintManagerUI* m_manager;
};

}  // namespace

// The match ignores case, and Option and CheckBox both create COptionUI. The caller owns the new
// control; an unknown tag gives null.
CControlUI* CDialogBuilder::CreateStockControl(LPCTSTR pstrClass) {
  std::wstring tag = pstrClass ? pstrClass : L"";
  if (EqualNoCase(tag, L"Control")) return new CControlUI;
  if (EqualNoCase(tag, L"Container")) return new CContainerUI;
  if (EqualNoCase(tag, L"VerticalLayout")) return new CVerticalLayoutUI;
  if (EqualNoCase(tag, L"HorizontalLayout")) return new CHorizontalLayoutUI;
  if (EqualNoCase(tag, L"TabLayout")) return new CTabLayoutUI;
  if (EqualNoCase(tag, L"Label")) return new CLabelUI;
  if (EqualNoCase(tag, L"Text")) return new CTextUI;
  if (EqualNoCase(tag, L"Button")) return new CButtonUI;
  if (EqualNoCase(tag, L"Option") || EqualNoCase(tag, L"CheckBox")) return new COptionUI;
  if (EqualNoCase(tag, L"Edit")) return new CEditUI;
  if (EqualNoCase(tag, L"Progress")) return new CProgressUI;
  if (EqualNoCase(tag, L"List")) return new CListUI;
  if (EqualNoCase(tag, L"ListContainerElement")) return new CListContainerElementUI;
  if (EqualNoCase(tag, L"TreeView")) return new CTreeViewUI;
  if (EqualNoCase(tag, L"TreeNode")) return new CTreeNodeUI;
  return nullptr;
}

// The second argument is not used.
CControlUI* CDialogBuilder::Create(LPCTSTR xml, LPCTSTR, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent) {
  if (!xml || !*xml) return nullptr;
  std::string text;
  std::wstring source = xml;
  // Leading whitespace and a byte order mark are skipped. If the next character is '<' the input
  // is XML text; otherwise the whole string is taken as a resource name.
  size_t first = source.find_first_not_of(L" \t\r\n\xFEFF");
  if (first != std::wstring::npos && source[first] == L'<') {
    text = Utf8(source);
  } else if (!CSkinResources::Load(source, text)) {
    std::wstring msg = L"Layout not found: " + source + L"\n";
    OutputDebugStringW(msg.c_str());
    return nullptr;
  }
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    std::wstring msg = L"Layout is not well-formed: " + source + L"\n";
    OutputDebugStringW(msg.c_str());
    return nullptr;
  }
  const tinyxml2::XMLElement* top = doc.RootElement();
  if (!top) return nullptr;
  TreeParser parser(pCallback, pManager);
  // A parent that is not a container counts as no parent, so the result comes back unattached.
  IContainerUI* parent = pParent ? static_cast<IContainerUI*>(pParent->GetInterface(L"IContainer")) : nullptr;
  CControlUI* result = nullptr;
  if (EqualNoCase(Wide(top->Name()), L"Window")) {
    ApplyWindowSettings(top, pManager);
    for (const tinyxml2::XMLElement* e = top->FirstChildElement(); e; e = e->NextSiblingElement()) {
      if (IsSettingTag(Wide(e->Name()))) continue;
      CControlUI* control = parser.Build(e);
      if (!control) continue;
      // With a container parent, every root control is added and the first is returned; without
      // one, only the first is kept.
      if (parent) {
        parent->Add(control);
        if (!result) result = control;
      } else if (!result) {
        result = control;
      } else {
        delete control;  // a window has one root control
      }
    }
  } else {
    // Any other root tag is built as the single control, and ApplyWindowSettings is not run for
    // it.
    result = parser.Build(top);
    if (result && parent) parent->Add(result);
  }
  return result;
}
