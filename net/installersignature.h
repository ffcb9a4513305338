#pragma once

#include <windows.h>

#include <string>

// Whether the file open as |file| (the same file as |path|) carries a valid
// code signature whose signer's name is exactly |publisher|. An empty
// publisher accepts nothing. The platform's trust check decides the
// signature; the name keeps installers signed by anybody else out.
bool VerifyInstallerSignature(HANDLE file, const std::wstring& path, const std::wstring& publisher);

// The product version that the fixed version information of the file |path|
// states, as four parts ("5.6.0.0"). True with it in |version|; true with
// |version| empty when the file carries no fixed version information; false
// when the file cannot be read or its version information is damaged. A
// signed file's version information is part of what its signature covers.
bool ReadProductVersion(const std::wstring& path, std::wstring* version);
