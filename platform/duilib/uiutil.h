#pragma once

// Small parsers for the kit's attribute values.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// Splits an attribute list such as  name="a" text="b c"  into pairs. A value
// runs to the next double quote of its own; a malformed tail is ignored.
std::vector<std::pair<std::wstring, std::wstring>> ParseAttributeList(const std::wstring& list);

// Reads up to four integers separated by commas (spaces allowed); missing
// ones are 0. Returns how many were read.
int ParseIntList(const std::wstring& value, int* out, int count);
RECT ParseRect(const std::wstring& value);
SIZE ParseSize(const std::wstring& value);

// "#AARRGGBB", "#RRGGBB" (opaque) or "0xAARRGGBB"; anything else is 0.
DWORD ParseColor(const std::wstring& value);
bool ParseBool(const std::wstring& value);

// Case-insensitive comparison of kit names (tags, interface names).
bool EqualNoCase(const std::wstring& a, const std::wstring& b);

// Rectangle helpers that never produce inverted rectangles.
RECT NormalizeRect(RECT rc);
bool RectIsEmpty(const RECT& rc);
bool PointInRect(const RECT& rc, POINT pt);
