#pragma once

#include <windows.h>

#include <docobj.h>
#include <mshtmhst.h>

#include "platform/atl/atlhost.h"

// The site of an IE tab's WebBrowser control: a plain ActiveX host that also
// draws the page without the control's 3-D border and keeps script errors
// from showing a dialog (the page's scripts go on running).
class MyAxHostWindowEx : public CAxHostWindow, public IOleCommandTarget {
 public:
  BEGIN_COM_MAP(MyAxHostWindowEx)
  COM_INTERFACE_ENTRY(IDocHostUIHandler)
  COM_INTERFACE_ENTRY(IOleCommandTarget)
  COM_INTERFACE_ENTRY_CHAIN(CAxHostWindow)
  END_COM_MAP()

  // IDocHostUIHandler: DOCHOSTUIFLAG_NO3DBORDER added to the caller's flags.
  STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* pInfo) override;

  // IOleCommandTarget: only the document's script-error report is answered
  // (true: keep running scripts, show nothing); every other command of a
  // group is an unknown group, a command without a group is not supported.
  STDMETHOD(QueryStatus)
  (const GUID* pguidCmdGroup, ULONG cCmds, OLECMD prgCmds[], OLECMDTEXT* pCmdText) override;
  STDMETHOD(Exec)
  (const GUID* pguidCmdGroup, DWORD nCmdID, DWORD nCmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) override;
};
