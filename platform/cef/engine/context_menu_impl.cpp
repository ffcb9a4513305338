/*
 * Keeps a context menu's entries in one vector of Item records and answers the menu-model
 * interface from it. Each method taking a command id finds it with GetIndexOf and passes the index
 * to its index twin. An unknown id therefore becomes index -1, and the twin then returns its
 * failure value: false, -1, an empty label or MENUITEMTYPE_NONE. Index methods check the index
 * with Valid first, and the Add methods insert at GetCount(), the end.
 */
#include "platform/cef/engine/context_menu_impl.h"

bool MenuModelImpl::Clear() {
  m_items.clear();
  return true;
}

int MenuModelImpl::GetCount() {
  return static_cast<int>(m_items.size());
}

bool MenuModelImpl::AddSeparator() {
  // Appending is inserting at index GetCount(), the one past-the-end position that
  // InsertSeparatorAt accepts.
  return InsertSeparatorAt(GetCount());
}

bool MenuModelImpl::AddItem(int command_id, const CefString& label) {
  return InsertItemAt(GetCount(), command_id, label);
}

bool MenuModelImpl::AddCheckItem(int command_id, const CefString& label) {
  // InsertItemAt creates a command item and appends it on success, so back() is that item and only
  // its type changes here.
  if (!InsertItemAt(GetCount(), command_id, label)) return false;
  m_items.back().type = MENUITEMTYPE_CHECK;
  return true;
}

bool MenuModelImpl::InsertSeparatorAt(int index) {
  // Unlike Valid, the index may equal the count, which appends: for a three-item menu 0 to 3
  // succeed, while -1 and 4 fail.
  if (index < 0 || index > GetCount()) return false;
  Item item;
  item.type = MENUITEMTYPE_SEPARATOR;
  // GetIndexOf skips separators by type, so a command that itself has id -1 is still found.
  item.id = -1;
  m_items.insert(m_items.begin() + index, item);
  return true;
}

bool MenuModelImpl::InsertItemAt(int index, int command_id, const CefString& label) {
  if (index < 0 || index > GetCount()) return false;
  Item item;
  item.id = command_id;
  item.label = label.ToWString();
  // Duplicate command ids are not refused; every id-based method then reaches only the first of
  // them.
  m_items.insert(m_items.begin() + index, item);
  return true;
}

bool MenuModelImpl::Remove(int command_id) {
  // An unknown id gives -1, which RemoveAt rejects, so removing a missing command returns false
  // and changes nothing.
  return RemoveAt(GetIndexOf(command_id));
}

bool MenuModelImpl::RemoveAt(int index) {
  if (!Valid(index)) return false;
  m_items.erase(m_items.begin() + index);
  return true;
}

int MenuModelImpl::GetIndexOf(int command_id) {
  // Scans from the front and returns the first non-separator with the id; -1 when there is none.
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].type != MENUITEMTYPE_SEPARATOR && m_items[i].id == command_id) return static_cast<int>(i);
  return -1;
}

int MenuModelImpl::GetCommandIdAt(int index) {
  // An out-of-range index gives -1, the same value a separator holds.
  return Valid(index) ? m_items[index].id : -1;
}

bool MenuModelImpl::SetCommandIdAt(int index, int command_id) {
  // Separators keep id -1; giving one a command id is refused.
  if (!Valid(index) || m_items[index].type == MENUITEMTYPE_SEPARATOR) return false;
  m_items[index].id = command_id;
  return true;
}

CefString MenuModelImpl::GetLabel(int command_id) {
  return GetLabelAt(GetIndexOf(command_id));
}

CefString MenuModelImpl::GetLabelAt(int index) {
  // An invalid index gives an empty label, indistinguishable from an item whose label is empty.
  return Valid(index) ? CefString(m_items[index].label) : CefString();
}

bool MenuModelImpl::SetLabel(int command_id, const CefString& label) {
  return SetLabelAt(GetIndexOf(command_id), label);
}

bool MenuModelImpl::SetLabelAt(int index, const CefString& label) {
  // Unlike SetCommandIdAt, this also sets labels on separators.
  if (!Valid(index)) return false;
  m_items[index].label = label.ToWString();
  return true;
}

CefMenuModel::MenuItemType MenuModelImpl::GetType(int command_id) {
  return GetTypeAt(GetIndexOf(command_id));
}

CefMenuModel::MenuItemType MenuModelImpl::GetTypeAt(int index) {
  return Valid(index) ? m_items[index].type : MENUITEMTYPE_NONE;
}

bool MenuModelImpl::IsVisible(int command_id) {
  return IsVisibleAt(GetIndexOf(command_id));
}

bool MenuModelImpl::IsVisibleAt(int index) {
  // An invalid index or unknown id reads as hidden, not as an error; the enabled and checked
  // getters below do the same.
  return Valid(index) && m_items[index].visible;
}

bool MenuModelImpl::SetVisible(int command_id, bool visible) {
  return SetVisibleAt(GetIndexOf(command_id), visible);
}

bool MenuModelImpl::SetVisibleAt(int index, bool visible) {
  if (!Valid(index)) return false;
  m_items[index].visible = visible;
  return true;
}

bool MenuModelImpl::IsEnabled(int command_id) {
  return IsEnabledAt(GetIndexOf(command_id));
}

bool MenuModelImpl::IsEnabledAt(int index) {
  return Valid(index) && m_items[index].enabled;
}

bool MenuModelImpl::SetEnabled(int command_id, bool enabled) {
  return SetEnabledAt(GetIndexOf(command_id), enabled);
}

bool MenuModelImpl::SetEnabledAt(int index, bool enabled) {
  if (!Valid(index)) return false;
  m_items[index].enabled = enabled;
  return true;
}

bool MenuModelImpl::IsChecked(int command_id) {
  return IsCheckedAt(GetIndexOf(command_id));
}

bool MenuModelImpl::IsCheckedAt(int index) {
  return Valid(index) && m_items[index].checked;
}

bool MenuModelImpl::SetChecked(int command_id, bool checked) {
  return SetCheckedAt(GetIndexOf(command_id), checked);
}

bool MenuModelImpl::SetCheckedAt(int index, bool checked) {
  if (!Valid(index)) return false;
  // The flag is stored for every item type, whether or not the item is a check item.
  m_items[index].checked = checked;
  return true;
}
