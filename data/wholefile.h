#pragma once

#include <cstddef>
#include <string>

// Writes |size| bytes to |path| whole or not at all: the bytes go to a
// temporary file in the same folder, which then replaces |path|. A failed or
// short write removes the temporary file, leaves |path| as it was and returns
// false, so a reader never finds half a file.
bool WriteWholeFile(const std::wstring& path, const void* data, size_t size);
