#pragma once

#include <string>

// The text cipher shared with the web API: AES-128-CBC with PKCS#7 padding,
// the cipher text carried as one line of standard base64. The key and the
// initialisation vector are the deployment's settings ("cipher/key",
// "cipher/iv": 16 bytes each, used as they are). Every operation starts from
// the same IV, so equal plain texts give equal cipher texts; the mirror list
// looks its rows up by that.
//
// Results: 0 on success, -1 on failure with |out| left unchanged. A key or IV
// that is not exactly 16 bytes makes every operation fail.
class AesCipher {
 public:
  // Takes the key and the IV from the settings.
  AesCipher();
  AesCipher(std::string key, std::string iv);

  int Encrypt(std::string* out, const std::string& plain) const;
  // Fails for text that is empty or not one line of base64, for cipher
  // bytes that are not whole blocks and for bad padding, so a wrong key or a
  // damaged text is reported rather than returned as garbage. The plain
  // text ends at its first zero byte: the cipher carries texts.
  int Decrypt(std::string* out, const std::string& text) const;

  // The same on UTF-16 texts, carried as UTF-8.
  int EncryptW(std::wstring* out, const std::wstring& plain) const;
  int DecryptW(std::wstring* out, const std::wstring& text) const;

 private:
  bool HasValidKey() const;

  std::string m_key;
  std::string m_iv;
};

// Standard base64 (RFC 4648 alphabet, "=" padding). With |lineBreaks| the
// text is broken after every 64 characters and ends with a line break.
std::string Base64Encode(const void* data, size_t length, bool lineBreaks);
// Strict decoding: false for any character outside the alphabet (line
// breaks are allowed only with |lineBreaks|), a length that is not a
// multiple of four or misplaced padding. An empty text decodes to nothing.
bool Base64Decode(const std::string& text, bool lineBreaks, std::string* out);
// Base64Encode of a string's bytes without line breaks.
std::string Base64EncodeString(const std::string& data);
