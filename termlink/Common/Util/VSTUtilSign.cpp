/*
 * Builds the encrypted signature from a bitmap. The 128 × 64 image becomes a pad image of eight
 * 128-byte bands, each byte one column of eight rows. ZeroRuns codes the zero runs, and
 * SignCompress prefixes that length in BCD and run-length codes it with SignRunLength.
 * BmpToEncSign pads the result to 8-byte blocks with 0xFF, encrypts them with DES under the
 * signature key, hashes the key and ciphertext with MD5 and encodes the ciphertext in base64.
 */
#include <cstdio>
#include <cstring>

#include "Common/Log/VstLog.h"
#include "MasterKeys.h"
#include "VSTUtil.h"

namespace vst {
namespace {

// Stage 1 never grows the image by more than half (a lone zero becomes two bytes).
constexpr std::size_t kMaxStage1 = CVSTUtil::kPadImageSize * 3 / 2;

// Nonzero bytes are copied; each run of z zeros becomes 00 FF for every full 255 before the last
// part, then 00 and the rest (1..255): z = 256 gives 00 FF 00 01, z = 255 gives 00 FF.
int ZeroRuns(const unsigned char* in, std::size_t count, unsigned char* out) {
  std::size_t o = 0;
  for (std::size_t i = 0; i < count;) {
    if (in[i] != 0) {
      out[o++] = in[i++];
      continue;
    }
    std::size_t z = 0;
    while (i < count && in[i] == 0) {
      ++z;
      ++i;
    }
    const std::size_t full = (z - 1) / 255;
    for (std::size_t k = 0; k < full; ++k) {
      out[o++] = 0x00;
      out[o++] = 0xFF;
    }
    out[o++] = 0x00;
    out[o++] = static_cast<unsigned char>(z - 255 * full);
  }
  return static_cast<int>(o);
}

// The pad image from a 128 x 64 one-bit bitmap stored bottom row first, most
// significant bit leftmost; palette entry 0 is ink.
void BitmapToPad(const unsigned char* pixels, unsigned char* pad) {
  std::memset(pad, 0, CVSTUtil::kPadImageSize);
  for (std::size_t y = 0; y < 64; ++y) {
    const unsigned char* row = pixels + (63 - y) * CVSTUtil::kBmpRowBytes;
    for (std::size_t x = 0; x < 128; ++x) {
      const bool ink = ((row[x / 8] >> (7 - x % 8)) & 1) == 0;
      // Row y of the image sets bit y % 8 in band y / 8.
      if (ink) pad[(y / 8) * 128 + x] |= static_cast<unsigned char>(1u << (y % 8));
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int CVSTUtil::SignRunLength(const unsigned char* bytes, int count, unsigned char* output) const {
  // Output is a count byte 2..127 followed by one value for a repeat, or 256 − k (129..255)
  // followed by k literal bytes, k at most 127.
  constexpr int kMaxRun = 127;
  int o = 0;
  for (int i = 0; i < count;) {
    int run = 1;
    while (i + run < count && run < kMaxRun && bytes[i + run] == bytes[i]) ++run;
    if (run >= 2) {
      output[o++] = static_cast<unsigned char>(run);
      output[o++] = bytes[i];
      i += run;
      continue;
    }
    // A literal run may hold a pair of equal bytes, never three.
    int end = i + 1;
    while (end < count && end - i < kMaxRun &&
           (bytes[end] != bytes[end - 1] || bytes[end] != bytes[end - 2]))
      ++end;
    if (end < count) {
      // Leave the equal bytes at the end for the next step's run.
      while (end - 1 > i && bytes[end - 1] == bytes[end - 2]) --end;
    }
    const int k = end - i;
    output[o++] = static_cast<unsigned char>(256 - k);
    std::memcpy(output + o, bytes + i, static_cast<std::size_t>(k));
    o += k;
    i = end;
  }
  return o;
}

int CVSTUtil::SignCompress(const unsigned char* padImage, unsigned char* output) const {
  unsigned char stage1[kMaxStage1];
  const int n1 = ZeroRuns(padImage, kPadImageSize, stage1);
  // Stage-1 length as four BCD digits; it is at most 1536, so four suffice, and 10 gives 00 10.
  output[0] = static_cast<unsigned char>((n1 / 1000 % 10) << 4 | (n1 / 100 % 10));
  output[1] = static_cast<unsigned char>((n1 / 10 % 10) << 4 | (n1 % 10));
  return 2 + SignRunLength(stage1, n1, output + 2);
}

int CVSTUtil::BmpToEncSign(const CMasterKeys& masterKeys, const char* workingKey, char keyIndex,
                           const char* bitmapPath, char* hashOutput, char* signOutput) const {
  static constexpr const char* kMethod = "CVSTUtil::BmpToEncSign";
  unsigned char file[kBmpReadMax];
  std::FILE* f = bitmapPath == nullptr ? nullptr : std::fopen(bitmapPath, "rb");
  if (f == nullptr) {
    VST_LOG(2, kMethod, "BITMAP FILE OPEN FAIL");
    return kErrBitmapOpen;
  }
  const std::size_t read = std::fread(file, 1, sizeof file, f);
  std::fclose(f);
  // 62 header bytes plus 64 rows of 16 bytes make 1086; the header contents are not checked.
  constexpr std::size_t kNeeded = kBmpPixelOffset + 64 * kBmpRowBytes;
  if (read < kNeeded) {
    VST_LOG(2, kMethod, "BITMAP TOO SHORT (%d)", static_cast<int>(read));
    return kErrBitmapOpen;
  }
  unsigned char pad[kPadImageSize];
  BitmapToPad(file + kBmpPixelOffset, pad);

  int index = -1;
  // The index is a digit character or the raw value 0 to 9.
  if (keyIndex >= '0' && keyIndex <= '9')
    index = keyIndex - '0';
  else if (keyIndex >= 0 && keyIndex <= 9)
    index = keyIndex;
  if (index < 0) {
    VST_LOG(2, kMethod, "MASTER KEY INDEX NOT A DIGIT");
    return kErrKeyIndex;
  }
  const auto masterKey = masterKeys.Get(index);
  if (!masterKey) {
    VST_LOG(2, kMethod, "MASTER KEY (%d) NOT CONFIGURED", index);
    return kErrKeyIndex;
  }

  unsigned char wrapped[8];
  bool keyOk = workingKey != nullptr && std::strlen(workingKey) == 16;
  for (int i = 0; keyOk && i < 8; ++i) {
    const int hi = HexDigit(workingKey[2 * i]);
    const int lo = HexDigit(workingKey[2 * i + 1]);
    keyOk = hi >= 0 && lo >= 0;
    wrapped[i] = static_cast<unsigned char>(keyOk ? hi * 16 + lo : 0);
  }
  if (!keyOk) {
    VST_LOG(2, kMethod, "WORKING KEY NOT 16 HEX DIGITS");
    return kErrWorkingKey;
  }
  unsigned char signKey[8];
  // Decrypting the wrapped working key with the master key gives the signature key.
  DesBlock(kDesDecrypt, wrapped, masterKey->data(), signKey);

  unsigned char data[kMaxCompressed];
  std::size_t n = static_cast<std::size_t>(SignCompress(pad, data));
  while (n % 8 != 0) data[n++] = 0xFF;
  for (std::size_t i = 0; i < n; i += 8) DesBlock(kDesEncrypt, data + i, signKey, data + i);

  Md5Context md5;
  Md5Init(md5);
  Md5Update(md5, signKey, sizeof signKey);
  Md5Update(md5, data, n);
  unsigned char digest[16];
  Md5Final(md5, digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    hashOutput[2 * i] = kHex[digest[i] >> 4];
    hashOutput[2 * i + 1] = kHex[digest[i] & 15];
  }
  // The signature key is wiped once the hash is done.
  std::memset(signKey, 0, sizeof signKey);

  // One extra byte for the zero Base64Encode writes; only the characters are copied out.
  char text[kMaxSignatureText + 1];
  const int length = Base64Encode(data, n, text);
  std::memcpy(signOutput, text, static_cast<std::size_t>(length));
  return length;
}

}  // namespace vst
