#include "base/aescipher.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "base/config.h"
#include "base/strconv.h"

namespace {

const size_t kBlockSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs AES-128-CBC with PKCS#7 padding over |input|; false when the context
// cannot be set up or, when decrypting, the padding is wrong.
bool RunCipher(bool encrypt, const std::string& key, const std::string& iv, const std::string& input,
               std::string* output) {
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!context) return false;
  const unsigned char* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  const unsigned char* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
    return false;
  std::string result(input.size() + kBlockSize, '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(&result[0]);
  int written = 0, finalLength = 0;
  if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1)
    return false;
  if (EVP_CipherFinal_ex(context.get(), out + written, &finalLength) != 1) return false;
  result.resize(static_cast<size_t>(written + finalLength));
  output->swap(result);
  return true;
}

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

AesCipher::AesCipher()
    : m_key(WideToUtf8(Config::Instance()->Get(L"cipher/key"))),
      m_iv(WideToUtf8(Config::Instance()->Get(L"cipher/iv"))) {}

AesCipher::AesCipher(std::string key, std::string iv) : m_key(std::move(key)), m_iv(std::move(iv)) {}

bool AesCipher::HasValidKey() const {
  return m_key.size() == kBlockSize && m_iv.size() == kBlockSize;
}

int AesCipher::Encrypt(std::string* out, const std::string& plain) const {
  if (!HasValidKey() || plain.size() > static_cast<size_t>(INT_MAX) - kBlockSize) return -1;
  std::string cipher;
  if (!RunCipher(true, m_key, m_iv, plain, &cipher)) return -1;
  *out = Base64Encode(cipher.data(), cipher.size(), false);
  return 0;
}

int AesCipher::Decrypt(std::string* out, const std::string& text) const {
  if (!HasValidKey()) return -1;
  std::string cipher;
  if (!Base64Decode(text, false, &cipher) || cipher.empty() || cipher.size() % kBlockSize != 0 ||
      cipher.size() > static_cast<size_t>(INT_MAX) - kBlockSize)
    return -1;
  std::string plain;
  if (!RunCipher(false, m_key, m_iv, cipher, &plain)) return -1;
  size_t zero = plain.find('\0');
  if (zero != std::string::npos) plain.resize(zero);
  out->swap(plain);
  return 0;
}

int AesCipher::EncryptW(std::wstring* out, const std::wstring& plain) const {
  std::string cipher;
  if (Encrypt(&cipher, WideToUtf8(plain)) < 0) return -1;
  *out = Utf8ToWide(cipher);
  return 0;
}

int AesCipher::DecryptW(std::wstring* out, const std::wstring& text) const {
  std::string plain;
  if (Decrypt(&plain, WideToUtf8(text)) < 0) return -1;
  *out = Utf8ToWide(plain);
  return 0;
}

std::string Base64Encode(const void* data, size_t length, bool lineBreaks) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  out.reserve((length + 2) / 3 * 4 + (lineBreaks ? length / 48 + 1 : 0));
  size_t lineLength = 0;
  for (size_t i = 0; i < length; i += 3) {
    unsigned group = bytes[i] << 16;
    if (i + 1 < length) group |= bytes[i + 1] << 8;
    if (i + 2 < length) group |= bytes[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < length ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < length ? kAlphabet[group & 63] : '=';
    lineLength += 4;
    if (lineBreaks && lineLength == 64) {
      out += '\n';
      lineLength = 0;
    }
  }
  if (lineBreaks && lineLength > 0) out += '\n';
  return out;
}

bool Base64Decode(const std::string& text, bool lineBreaks, std::string* out) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (lineBreaks && (c == '\n' || c == '\r')) continue;
    clean += c;
  }
  if (clean.size() % 4 != 0) return false;
  std::string bytes;
  bytes.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i < clean.size(); i += 4) {
    const bool last = i + 4 == clean.size();
    int padding = 0;
    if (last && clean[i + 3] == '=') padding = clean[i + 2] == '=' ? 2 : 1;
    unsigned group = 0;
    for (int k = 0; k < 4; ++k) {
      int value = k < 4 - padding ? Base64Value(static_cast<unsigned char>(clean[i + k])) : 0;
      if (value < 0) return false;  // Also catches '=' anywhere but the end.
      group = (group << 6) | static_cast<unsigned>(value);
    }
    bytes += static_cast<char>((group >> 16) & 0xFF);
    if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFF);
    if (padding < 1) bytes += static_cast<char>(group & 0xFF);
  }
  out->swap(bytes);
  return true;
}

std::string Base64EncodeString(const std::string& data) {
  return Base64Encode(data.data(), data.size(), false);
}
