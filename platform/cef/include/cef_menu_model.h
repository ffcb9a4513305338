/*
 * The abstract item list behind a context menu. Each item is reached either by its command id or
 * by its position, so most queries and setters come in pairs: one taking an id, and one taking an
 * index whose name ends in At. GetIndexOf and GetCommandIdAt translate between the two. Built-in
 * command ids are the MENU_ID_* values of cef_menu_id_t; the client's own ids lie from
 * MENU_ID_USER_FIRST to MENU_ID_USER_LAST.
 */
#pragma once

#include "include/cef_base.h"

// The items of a context menu. Items are addressed by command id or by index.
class CefMenuModel : public virtual CefBase {
 public:
  // The item kinds are the MENUITEMTYPE_* values of cef_menu_item_type_t, which GetType and
  // GetTypeAt return.
  typedef cef_menu_item_type_t MenuItemType;

  virtual bool Clear() = 0;
  virtual int GetCount() = 0;
  virtual bool AddSeparator() = 0;
  virtual bool AddItem(int command_id, const CefString& label) = 0;
  virtual bool AddCheckItem(int command_id, const CefString& label) = 0;
  virtual bool InsertSeparatorAt(int index) = 0;
  virtual bool InsertItemAt(int index, int command_id, const CefString& label) = 0;
  virtual bool Remove(int command_id) = 0;
  virtual bool RemoveAt(int index) = 0;
  virtual int GetIndexOf(int command_id) = 0;
  virtual int GetCommandIdAt(int index) = 0;
  // Changing the id changes how the id-taking methods find this item: afterwards they must be
  // given the new id.
  virtual bool SetCommandIdAt(int index, int command_id) = 0;
  virtual CefString GetLabel(int command_id) = 0;
  virtual CefString GetLabelAt(int index) = 0;
  virtual bool SetLabel(int command_id, const CefString& label) = 0;
  virtual bool SetLabelAt(int index, const CefString& label) = 0;
  virtual MenuItemType GetType(int command_id) = 0;
  virtual MenuItemType GetTypeAt(int index) = 0;
  virtual bool IsVisible(int command_id) = 0;
  virtual bool IsVisibleAt(int index) = 0;
  virtual bool SetVisible(int command_id, bool visible) = 0;
  virtual bool SetVisibleAt(int index, bool visible) = 0;
  virtual bool IsEnabled(int command_id) = 0;
  virtual bool IsEnabledAt(int index) = 0;
  virtual bool SetEnabled(int command_id, bool enabled) = 0;
  virtual bool SetEnabledAt(int index, bool enabled) = 0;
  virtual bool IsChecked(int command_id) = 0;
  virtual bool IsCheckedAt(int index) = 0;
  virtual bool SetChecked(int command_id, bool checked) = 0;
  virtual bool SetCheckedAt(int index, bool checked) = 0;
};
