#pragma once

#include <cstdint>
#include <string>

// MD5 message digest (RFC 1321). Used to name stored pictures by their
// content; not for anything that needs a secure hash.
struct Md5Context {
  uint32_t count[2];  // message length in bits, low word first
  uint32_t state[4];  // chaining values A, B, C, D
  unsigned char buffer[64];
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* data, unsigned len);
void Md5Final(Md5Context* context, unsigned char digest[16]);

// The block transform and the conversions between 32-bit words and
// little-endian bytes.
void Md5Transform(uint32_t state[4], const unsigned char block[64]);
void Md5Encode(unsigned char* output, const uint32_t* input, unsigned len);
void Md5Decode(uint32_t* output, const unsigned char* input, unsigned len);

// The digest of |len| bytes as 32 lower-case hexadecimal characters.
std::string Md5Hex(const void* data, unsigned len);
