#pragma once

#include <string>

// The longest name a download is suggested under, in UTF-16 units: well
// under the 255 a file name may have, so that the folder and the
// temporary name's " (n).tmp" still fit.
const size_t kSuggestedDownloadNameMax = 200;

// The file name a download is suggested under, made from the name its
// server gave (a Content-Disposition file name, or the last segment of the
// address), so that it cannot hide what it is or name something other than
// a plain file:
// - only the text after the last '/' or '\' is kept;
// - reserved characters (< > : " / \ | ? *), control characters (U+0000 to
//   U+001F, U+007F to U+009F) and the characters that reorder text (U+061C,
//   U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) become '_';
// - trailing dots and spaces go;
// - a name longer than kSuggestedDownloadNameMax is cut before its
//   extension (from the last dot), which stays whole when it leaves room for
//   one character before it;
// - a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, and COM
//   and LPT with a superscript 1, 2 or 3 (U+00B9, U+00B2, U+00B3), in any
//   case, alone or before a dot) gets a leading '_' (and is cut again when
//   that takes it past the limit);
// - what is left empty becomes "download".
// A name this function gives comes back unchanged when given to it again.
// The engine suggests its downloads under this name and the download
// manager offers it in the save dialog; what the user types there is used
// as typed.
std::wstring SuggestedDownloadName(const std::wstring& serverName);
