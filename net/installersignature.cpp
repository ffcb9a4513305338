#include "net/installersignature.h"

#include <wincrypt.h>
// The trust provider headers build on the crypto types.
#include <softpub.h>
#include <wintrust.h>

namespace {

std::wstring SignerName(HANDLE stateData) {
  CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
  if (provider == nullptr) return std::wstring();
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (signer == nullptr) return std::wstring();
  CRYPT_PROVIDER_CERT* cert = WTHelperGetProvCertFromChain(signer, 0);
  if (cert == nullptr || cert->pCert == nullptr) return std::wstring();
  wchar_t name[256] = {};
  DWORD got = CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 256);
  return got > 1 ? std::wstring(name) : std::wstring();
}

}  // namespace

bool VerifyInstallerSignature(HANDLE file, const std::wstring& path, const std::wstring& publisher) {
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
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  bool trusted = status == ERROR_SUCCESS && SignerName(data.hWVTStateData) == publisher;
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return trusted;
}

bool VerifyInstallerFile(const std::wstring& path, const std::wstring& publisher) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool trusted = VerifyInstallerSignature(file, path, publisher);
  CloseHandle(file);
  return trusted;
}
