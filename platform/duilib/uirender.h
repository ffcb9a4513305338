#pragma once

// Painting helpers shared by the controls.

#include <windows.h>

#include <string>

// Fills with an 0xAARRGGBB colour; a transparent colour paints nothing.
void DuiFillColor(HDC hDC, const RECT& rc, DWORD argb);
void DuiDrawBorder(HDC hDC, const RECT& rc, int size, DWORD argb);
// Draws text with DrawTextW in the given font and colour (GDI); style takes
// the DT_* flags.
void DuiDrawText(HDC hDC, const RECT& rc, const std::wstring& text, DWORD argb, HFONT font, UINT style);
// COLORREF of an 0xAARRGGBB colour.
COLORREF DuiRgb(DWORD argb);
