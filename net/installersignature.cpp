/*
 * Checks a file's code signature through WinVerifyTrust and compares the name on the first
 * signer's certificate with the expected publisher. It also reads the product version from a
 * file's fixed version information. VerifyInstallerSignature opens a verification state, reads the
 * signer through SignerName while that state is still open, then closes it. ReadProductVersion
 * sizes the version block, loads it and queries its root in that order.
 */
#include "net/installersignature.h"

#include <wincrypt.h>
// The trust provider headers build on the crypto types.
#include <softpub.h>
#include <wintrust.h>

#include <vector>

namespace {

// Walks from the verification state to the first signer and then to its certificate at index 0,
// the signer's own. Any missing step gives an empty name.
std::wstring SignerName(HANDLE stateData) {
  CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
  if (provider == nullptr) return std::wstring();
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (signer == nullptr) return std::wstring();
  CRYPT_PROVIDER_CERT* cert = WTHelperGetProvCertFromChain(signer, 0);
  if (cert == nullptr || cert->pCert == nullptr) return std::wstring();
  wchar_t name[256] = {};
  // The count includes the terminating zero, so 1 means an empty name. A longer name is cut to fit
  // the 256 characters.
  DWORD got = CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 256);
  return got > 1 ? std::wstring(name) : std::wstring();
}

}  // namespace

bool VerifyInstallerSignature(HANDLE file, const std::wstring& path, const std::wstring& publisher) {
  // SignerName gives the empty text on every failure, so an empty publisher must be refused here
  // or it would match those failures.
  if (publisher.empty() || file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  WINTRUST_FILE_INFO fileInfo = {};
  fileInfo.cbStruct = sizeof(fileInfo);
  fileInfo.pcwszFilePath = path.c_str();
  fileInfo.hFile = file;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  WINTRUST_DATA data = {};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  // VERIFY keeps the state data open so the signer can still be read after the call. The CLOSE
  // call below releases it and runs whatever the outcome.
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  // The signer name is only read when the platform check itself succeeded.
  bool trusted = status == ERROR_SUCCESS && SignerName(data.hWVTStateData) == publisher;
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return trusted;
}

bool ReadProductVersion(const std::wstring& path, std::wstring* version) {
  version->clear();
  DWORD unused = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
  if (size == 0) {
    // Only a program without a version resource has none; any other
    // failure leaves the question open.
    DWORD error = GetLastError();
    return error == ERROR_RESOURCE_TYPE_NOT_FOUND || error == ERROR_RESOURCE_NAME_NOT_FOUND ||
           error == ERROR_RESOURCE_LANG_NOT_FOUND || error == ERROR_RESOURCE_DATA_NOT_FOUND;
  }
  std::vector<BYTE> block(size);
  // A second read failing after the size was known counts as unreadable, not as missing.
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return false;
  void* value = nullptr;
  UINT length = 0;
  // A version resource may hold texts only.
  if (!VerQueryValueW(block.data(), L"\\", &value, &length) || value == nullptr || length == 0) return true;
  // A fixed block shorter than VS_FIXEDFILEINFO, or one without its signature, counts as damaged.
  if (length < sizeof(VS_FIXEDFILEINFO)) return false;
  // The four parts come from the high and low words of the two product-version fields. For
  // example, MS 0x00050006 and LS 0 give 5.6.0.0.
  const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  if (fixed->dwSignature != VS_FFI_SIGNATURE) return false;
  *version = std::to_wstring(HIWORD(fixed->dwProductVersionMS)) + L"." +
             std::to_wstring(LOWORD(fixed->dwProductVersionMS)) + L"." +
             std::to_wstring(HIWORD(fixed->dwProductVersionLS)) + L"." +
             std::to_wstring(LOWORD(fixed->dwProductVersionLS));
  return true;
}
