/*
 * Implements CImage by keeping each picture as a 32-bit top-down DIB section and using GDI+ only
 * to decode and encode files. Load decodes a file, locks it as 32bpp ARGB and copies its rows into
 * a new section; the held picture is replaced only once that has worked. Attach copies a given
 * bitmap into such a section, always deleting the handle it is given, and marks every pixel
 * opaque. Save builds a GDI+ bitmap over the held pixels and hands it to the encoder chosen by
 * GUID or by file extension. GdiplusReady starts GDI+ on the first Load or Save.
 */
#include "platform/atl/atlimage.h"

#include <gdiplus.h>
#include <wchar.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// GDI+ is started once for the process and never shut down: pictures may be
// read on any thread at any time, up to the process's end.
bool GdiplusReady() {
  // A function-local static is initialised once, even with concurrent callers; a failed startup is
  // remembered, so every later call returns false without retrying.
  static const bool started = [] {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

// The header of a 32-bit top-down picture of |width| x |height|.
BITMAPINFO TopDownInfo(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down: a height of 3 is stored as -3.
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// The format a file name's extension names; false for any other.
bool FormatOfExtension(LPCWSTR fileName, GUID* format) {
  const wchar_t* dot = wcsrchr(fileName, L'.');
  // A dot followed by a path separator is not an extension: in "dir.v2\\file" the last dot gives
  // ".v2\\file", which is rejected.
  if (!dot || wcschr(dot, L'\\') || wcschr(dot, L'/')) return false;
  struct Entry {
    const wchar_t* extension;
    const GUID* format;
  };
  static const Entry kEntries[] = {
      {L".png", &Gdiplus::ImageFormatPNG},   {L".bmp", &Gdiplus::ImageFormatBMP},
      {L".gif", &Gdiplus::ImageFormatGIF},   {L".jpg", &Gdiplus::ImageFormatJPEG},
      {L".jpeg", &Gdiplus::ImageFormatJPEG},
  };
  for (const Entry& entry : kEntries) {
    // The comparison ignores case, so ".PNG" and ".Jpeg" match.
    if (_wcsicmp(dot, entry.extension) == 0) {
      *format = *entry.format;
      return true;
    }
  }
  return false;
}

// The encoder GDI+ has for |format|.
bool EncoderFor(const GUID& format, CLSID* encoder) {
  UINT count = 0, bytes = 0;
  // The size in bytes covers the codec array and the strings it points into, so the buffer is
  // sized by bytes and not by count.
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (IsEqualGUID(codecs[i].FormatID, format)) {
      *encoder = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

CImage::~CImage() {
  Destroy();
}

void CImage::Destroy() {
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = nullptr;
  // The pixel pointer points into the section just deleted, so it is cleared along with it.
  m_bits = nullptr;
  m_width = 0;
  m_height = 0;
}

void CImage::Attach(HBITMAP hBitmap) {
  Destroy();
  if (!hBitmap) return;
  BITMAP source = {};
  int width = 0, height = 0;
  // Any return other than the full BITMAP size leaves width and height at 0, so no section is made
  // and the copy fails.
  if (GetObjectW(hBitmap, sizeof(source), &source) == sizeof(source)) {
    width = source.bmWidth;
    height = source.bmHeight < 0 ? -source.bmHeight : source.bmHeight;
  }
  BITMAPINFO info = TopDownInfo(width, height);
  void* bits = nullptr;
  HBITMAP bitmap =
      width > 0 && height > 0 ? CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  HDC screen = bitmap ? GetDC(nullptr) : nullptr;
  // GetDIBits converts the source into the 32-bit layout of info and returns the number of rows
  // copied; anything short of every row counts as a failure.
  bool copied = screen && GetDIBits(screen, hBitmap, 0, static_cast<UINT>(height), bits, &info,
                                    DIB_RGB_COLORS) == height;
  if (screen) ReleaseDC(nullptr, screen);
  // The given handle is deleted on every path, whether or not the copy succeeds.
  DeleteObject(hBitmap);
  if (!copied) {
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  auto* pixels = static_cast<BYTE*>(bits);
  // A BI_RGB copy does not give the fourth byte an alpha value, so it is set to opaque: with a
  // width of 2 and a height of 3 the bytes at 3, 7, …, 23 become 0xFF.
  for (size_t i = 0, count = static_cast<size_t>(width) * height; i < count; ++i) pixels[i * 4 + 3] = 0xFF;
  m_bitmap = bitmap;
  m_bits = bits;
  m_width = width;
  m_height = height;
}

HRESULT CImage::Load(LPCWSTR pszFileName) {
  if (!pszFileName || !*pszFileName) return E_INVALIDARG;
  if (!GdiplusReady()) return E_FAIL;
  // The source is read and let go here, so the file can be deleted at once.
  std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromFile(pszFileName));
  if (!source || source->GetLastStatus() != Gdiplus::Ok) return E_FAIL;
  int width = static_cast<int>(source->GetWidth());
  int height = static_cast<int>(source->GetHeight());
  if (width <= 0 || height <= 0) return E_FAIL;

  Gdiplus::BitmapData data = {};
  Gdiplus::Rect rect(0, 0, width, height);
  // LockBits converts any source format to straight-alpha ARGB; the source's row step is Stride,
  // while DIB rows are exactly width * 4 bytes (12 for a width of 3).
  if (source->LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
    return E_FAIL;
  BITMAPINFO info = TopDownInfo(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    for (int y = 0; y < height; ++y) {
      memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(y) * width * 4,
             static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
             static_cast<size_t>(width) * 4);
    }
  }
  // The source is unlocked before the failure check, so it is released on both paths.
  source->UnlockBits(&data);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return E_OUTOFMEMORY;
  }
  // The old picture goes only now, so a failure at any earlier step leaves the object as it was.
  Destroy();
  m_bitmap = bitmap;
  m_bits = bits;
  m_width = width;
  m_height = height;
  return S_OK;
}

HRESULT CImage::Save(LPCWSTR pszFileName, REFGUID guidFileType) const {
  if (IsNull() || !pszFileName || !*pszFileName) return E_INVALIDARG;
  GUID format = guidFileType;
  // GUID_NULL means the format comes from the extension; an unknown extension gives E_INVALIDARG.
  if (IsEqualGUID(format, GUID_NULL) && !FormatOfExtension(pszFileName, &format)) return E_INVALIDARG;
  if (!GdiplusReady()) return E_FAIL;
  CLSID encoder;
  if (!EncoderFor(format, &encoder)) return E_FAIL;
  // The stride of m_width * 4 matches the DIB's rows, so the bitmap reads the held pixels in
  // place.
  Gdiplus::Bitmap image(m_width, m_height, m_width * 4, PixelFormat32bppARGB, static_cast<BYTE*>(m_bits));
  if (image.GetLastStatus() != Gdiplus::Ok) return E_FAIL;
  return image.Save(pszFileName, &encoder, nullptr) == Gdiplus::Ok ? S_OK : E_FAIL;
}
