#pragma once

#include <cstdint>
#include <string>

// The bytes of an .ico file holding one |size| x |size| image, 32 bits per
// pixel, every pixel the opaque colour |bgr| (0x00BBGGRR as COLORREF).
std::string IconFileBytes(int size, uint32_t bgr);
