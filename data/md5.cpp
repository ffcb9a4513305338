/*
 * Runs MD5 through libcrypto's digest calls in the order Md5Init, Md5Update (any number of times),
 * Md5Final, with success carried in ok. Once a step fails, later updates do nothing and Md5Final
 * reports false. Md5Final clears ok, so a context is used again only after a new Md5Init.
 */
#include "data/md5.h"

#include <openssl/evp.h>

#include <cstring>

Md5Context::Md5Context() : digest(EVP_MD_CTX_new()), ok(false) {}

Md5Context::~Md5Context() {
  EVP_MD_CTX_free(digest);
}

void Md5Init(Md5Context* context) {
  context->ok = context->digest && EVP_DigestInit_ex(context->digest, EVP_md5(), nullptr) == 1;
}

void Md5Update(Md5Context* context, const void* data, unsigned len) {
  if (context->ok && len > 0) context->ok = EVP_DigestUpdate(context->digest, data, len) == 1;
}

bool Md5Final(Md5Context* context, unsigned char digest[16]) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  bool ok = context->ok && EVP_DigestFinal_ex(context->digest, out, &size) == 1 && size == 16;
  context->ok = false;
  if (ok)
    memcpy(digest, out, 16);
  else
    memset(digest, 0, 16);
  return ok;
}

std::string Md5Hex(const void* data, unsigned len) {
  static const char kHex[] = "0123456789abcdef";
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, data, len);
  unsigned char digest[16];
  if (!Md5Final(&context, digest)) return std::string();
  std::string out(32, '0');
  for (int i = 0; i < 16; ++i) {
    // The high half of the byte comes first: 0xA7 becomes 'a' then '7'.
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
  return out;
}
