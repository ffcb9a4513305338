/*
 * Declares the menu model and the right-click parameters that the context menu code fills and
 * reads. MenuModelImpl keeps Item records in menu order and checks indices with Valid.
 * ContextMenuParamsImpl holds what was hit in public fields that callers set directly. Its getters
 * only read those fields, and several give fixed empty or false answers. Both classes are
 * reference counted through IMPLEMENT_REFCOUNTING.
 */
#pragma once

#include <string>
#include <vector>

#include "include/cef_context_menu_handler.h"
#include "include/cef_menu_model.h"

// The items of one context menu.
class MenuModelImpl : public CefMenuModel {
 public:
  // One menu entry; a default Item is a visible, enabled, unchecked command with id 0 and an empty
  // label.
  struct Item {
    MenuItemType type = MENUITEMTYPE_COMMAND;
    int id = 0;
    std::wstring label;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
  };
  // Read-only view of the entries in menu order; the reference reflects later changes to the
  // model.
  const std::vector<Item>& Items() const { return m_items; }

  bool Clear() override;
  int GetCount() override;
  bool AddSeparator() override;
  bool AddItem(int command_id, const CefString& label) override;
  bool AddCheckItem(int command_id, const CefString& label) override;
  bool InsertSeparatorAt(int index) override;
  bool InsertItemAt(int index, int command_id, const CefString& label) override;
  bool Remove(int command_id) override;
  bool RemoveAt(int index) override;
  int GetIndexOf(int command_id) override;
  int GetCommandIdAt(int index) override;
  bool SetCommandIdAt(int index, int command_id) override;
  CefString GetLabel(int command_id) override;
  CefString GetLabelAt(int index) override;
  bool SetLabel(int command_id, const CefString& label) override;
  bool SetLabelAt(int index, const CefString& label) override;
  MenuItemType GetType(int command_id) override;
  MenuItemType GetTypeAt(int index) override;
  bool IsVisible(int command_id) override;
  bool IsVisibleAt(int index) override;
  bool SetVisible(int command_id, bool visible) override;
  bool SetVisibleAt(int index, bool visible) override;
  bool IsEnabled(int command_id) override;
  bool IsEnabledAt(int index) override;
  bool SetEnabled(int command_id, bool enabled) override;
  bool SetEnabledAt(int index, bool enabled) override;
  bool IsChecked(int command_id) override;
  bool IsCheckedAt(int index) override;
  bool SetChecked(int command_id, bool checked) override;
  bool SetCheckedAt(int index, bool checked) override;

 private:
  // True for 0 to count-1; the insert methods also accept count itself.
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(m_items.size()); }
  std::vector<Item> m_items;
  IMPLEMENT_REFCOUNTING(MenuModelImpl);
};

// What a right click hit.
class ContextMenuParamsImpl : public CefContextMenuParams {
 public:
  int x = 0, y = 0;
  // Held as an int so callers can combine CM_TYPEFLAG values with |; GetTypeFlags casts the sum
  // back.
  int typeFlags = CM_TYPEFLAG_NONE;
  std::wstring linkUrl, sourceUrl, pageUrl, frameUrl, selectionText;
  bool hasImage = false;
  MediaType mediaType = CM_MEDIATYPE_NONE;
  bool editable = false;

  int GetXCoord() override { return x; }
  int GetYCoord() override { return y; }
  TypeFlags GetTypeFlags() override { return static_cast<TypeFlags>(typeFlags); }
  CefString GetLinkUrl() override { return linkUrl; }
  // No separate unfiltered URL is held, so both link getters return linkUrl.
  CefString GetUnfilteredLinkUrl() override { return linkUrl; }
  CefString GetSourceUrl() override { return sourceUrl; }
  bool HasImageContents() override { return hasImage; }
  CefString GetPageUrl() override { return pageUrl; }
  CefString GetFrameUrl() override { return frameUrl; }
  // Charset, misspelled word and spelling suggestions are never known here and come back empty.
  CefString GetFrameCharset() override { return CefString(); }
  MediaType GetMediaType() override { return mediaType; }
  MediaStateFlags GetMediaStateFlags() override {
    // Only the save flag is derived, and only from hasImage: an image click reports
    // CM_MEDIAFLAG_CAN_SAVE, anything else no flags.
    return hasImage ? CM_MEDIAFLAG_CAN_SAVE : CM_MEDIAFLAG_NONE;
  }
  CefString GetSelectionText() override { return selectionText; }
  CefString GetMisspelledWord() override { return CefString(); }
  bool GetDictionarySuggestions(std::vector<CefString>& suggestions) override {
    // The caller's vector is emptied even though false is returned.
    suggestions.clear();
    return false;
  }
  bool IsEditable() override { return editable; }
  bool IsSpellCheckEnabled() override { return false; }
  // Editable adds select-all and a non-empty selection adds copy; an editable field with "abc"
  // selected gets both flags, an uneditable page with nothing selected gets CM_EDITFLAG_NONE.
  EditStateFlags GetEditStateFlags() override {
    int flags = CM_EDITFLAG_NONE;
    if (editable) flags |= CM_EDITFLAG_CAN_SELECT_ALL;
    if (!selectionText.empty()) flags |= CM_EDITFLAG_CAN_COPY;
    return static_cast<EditStateFlags>(flags);
  }
  // Every menu built from these params is reported as an ordinary one, neither custom nor pepper.
  bool IsCustomMenu() override { return false; }
  bool IsPepperMenu() override { return false; }

 private:
  IMPLEMENT_REFCOUNTING(ContextMenuParamsImpl);
};
