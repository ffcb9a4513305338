/*
 * Answers the control's host callbacks: GetHostInfo adds the no-border flag to the caller's info,
 * and Exec handles the one document command the host takes, which QueryStatus never reports as
 * supported.
 */
#include "core/myaxhostwindowex.h"

namespace {

// CGID_DocHostCommandHandler: the commands the document sends its host (the
// system declares it without a library that defines it).
const GUID kDocHostCommandHandler = {
    0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

}  // namespace

HRESULT MyAxHostWindowEx::GetHostInfo(DOCHOSTUIINFO* pInfo) {
  if (!pInfo) return E_POINTER;
  // cbSize is set, while dwFlags keeps the bits the caller already put there.
  pInfo->cbSize = sizeof(DOCHOSTUIINFO);
  pInfo->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
  return S_OK;
}

HRESULT MyAxHostWindowEx::QueryStatus(const GUID* pguidCmdGroup, ULONG, OLECMD[], OLECMDTEXT*) {
  return pguidCmdGroup ? OLECMDERR_E_UNKNOWNGROUP : OLECMDERR_E_NOTSUPPORTED;
}

HRESULT MyAxHostWindowEx::Exec(const GUID* pguidCmdGroup, DWORD nCmdID, DWORD, VARIANT*, VARIANT* pvaOut) {
  if (!pguidCmdGroup) return OLECMDERR_E_NOTSUPPORTED;
  // Another group, or another command in this group, gets the unknown-group result.
  if (!::InlineIsEqualGUID(*pguidCmdGroup, kDocHostCommandHandler) || nCmdID != OLECMDID_SHOWSCRIPTERROR)
    return OLECMDERR_E_UNKNOWNGROUP;
  if (pvaOut) {
    ::VariantClear(pvaOut);
    pvaOut->vt = VT_BOOL;
    pvaOut->boolVal = VARIANT_TRUE;
  }
  return S_OK;
}
