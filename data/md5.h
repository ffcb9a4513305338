#pragma once

#include <openssl/types.h>

#include <memory>
#include <string>

// MD5 message digest (RFC 1321), computed by libcrypto. Used to name stored
// pictures by their content; not for anything that needs a secure hash.
struct Md5Context {
  Md5Context();
  ~Md5Context();
  Md5Context(const Md5Context&) = delete;
  Md5Context& operator=(const Md5Context&) = delete;

  EVP_MD_CTX* digest;  // null when libcrypto could not allocate it
  bool ok;             // every step so far succeeded
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* data, unsigned len);
// Writes the 16-byte digest; false (and a zero digest) when any step failed.
bool Md5Final(Md5Context* context, unsigned char digest[16]);

// The digest of |len| bytes as 32 lower-case hexadecimal characters; the
// empty text when libcrypto fails.
std::string Md5Hex(const void* data, unsigned len);
