#pragma once

#include <string>

// |text| as a JavaScript string literal between double quotes, safe to put
// into a script: backslashes, both quotes, line terminators (including
// U+2028 and U+2029) and every other control character are escaped, so no
// text can end the literal or the statement it stands in.
std::wstring JsStringLiteral(const std::wstring& text);
