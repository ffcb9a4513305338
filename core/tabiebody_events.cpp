// What the IE tab's control reports, and what the page and the toolbar make
// of it. Every handler copes with a body that has no page and with failing
// calls into the control.

#include "core/wb2base.h"

#include <shobjidl.h>

#include "base/strconv.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/tabstrip.h"

namespace {

// The text of an event's address argument; empty when it holds none.
std::wstring VariantText(const VARIANT* value) {
  if (!value) return std::wstring();
  if (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal) value = value->pvarVal;
  BSTR text = nullptr;
  if (value->vt == VT_BSTR)
    text = value->bstrVal;
  else if (value->vt == (VT_BYREF | VT_BSTR) && value->pbstrVal)
    text = *value->pbstrVal;
  return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
}

}  // namespace

void TabIeBody::SetLoading(bool loading) {
  if (!m_page) return;
  m_page->SetLoading(loading);
  Pages* pages = Pages::GetInstance();
  ITabStrip* strip = pages ? pages->GetTabWnd() : nullptr;
  if (strip) strip->UpdateToolbar(m_page);
}

void TabIeBody::DocumentComplete(IDispatch* pDisp, VARIANT*) {
  if (IsTopFrame(pDisp)) SetLoading(false);
}

void TabIeBody::BeforeNavigate2(IDispatch* pDisp, VARIANT*, VARIANT*, VARIANT* TargetFrameName, VARIANT*,
                                VARIANT*, VARIANT_BOOL*) {
  // A navigation aimed at a named frame is not the page's own.
  if (IsTopFrame(pDisp) && VariantText(TargetFrameName).empty()) SetLoading(true);
}

void TabIeBody::NavigateComplete2(IDispatch* pDisp, VARIANT* URL) {
  if (!m_page || !IsTopFrame(pDisp)) return;
  std::wstring url = VariantText(URL);
  m_page->Commit(url, false);
}

void TabIeBody::TitleChange(BSTR Text) {
  if (!m_page || !Text || !*Text) return;
  std::wstring title(Text, ::SysStringLen(Text));
  // A title that is only an address says nothing the address bar does not.
  std::string bytes = WideToUtf8(title);
  if (bytes.size() > 4 && bytes.compare(0, 4, "http") == 0) return;
  m_page->SetTitle(title);
}

void TabIeBody::NewWindow3(IDispatch** ppDisp, VARIANT_BOOL* Cancel, DWORD dwFlags, BSTR, BSTR) {
  // Only a window the user asked for (a click) becomes a tab.
  TabIeBody* body = nullptr;
  if (dwFlags & NWMF_USERINITED) {
    Pages* pages = Pages::GetInstance();
    body = CreateIeTab(pages ? pages->BodyBarWindow() : nullptr, std::wstring());
  }
  IDispatch* control = body ? body->GetDispatch() : nullptr;
  if (!control || !ppDisp) {
    // Left alone, the control would open a window of its own.
    if (Cancel) *Cancel = VARIANT_TRUE;
    return;
  }
  // The control loads the requested page into the new tab's control; the
  // reference handed out is the caller's.
  control->AddRef();
  *ppDisp = control;
}

void TabIeBody::NavigateError(IDispatch* pDisp, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL* Cancel) {
  // No error page of the control's own: the page stays as it was.
  if (Cancel) *Cancel = VARIANT_TRUE;
  if (m_page && IsTopFrame(pDisp)) m_page->EndNavigation();
  SetLoading(false);
}
