#pragma once

#include <windows.h>

// A picture held as a 32-bit top-down DIB section with alpha, read from and
// written to files through GDI+: ICO, PNG, BMP, GIF and JPEG in, PNG, BMP,
// GIF and JPEG out. Results are HRESULTs: S_OK, or a failure code with the
// object unchanged (Load) or the file not written (Save).
class CImage {
 public:
  CImage() = default;
  ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Reads the first frame of the picture file |pszFileName|; a file that is
  // missing or holds no picture GDI+ can read gives a failure code and
  // leaves the object as it was.
  HRESULT Load(LPCWSTR pszFileName);
  // Writes the picture to |pszFileName| in the format |guidFileType| (one of
  // GDI+'s ImageFormat GUIDs), or, when that is GUID_NULL, in the format the
  // file name's extension names (.png, .bmp, .gif, .jpg or .jpeg; any other
  // extension is a failure). A null picture is a failure.
  HRESULT Save(LPCWSTR pszFileName, REFGUID guidFileType = GUID_NULL) const;

  void Destroy();
  bool IsNull() const { return m_bitmap == nullptr; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  operator HBITMAP() const { return m_bitmap; }

 private:
  HBITMAP m_bitmap = nullptr;
  void* m_bits = nullptr;  // m_width * m_height BGRA pixels (straight alpha), top row first
  int m_width = 0;
  int m_height = 0;
};
