#pragma once

// Encodes |text| (bytes, usually UTF-8) as a QR code at error-correction level
// H and writes it to |path| as an uncompressed 24-bit top-down bitmap, eight
// by eight pixels a module, dark modules blue on white. The file is written
// whole or not at all. 0 when written, -1 on any failure (a text too long for
// any QR version, no memory, a file that cannot be written).
int WriteQrBmp(const wchar_t* path, const char* text);
