/*
 * Defines CWindow's default rectangle, the name of the property that leads from a window to its
 * object, and the registration of a CWndClassInfo's class, which is done once and cached in
 * m_atom.
 */
#include "platform/atl/atlwin.h"

#include <cwchar>

RECT CWindow::rcDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

const wchar_t* AtlWindowObjectProperty() {
  return L"ZRBrowser.AtlWindowObject";
}

ATOM CWndClassInfo::Register() {
  if (m_atom) return m_atom;
  HINSTANCE instance = _Module.GetModuleInstance();
  m_wc.cbSize = sizeof(m_wc);
  m_wc.hInstance = instance;
  if (!m_wc.hCursor) m_wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  if (!m_wc.lpszClassName) {
    // A class with no name is named after this object's address, so each CWndClassInfo gets its
    // own class.
    swprintf(m_szAutoName, sizeof(m_szAutoName) / sizeof(m_szAutoName[0]), L"ATL:%p",
             static_cast<void*>(this));
    m_wc.lpszClassName = m_szAutoName;
  }
  m_atom = ::RegisterClassExW(&m_wc);
  if (!m_atom) {
    // Registered before under the same name (by this module).
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    // GetClassInfoExW returns the class's atom; if that fails as well, the result is 0.
    m_atom = static_cast<ATOM>(::GetClassInfoExW(instance, m_wc.lpszClassName, &existing));
  }
  return m_atom;
}
