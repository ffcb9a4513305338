/*
 * Parses image attributes, decodes picture bytes through GDI+ into premultiplied 32-bit DIBs,
 * caches them process-wide by name and mask, and draws them as nine-grids. DrawImageAttribute
 * joins the steps: it parses, fetches from the cache (loading through CSkinResources on a miss),
 * places dest inside the control, and then DrawImageInfo blends each part with AlphaBlend. Cached
 * images stay owned by the cache until RemoveCachedImage frees every mask variant of a name.
 */
#include "platform/duilib/uiimage.h"

#include <gdiplus.h>
#include <objidl.h>
#include <shlwapi.h>

#include <cwctype>
#include <map>

#include "platform/duilib/uiresource.h"
#include "platform/duilib/uiutil.h"
#include "platform/duilib/uizip.h"

bool ParseImageAttribute(const std::wstring& value, TImageAttr& out) {
  out = TImageAttr();
  size_t i = 0, n = value.size();
  bool sawPair = false;
  // Pairs are read as key='value'. Reading stops at the first malformed piece, keeping the pairs
  // read so far, and unknown keys are skipped.
  while (i < n) {
    while (i < n && std::iswspace(value[i])) ++i;
    size_t keyStart = i;
    while (i < n && value[i] != L'=' && !std::iswspace(value[i])) ++i;
    std::wstring key = value.substr(keyStart, i - keyStart);
    while (i < n && std::iswspace(value[i])) ++i;
    if (key.empty() || i + 1 >= n || value[i] != L'=' || value[i + 1] != L'\'') break;
    i += 2;
    size_t valStart = i;
    while (i < n && value[i] != L'\'') ++i;
    if (i >= n) break;
    std::wstring v = value.substr(valStart, i - valStart);
    ++i;
    sawPair = true;
    if (key == L"file" || key == L"res") {
      out.file = v;
    } else if (key == L"source") {
      out.source = ParseRect(v);
      out.hasSource = true;
    } else if (key == L"dest") {
      out.dest = ParseRect(v);
      out.hasDest = true;
    } else if (key == L"corner") {
      out.corner = ParseRect(v);
    } else if (key == L"mask") {
      out.mask = ParseColor(v);
    } else if (key == L"fade") {
      int f = _wtoi(v.c_str());
      // Clamped to 0..255, so "300" gives 255 and "-5" gives 0.
      out.fade = static_cast<BYTE>(f < 0 ? 0 : (f > 255 ? 255 : f));
    } else if (key == L"hole") {
      out.hole = ParseBool(v);
    }
  }
  // Also reached when the first piece is malformed. "a b.png" reads key "a", finds no '=' and
  // stops, so the whole trimmed value becomes the file name.
  if (!sawPair) {
    // A bare file name; surrounding blanks are not part of it.
    size_t b = value.find_first_not_of(L" \t\r\n");
    size_t e = value.find_last_not_of(L" \t\r\n");
    out.file = b == std::wstring::npos ? std::wstring() : value.substr(b, e - b + 1);
  }
  return !out.file.empty();
}

void EnsureGdiplusStarted() {
  static bool started = false;
  if (started) return;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // The flag stays false after a failed start, so the next call tries again; the token is not
  // kept.
  started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
}

TImageInfo* DecodeImage(const std::string& bytes, DWORD mask) {
  if (bytes.empty()) return nullptr;
  EnsureGdiplusStarted();
  IStream* stream =
      SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  if (!stream) return nullptr;
  TImageInfo* info = nullptr;
  {
    // The enclosing block ends the Bitmap's life before the stream is released below.
    Gdiplus::Bitmap bitmap(stream);
    if (bitmap.GetLastStatus() == Gdiplus::Ok && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0) {
      int w = static_cast<int>(bitmap.GetWidth());
      int h = static_cast<int>(bitmap.GetHeight());
      Gdiplus::BitmapData data;
      Gdiplus::Rect rect(0, 0, w, h);
      if (bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so row y of the locked data maps to row y of
        // bits, each w*4 bytes long.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dib) {
          bool alpha = false;
          for (int y = 0; y < h; ++y) {
            const BYTE* src = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
            BYTE* dst = static_cast<BYTE*>(bits) + static_cast<ptrdiff_t>(y) * w * 4;
            for (int x = 0; x < w; ++x) {
              BYTE b = src[x * 4], g = src[x * 4 + 1], r = src[x * 4 + 2], a = src[x * 4 + 3];
              // Locked pixels come in B,G,R,A order, so RGB(b,g,r) yields 0x00RRGGBB. A mask of
              // 0xFFFF00FF makes every pure magenta pixel fully transparent.
              if (mask && RGB(b, g, r) == (mask & 0x00FFFFFF)) a = 0;
              if (a < 255) alpha = true;
              // AlphaBlend wants premultiplied colours.
              dst[x * 4] = static_cast<BYTE>(b * a / 255);
              dst[x * 4 + 1] = static_cast<BYTE>(g * a / 255);
              dst[x * 4 + 2] = static_cast<BYTE>(r * a / 255);
              dst[x * 4 + 3] = a;
            }
          }
          info = new TImageInfo;
          info->hBitmap = dib;
          info->nX = w;
          info->nY = h;
          info->bAlpha = alpha;
        }
        bitmap.UnlockBits(&data);
      }
    }
  }
  stream->Release();
  return info;
}

