/*
 * Makes code-signing material at test time by running openssl and osslsigncode as Linux shell
 * scripts started from under Wine. It also adds or removes the resulting certificate in the
 * current user's Root store through CryptoAPI. RunScript is the path every tool call takes: it
 * writes a numbered script into the TempDir, starts /bin/sh through Wine's Z: drive, and polls for
 * a status file. MakeCertificate must run first for a tag, because Sign reads its .pem/.key files
 * and Trust/Untrust read its .der file. Failures leave a message in m_error.
 */
#include "tests/net/code_signing.h"

#include <windows.h>
// Needs the base types first.
#include <wincrypt.h>

#include "tests/support/platform/temp_dir.h"

namespace {

// Two minutes in total, checked in 50 ms steps: at most 2400 polls.
constexpr DWORD kScriptTimeoutMs = 120000;

// Maps each byte to one wide character, so ASCII text passes through unchanged.
std::wstring Widen(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// Wraps text in single quotes, turning each embedded quote into '\'' (close, escaped quote,
// reopen). Example: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

// |name| in the test executable's folder.
std::wstring TestProgramFile(const std::wstring& name) {
  wchar_t path[MAX_PATH] = {};
  // With a null module this fills in the running test executable's path. The folder is kept up to
  // and including its last backslash.
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  // With no backslash, npos + 1 wraps to 0, so only |name| is returned.
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

// Tags are pasted unquoted into shell commands and file names, so only lowercase letters, digits
// and underscore are allowed. An empty tag is rejected.
bool IsPlainTag(const std::string& tag) {
  for (char c : tag) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return !tag.empty();
}

}  // namespace

std::wstring FakeInstallerPath() {
  return TestProgramFile(L"fake_installer.exe");
}

std::wstring VersionedFakeInstallerPath() {
  return TestProgramFile(L"fake_installer_versioned.exe");
}

bool TestCodeSigner::RunScript(const std::string& script) {
  // Each run gets its own run<N>.sh/.done/.log, so a status file left by an earlier script is
  // never mistaken for this one's.
  int run = ++m_runs;
  std::wstring name = L"run" + std::to_wstring(run);
  std::wstring scriptPath = m_dir.File(name + L".sh");
  std::wstring donePath = m_dir.File(name + L".done");
  std::string folder = WineUnixPath(m_dir.Path());
  std::string done = WineUnixPath(donePath);
  // WineUnixPath gives empty text when no Linux path exists.
  if (folder.empty() || done.empty()) {
    m_error = "no Linux paths: not running under Wine";
    return false;
  }
  // The exit status lands in a file written whole at the end: Wine gives no
  // handle to wait on for a Linux process.
  std::string text = "cd " + ShellQuote(folder) + " || exit 1\n(\n" + script + "\n) >" +
                     ShellQuote(WineUnixPath(m_dir.File(name + L".log"))) + " 2>&1\necho $? >" +
                     ShellQuote(done + ".part") + "\nmv " + ShellQuote(done + ".part") + " " +
                     ShellQuote(done) + "\n";
  if (!WriteFileBytes(scriptPath, text)) {
    m_error = "cannot write the script";
    return false;
  }
  // Z: maps the Linux root under Wine, so this starts the Linux shell on the script's Unix path.
  std::wstring command = L"\"Z:\\bin\\sh\" \"" + Widen(WineUnixPath(scriptPath)) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(L"Z:\\bin\\sh", &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    m_error = "/bin/sh could not be started";
    return false;
  }
  // The handles are not waited on; the script's end is seen only through the status file.
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  for (DWORD waited = 0; waited < kScriptTimeoutMs; waited += 50) {
    if (FileExists(donePath)) {
      std::string status = ReadFileBytes(donePath);
      // The status file holds the text of $?, so a leading "0" means success. Any other status
      // reports the script's captured output.
      if (status.rfind("0", 0) == 0) return true;
      m_error = "the script failed: " + ReadFileBytes(m_dir.File(name + L".log"));
      return false;
    }
    Sleep(50);
  }
  m_error = "the script did not end";
  return false;
}

bool TestCodeSigner::MakeCertificate(const std::string& tag, const std::string& signer) {
  if (!IsPlainTag(tag)) return false;
  // A self-signed certificate valid for two days, marked as a CA with code-signing usage. A DER
  // copy is also written for Trust and Untrust.
  return RunScript("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " + tag + ".key -out " + tag +
                   ".pem -subj " + ShellQuote("/CN=" + signer) +
                   " -addext extendedKeyUsage=codeSigning -addext basicConstraints=critical,CA:TRUE && "
                   "openssl x509 -in " +
                   tag + ".pem -outform DER -out " + tag + ".der");
}

bool TestCodeSigner::Sign(const std::string& tag, const std::wstring& input, const std::wstring& output) {
  if (!IsPlainTag(tag)) return false;
  return RunScript("osslsigncode sign -certs " + tag + ".pem -key " + tag + ".key -n 'Browser update' -in " +
                   ShellQuote(WineUnixPath(input)) + " -out " + ShellQuote(WineUnixPath(output)));
}

bool TestCodeSigner::Trust(const std::string& tag) {
  // Empty when MakeCertificate never produced this tag's DER file.
  std::string der = ReadFileBytes(m_dir.File(Widen(tag) + L".der"));
  if (der.empty()) return false;
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  if (!store) return false;
  BOOL added = CertAddEncodedCertificateToStore(
      store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()),
      CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  CertCloseStore(store, 0);
  return added != FALSE;
}

void TestCodeSigner::Untrust(const std::string& tag) {
  std::string der = ReadFileBytes(m_dir.File(Widen(tag) + L".der"));
  if (der.empty()) return;
  // A context built from the DER bytes lets the store search find the matching certificate.
  PCCERT_CONTEXT cert = CertCreateCertificateContext(
      X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()));
  if (!cert) return;
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  if (store) {
    PCCERT_CONTEXT found =
        CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, cert, nullptr);
    if (found) CertDeleteCertificateFromStore(found);  // frees |found|
    CertCloseStore(store, 0);
  }
  // The store lookup used only this context, and the context is freed here in every path after it
  // was created.
  CertFreeCertificateContext(cert);
}
