#pragma once

// Pictures of the kit: the image attribute syntax, decoding (GDI+) and
// drawing into a device context.
//
// An image attribute is either a bare file name ("Toolbar\logo.png") or a
// list of  key='value'  pairs: file (or res), source, dest, corner, mask,
// fade, hole. source/dest/corner are "l,t,r,b"; dest is relative to the
// control; corner keeps the borders unstretched (nine-grid).

#include <windows.h>

#include <string>

struct TImageAttr {
  std::wstring file;
  RECT source = {0, 0, 0, 0};
  bool hasSource = false;
  RECT dest = {0, 0, 0, 0};
  bool hasDest = false;
  RECT corner = {0, 0, 0, 0};
  DWORD mask = 0;
  BYTE fade = 255;
  bool hole = false;
};

// A decoded picture: a 32-bit top-down DIB with premultiplied alpha.
struct TImageInfo {
  HBITMAP hBitmap = nullptr;
  int nX = 0;
  int nY = 0;
  bool bAlpha = false;
};

// False when the value names no file.
bool ParseImageAttribute(const std::wstring& value, TImageAttr& out);

// Makes sure GDI+ is started (once per process).
void EnsureGdiplusStarted();

// Decodes PNG, JPEG, BMP, GIF or ICO bytes; null when they are not a
// picture. A non-zero mask colour (0xAARRGGBB, alpha ignored) becomes
// transparent. The caller frees the result with FreeImage.
TImageInfo* DecodeImage(const std::string& bytes, DWORD mask);
void FreeImage(TImageInfo* image);

// The process-wide picture cache: loads through the skin resources once
// per name and mask. Null when the picture cannot be had.
TImageInfo* GetCachedImage(const std::wstring& file, DWORD mask);
void RemoveCachedImage(const std::wstring& file);

// Draws an image attribute into rcItem, clipped to rcPaint. False when the
// picture could not be had.
bool DrawImageAttribute(HDC hDC, const RECT& rcItem, const RECT& rcPaint, const std::wstring& attr);
void DrawImageInfo(HDC hDC, TImageInfo* image, const RECT& rcDest, const RECT& rcPaint, const RECT& rcSource,
                   const RECT& rcCorner, BYTE fade, bool hole);
