/*
 * Implements the AesCipher text cipher on libcrypto's EVP interface, together with a strict base64
 * codec. Encrypt runs RunCipher over the plain bytes and then Base64Encode without line breaks.
 * Decrypt goes the other way: it checks the base64 text and the block count before calling
 * RunCipher. The wide variants only convert between UTF-16 and UTF-8 around these calls. Base64
 * inputs longer than an int can hold are handed to libcrypto in pieces of whole groups.
 */
#include "base/aescipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "base/config.h"
#include "base/strconv.h"

namespace {

// AES works on 16-byte blocks, and AES-128's key and IV are 16 bytes too. One constant therefore
// serves HasValidKey, the output slack and the block-count check.
const size_t kBlockSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs AES-128-CBC with PKCS#7 padding over |input|; false when the context
// cannot be set up or, when decrypting, the padding is wrong.
bool RunCipher(bool encrypt, const std::string& key, const std::string& iv, const std::string& input,
               std::string* output) {
  // The unique_ptr frees the context on every return path, including the early failures.
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!context) return false;
  const unsigned char* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  const unsigned char* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
  // The last argument picks the direction: 1 encrypts, 0 decrypts. Padding stays at libcrypto's
  // default, which is PKCS#7.
  if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
    return false;
  // Update plus Final write at most the input length plus one block, so the buffer is sized once.
  // For example, 20 plain bytes become 32 cipher bytes inside a 36-byte buffer.
  std::string result(input.size() + kBlockSize, '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(&result[0]);
  int written = 0, finalLength = 0;
  if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1)
    return false;
  // When encrypting, Final writes the padded last block. When decrypting, it checks and removes
  // the padding, so bad padding fails here.
  if (EVP_CipherFinal_ex(context.get(), out + written, &finalLength) != 1) return false;
  // Trims the slack to the bytes actually written. The swap happens only after every step has
  // succeeded, so |output| is untouched on failure.
  result.resize(static_cast<size_t>(written + finalLength));
  output->swap(result);
  return true;
}

// Characters of the RFC 4648 alphabet, its "=" padding, and line breaks
// where they are allowed. libcrypto's decoder also skips blanks and treats
// '-' as an end mark; a strict text has neither.
bool IsBase64Text(const std::string& text, bool lineBreaks) {
  for (char c : text) {
    // The explicit ranges accept ASCII letters and digits only, independent of the locale.
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    // '=' is accepted at any position here; where it may stand is left to the decoder below.
    if (!letter && c != '+' && c != '/' && c != '=' && !(lineBreaks && (c == '\n' || c == '\r')))
      return false;
  }
  return true;
}

using EncodeContext = std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)>;

// libcrypto takes an int length: longer inputs go in pieces of whole groups
// (three bytes to encode, four characters to decode).
const size_t kDecodePiece = 1u << 28;
// 3·2^26 is a whole number of three-byte groups, and its encoded length, 2^28, fits in an int.
// kDecodePiece, also 2^28, is a multiple of four.
const size_t kEncodePiece = 3u << 26;
// The line width of Base64Encode's broken output.
const size_t kLineLength = 64;

}  // namespace

// The settings are read at construction, so a later change to them does not reach an existing
// cipher. Missing settings give empty strings, and HasValidKey then fails.
AesCipher::AesCipher()
    : m_key(WideToUtf8(Config::Instance()->Get(L"cipher/key"))),
      m_iv(WideToUtf8(Config::Instance()->Get(L"cipher/iv"))) {}

AesCipher::AesCipher(std::string key, std::string iv) : m_key(std::move(key)), m_iv(std::move(iv)) {}

bool AesCipher::HasValidKey() const {
  return m_key.size() == kBlockSize && m_iv.size() == kBlockSize;
}

