/*
 * Stands in for the engine's context-menu parameters, with public fields a test sets before
 * passing the object to menu handlers. Only the type flags, link and source URLs, image and media
 * state, and the frame URL come from fields; every other getter returns a fixed empty, zero or
 * false value. IsEditable is read from flags, so adding CM_TYPEFLAG_EDITABLE to flags is enough to
 * make the menu one opened on a field.
 */
#pragma once

#include <string>
#include <vector>

#include "include/cef_context_menu_handler.h"

// What a page's right-click menu was opened on, as the engine tells its
// handlers: a page, a link, an image or a field.
class MenuParams : public CefContextMenuParams {
 public:
  // The default is a plain page menu; OR in link, media or editable flags to change what the menu
  // was opened on.
  int flags = CM_TYPEFLAG_PAGE;
  std::wstring link, source;
  std::wstring frame = L"http://127.0.0.1/gallery";  // the page the menu is over
  bool image = false;
  MediaType media = CM_MEDIATYPE_NONE;

  TypeFlags GetTypeFlags() override { return static_cast<TypeFlags>(flags); }
  CefString GetLinkUrl() override { return link; }
  CefString GetSourceUrl() override { return source; }
  bool HasImageContents() override { return image; }
  MediaType GetMediaType() override { return media; }
  int GetXCoord() override { return 0; }
  int GetYCoord() override { return 0; }
  // The unfiltered link is the same string as the link.
  CefString GetUnfilteredLinkUrl() override { return link; }
  CefString GetPageUrl() override { return CefString(); }
  CefString GetFrameUrl() override { return frame; }
  CefString GetFrameCharset() override { return CefString(); }
  MediaStateFlags GetMediaStateFlags() override { return CM_MEDIAFLAG_NONE; }
  CefString GetSelectionText() override { return CefString(); }
  CefString GetMisspelledWord() override { return CefString(); }
  bool GetDictionarySuggestions(std::vector<CefString>&) override { return false; }
  bool IsEditable() override { return (flags & CM_TYPEFLAG_EDITABLE) != 0; }
  bool IsSpellCheckEnabled() override { return false; }
  EditStateFlags GetEditStateFlags() override { return CM_EDITFLAG_NONE; }
  bool IsCustomMenu() override { return false; }
  bool IsPepperMenu() override { return false; }
  // Gives the object CEF reference counting, so it is held through CefRefPtr like the engine's own
  // parameters.
  IMPLEMENT_REFCOUNTING(MenuParams);
};
