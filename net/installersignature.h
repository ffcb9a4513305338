#pragma once

#include <windows.h>

#include <string>

// Whether the file open as |file| (the same file as |path|) carries a valid
// code signature whose signer's name is exactly |publisher|. An empty
// publisher accepts nothing. The platform's trust check decides the
// signature; the name keeps installers signed by anybody else out.
bool VerifyInstallerSignature(HANDLE file, const std::wstring& path, const std::wstring& publisher);

// The same for a file that is not held open by the caller.
bool VerifyInstallerFile(const std::wstring& path, const std::wstring& publisher);