int AesCipher::Encrypt(std::string* out, const std::string& plain) const {
  // The size bound keeps input.size() + kBlockSize and RunCipher's int casts from overflowing.
  if (!HasValidKey() || plain.size() > static_cast<size_t>(INT_MAX) - kBlockSize) return -1;
  std::string cipher;
  if (!RunCipher(true, m_key, m_iv, plain, &cipher)) return -1;
  *out = Base64Encode(cipher.data(), cipher.size(), false);
  return 0;
}

int AesCipher::Decrypt(std::string* out, const std::string& text) const {
  if (!HasValidKey()) return -1;
  std::string cipher;
  // The decoded bytes must be a non-empty whole number of blocks before libcrypto sees them. For
  // example, 24 decoded bytes fail here without any cipher call.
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
  // The cipher text is base64, which is ASCII only, so widening it to UTF-16 keeps every
  // character.
  if (Encrypt(&cipher, WideToUtf8(plain)) < 0) return -1;
  *out = Utf8ToWide(cipher);
  return 0;
}

int AesCipher::DecryptW(std::wstring* out, const std::wstring& text) const {
  std::string plain;
  // The base64 text is narrowed to UTF-8 first; the plain bytes that come back are widened.
  if (Decrypt(&plain, WideToUtf8(text)) < 0) return -1;
  *out = Utf8ToWide(plain);
  return 0;
}

std::string Base64Encode(const void* data, size_t length, bool lineBreaks) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  std::string text;
  // This is the exact length of the unbroken text: every started group of three bytes takes four
  // characters, so 5 bytes reserve 8.
  text.reserve((length + 2) / 3 * 4);
  for (size_t at = 0; at < length; at += kEncodePiece) {
    size_t piece = std::min(kEncodePiece, length - at);
    // EVP_EncodeBlock writes a terminating zero after the characters, hence the extra byte.
    // |written| does not count that zero.
    std::string encoded((piece + 2) / 3 * 4 + 1, '\0');
    int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&encoded[0]), bytes + at, static_cast<int>(piece));
    text.append(encoded, 0, static_cast<size_t>(written));
  }
  // An empty input stays empty rather than becoming a lone line break.
  if (!lineBreaks || text.empty()) return text;
  std::string lines;
  lines.reserve(text.size() + text.size() / kLineLength + 1);
  // Every line, including a shorter last one, gets a break. For example, 100 characters become 64,
  // '\n', 36, '\n'.
  for (size_t at = 0; at < text.size(); at += kLineLength) {
    lines.append(text, at, kLineLength);
    lines += '\n';
  }
  return lines;
}

bool Base64Decode(const std::string& text, bool lineBreaks, std::string* out) {
  if (!IsBase64Text(text, lineBreaks)) return false;
  EncodeContext context(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
  if (!context) return false;
  EVP_DecodeInit(context.get());
  // Four characters give at most three bytes, and the three spare bytes cover a trailing partial
  // group. For example, 8 characters get a 9-byte buffer.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  unsigned char* to = reinterpret_cast<unsigned char*>(&bytes[0]);
  size_t length = 0;
  // The decode context carries a partial group from one piece into the next, so the piece
  // boundaries do not have to fall on group edges.
  for (size_t at = 0; at < text.size(); at += kDecodePiece) {
    size_t piece = std::min(kDecodePiece, text.size() - at);
    int written = 0;
    // 0 marks the end of the data: padding or a short last group. A later
    // piece would be data after the end.
    int more =
        EVP_DecodeUpdate(context.get(), to + length, &written,
                         reinterpret_cast<const unsigned char*>(text.data() + at), static_cast<int>(piece));
    if (more < 0 || (more == 0 && at + piece < text.size())) return false;
    length += static_cast<size_t>(written);
  }
  int written = 0;
  // EVP_DecodeFinal fails when characters of an incomplete group are left over. This is how a
  // length that is not a multiple of four is refused.
  if (EVP_DecodeFinal(context.get(), to + length, &written) != 1) return false;
  length += static_cast<size_t>(written);
  bytes.resize(length);
  out->swap(bytes);
  return true;
}

std::string Base64EncodeString(const std::string& data) {
  return Base64Encode(data.data(), data.size(), false);
}
