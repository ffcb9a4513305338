#pragma once

#include <string>

class TempDir;

// Code-signing material made at test time with the Linux tools beside Wine
// (openssl and osslsigncode): a self-signed certificate per signer name,
// files signed with it, and the certificate trusted by this Wine prefix.
class TestCodeSigner {
 public:
  explicit TestCodeSigner(const TempDir& dir) : m_dir(dir) {}

  // A key and certificate "<tag>.key"/"<tag>.pem" whose subject is |signer|.
  bool MakeCertificate(const std::string& tag, const std::string& signer);
  // Signs |input| into |output| (both Windows paths) with the certificate |tag|.
  bool Sign(const std::string& tag, const std::wstring& input, const std::wstring& output);
  // Adds the certificate |tag| to the current user's trusted roots.
  bool Trust(const std::string& tag);
  // Takes it out again.
  void Untrust(const std::string& tag);

  const std::string& Error() const { return m_error; }

 private:
  // Runs |script| with /bin/sh in the folder and waits for it; false when it
  // fails or does not end within a generous time.
  bool RunScript(const std::string& script);

  const TempDir& m_dir;
  std::string m_error;
  int m_runs = 0;
};

// The stand-in installer built beside the test executables.
std::wstring FakeInstallerPath();
// Its build with a version resource: product version 5.6.0.0, file version
// 6.0.0.0.
std::wstring VersionedFakeInstallerPath();
