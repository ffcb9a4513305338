#pragma once

#include <string>

// Where a file: address leads, judged on the path it would open, once its
// text is read as the system reads it: backslashes as slashes, percent
// escapes decoded, "localhost" as no host. A network path, written in any of
// its forms ("file://host/share", "file:////host/share", "file:\\host\share",
// "file://%5C%5Chost/share", "file:///%5C%5Chost/share",
// "file://localhost//host/share", or bare "\\host\share"), is never local.
enum class FileAddressKind {
  kNotFile,    // another scheme (or none, and no path of this machine)
  kLocalFile,  // a path on a drive of this machine: "file:///C:/dir/x.html", "C:\dir\x.html"
  kOtherFile,  // any other file: address: a network path, a device path, or one that names no drive
};
FileAddressKind ClassifyFileAddress(const std::wstring& address);

// Whether a page at |page| may ask for |target| (through a link, an embedded
// frame, a script or a window it opens): any address that is not a file:
// address, and a local file only when the page is a local file itself. An
// address of kind kOtherFile never.
bool PageMayOpenAddress(const std::wstring& page, const std::wstring& target);