void FreeImage(TImageInfo* image) {
  if (!image) return;
  if (image->hBitmap) DeleteObject(image->hBitmap);
  delete image;
}

namespace {

std::map<std::wstring, TImageInfo*>& Cache() {
  static std::map<std::wstring, TImageInfo*> cache;
  return cache;
}

// A key is the normalized name, '|', and the mask as 8 hex digits, so one file used with two masks
// is cached twice.
std::wstring CacheKey(const std::wstring& file, DWORD mask) {
  wchar_t buf[16];
  wsprintfW(buf, L"|%08lx", static_cast<unsigned long>(mask));
  return CZipReader::NormalizeName(file) + buf;
}

}  // namespace

// The returned image stays owned by the cache and is not for FreeImage.
TImageInfo* GetCachedImage(const std::wstring& file, DWORD mask) {
  if (file.empty()) return nullptr;
  std::wstring key = CacheKey(file, mask);
  auto it = Cache().find(key);
  if (it != Cache().end()) return it->second;
  std::string bytes;
  TImageInfo* image = CSkinResources::Load(file, bytes) ? DecodeImage(bytes, mask) : nullptr;
  // Misses are not remembered: a picture written later (a favicon) shows
  // up on the next paint.
  if (image) Cache()[key] = image;
  return image;
}

void RemoveCachedImage(const std::wstring& file) {
  // The trailing '|' keeps "a.png" from matching "a.png2" while still catching every mask variant.
  std::wstring prefix = CZipReader::NormalizeName(file) + L"|";
  for (auto it = Cache().begin(); it != Cache().end();) {
    if (it->first.compare(0, prefix.size(), prefix) == 0) {
      FreeImage(it->second);
      it = Cache().erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

void BlendPart(HDC hDC, HDC memDC, const RECT& dst, const RECT& src, const RECT& clip, BYTE fade) {
  if (RectIsEmpty(dst) || RectIsEmpty(src)) return;
  RECT visible;
  // The clip only decides whether a part is drawn at all; AlphaBlend still covers the whole dst.
  // fade is the constant alpha, applied on top of the per-pixel alpha.
  if (!IntersectRect(&visible, &dst, &clip)) return;
  BLENDFUNCTION bf = {AC_SRC_OVER, 0, fade, AC_SRC_ALPHA};
  AlphaBlend(hDC, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, memDC, src.left, src.top,
             src.right - src.left, src.bottom - src.top, bf);
}

}  // namespace

void DrawImageInfo(HDC hDC, TImageInfo* image, const RECT& rcDest, const RECT& rcPaint, const RECT& rcSource,
                   const RECT& c, BYTE fade, bool hole) {
  if (!image || !image->hBitmap || RectIsEmpty(rcDest)) return;
  RECT s = rcSource;
  // An empty source means the whole picture; a source past the right or bottom edge is cut back to
  // the image.
  if (RectIsEmpty(s)) s = RECT{0, 0, image->nX, image->nY};
  s.right = s.right > image->nX ? image->nX : s.right;
  s.bottom = s.bottom > image->nY ? image->nY : s.bottom;
  if (RectIsEmpty(s)) return;
  HDC memDC = CreateCompatibleDC(hDC);
  HGDIOBJ old = SelectObject(memDC, image->hBitmap);
  const RECT& d = rcDest;
  // Nine-grid: corners keep their size, edges stretch one way, the middle both.
  int xs[4] = {s.left, s.left + c.left, s.right - c.right, s.right};
  int ys[4] = {s.top, s.top + c.top, s.bottom - c.bottom, s.bottom};
  int xd[4] = {d.left, d.left + c.left, d.right - c.right, d.right};
  int yd[4] = {d.top, d.top + c.top, d.bottom - c.bottom, d.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (hole && row == 1 && col == 1) continue;
      RECT dst = NormalizeRect(RECT{xd[col], yd[row], xd[col + 1], yd[row + 1]});
      RECT src = NormalizeRect(RECT{xs[col], ys[row], xs[col + 1], ys[row + 1]});
      BlendPart(hDC, memDC, dst, src, rcPaint, fade);
    }
  }
  SelectObject(memDC, old);
  DeleteDC(memDC);
}

bool DrawImageAttribute(HDC hDC, const RECT& rcItem, const RECT& rcPaint, const std::wstring& value) {
  TImageAttr attr;
  if (!ParseImageAttribute(value, attr)) return false;
  TImageInfo* image = GetCachedImage(attr.file, attr.mask);
  if (!image) return false;
  RECT dest = rcItem;
  // dest is offset from the control's top-left and cut at its right and bottom. rcItem
  // {10,10,110,60} with dest '0,0,16,16' gives {10,10,26,26}.
  if (attr.hasDest) {
    dest = RECT{rcItem.left + attr.dest.left, rcItem.top + attr.dest.top, rcItem.left + attr.dest.right,
                rcItem.top + attr.dest.bottom};
    if (dest.right > rcItem.right) dest.right = rcItem.right;
    if (dest.bottom > rcItem.bottom) dest.bottom = rcItem.bottom;
    dest = NormalizeRect(dest);
  }
  RECT clip;
  // Returns true with nothing drawn when the control lies outside the paint rect, since the
  // picture itself was found.
  if (!IntersectRect(&clip, &rcItem, &rcPaint)) return true;
  DrawImageInfo(hDC, image, dest, clip, attr.hasSource ? attr.source : RECT{0, 0, 0, 0}, attr.corner,
                attr.fade, attr.hole);
  return true;
}
