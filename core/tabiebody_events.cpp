// What the IE tab's control reports, and what the page and the toolbar make
// of it. Every handler copes with a body that has no page and with failing
// calls into the control.

#include "core/wb2base.h"

#include <shobjidl.h>

#include "base/strconv.h"
#include "core/browserurl.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/tabstrip.h"
#include "platform/cef/file_address.h"

namespace {

// The timer that sends a redirected navigation on.
const UINT_PTR kRedirectTimer = 1;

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

void TabIeBody::BeforeNavigate2(IDispatch* pDisp, VARIANT* URL, VARIANT*, VARIANT* TargetFrameName,
                                VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel) {
  std::wstring url = VariantText(URL);
  // No page, frame or script of an IE tab reaches another machine through
  // file:, whatever the address looks like.
  if (ClassifyFileAddress(url) == FileAddressKind::kOtherFile) {
    if (Cancel) *Cancel = VARIANT_TRUE;
    return;
  }
  // A navigation aimed at a named frame is not the page's own.
  if (!IsTopFrame(pDisp) || !VariantText(TargetFrameName).empty()) return;
  // A link, a form or a script of the page goes to the address the mirror
  // list gives, as a typed address does.
  if (Cancel && RedirectToRealAddress(url, PostData, Headers)) {
    *Cancel = VARIANT_TRUE;
    return;
  }
  SetLoading(true);
}

bool TabIeBody::RedirectToRealAddress(const std::wstring& url, const VARIANT* postData,
                                      const VARIANT* headers) {
  if (!m_pWebBrowser || url.empty()) return false;
  // The browser's own navigation of this body was resolved where it began.
  std::optional<ResolvedUrl> known = m_page ? m_page->ExpectedCommit() : std::nullopt;
  const CHistoryItem item = CBrowserUrl::GetInstance()->ResolveUnlessKnown(url, known).item;
  if (!item.IsMap() || item.GetRealUrl() == url) return false;
  Redirect redirect;
  redirect.url = item.GetRealUrl();
  // The event's arguments live only as long as the event: the values are
  // copied, through any reference they come in.
  if (postData) ::VariantCopyInd(&redirect.postData, const_cast<VARIANT*>(postData));
  if (headers) ::VariantCopyInd(&redirect.headers, const_cast<VARIANT*>(headers));
  if (!::SetTimer(m_hWnd, kRedirectTimer, 0, nullptr)) return false;
  m_redirect = std::move(redirect);
  return true;
}

void TabIeBody::OnBrowserTimer(UINT_PTR id) {
  if (id != kRedirectTimer) return;
  ::KillTimer(m_hWnd, kRedirectTimer);
  std::optional<Redirect> redirect = std::move(m_redirect);
  m_redirect.reset();
  if (!redirect || !m_pWebBrowser) return;
  CComVariant address(redirect->url.c_str());
  CComVariant empty;
  m_pWebBrowser->Navigate2(&address, &empty, &empty, &redirect->postData, &redirect->headers);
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

void TabIeBody::NewWindow3(IDispatch** ppDisp, VARIANT_BOOL* Cancel, DWORD dwFlags, BSTR, BSTR bstrUrl) {
  // Only a window the user asked for (a click) becomes a tab, and never one
  // for another machine's file.
  std::wstring url = bstrUrl ? std::wstring(bstrUrl, ::SysStringLen(bstrUrl)) : std::wstring();
  TabIeBody* body = nullptr;
  if ((dwFlags & NWMF_USERINITED) && ClassifyFileAddress(url) != FileAddressKind::kOtherFile) {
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
