// Byte-level utilities of the link library: base64, single DES (ECB blocks), MD5,
// and the compressed, encrypted signature-pad image.
//
// `CVSTUtil` has no data; every call works on the buffers it is given. Callers own
// all buffers and must size outputs as each call states; inputs are read only up to
// the lengths given. Safe to call from any thread. Nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst {

class CMasterKeys;

struct Md5Context {
  std::uint32_t state[4];
  std::uint64_t bitCount;
  unsigned char buffer[64];
};

class CVSTUtil {
 public:
  static constexpr int kDesEncrypt = 1;
  static constexpr int kDesDecrypt = 2;
  static constexpr std::size_t kPadImageSize = 1024;  // 128 x 64 pixels in 8 bands
  // Bitmap file layout of a 128 x 64 one-bit image: headers and palette, then rows.
  static constexpr std::size_t kBmpPixelOffset = 62;
  static constexpr std::size_t kBmpRowBytes = 16;
  static constexpr std::size_t kBmpReadMax = 4096;
  // Worst case of the compressed image (every other pad byte zero), padded to DES
  // blocks, and of its base64 text.
  static constexpr std::size_t kMaxCompressed = 1560;
  static constexpr std::size_t kMaxSignatureText = (kMaxCompressed + 2) / 3 * 4;
  static constexpr std::size_t kHashText = 32;

  static constexpr int kErrBase64 = -1;
  static constexpr int kErrBitmapOpen = -150;
  static constexpr int kErrWorkingKey = -159;
  static constexpr int kErrKeyIndex = -160;

  virtual ~CVSTUtil() = default;

  static constexpr std::size_t Base64EncodedSize(std::size_t count) { return (count + 2) / 3 * 4; }

  // Writes the base64 text and a terminating zero (Base64EncodedSize(count) + 1
  // bytes); returns the number of characters.
  int Base64Encode(const unsigned char* data, std::size_t count, char* output) const;

  // Decodes at most `length` characters (stopping early at a zero byte or at "=")
  // into `output` and zero-terminates it; returns the number of bytes, or -1 at a
  // character outside the alphabet or when the bytes and the zero would not fit in
  // `capacity`.
  int Base64Decode(const char* text, std::size_t length, unsigned char* output,
                   std::size_t capacity) const;

  // One 8-byte block under an 8-byte key: mode 1 encrypts, 2 decrypts; -1 for any
  // other mode, else 1.
  int DesBlock(int mode, const unsigned char* data, const unsigned char* key,
               unsigned char* output) const;
  // 8 bytes to 64 bits (one per byte, 0 or 1), most significant bit first.
  static void BytesToBits(const unsigned char* bytes, unsigned char* bits);

  static void Md5Init(Md5Context& context);
  static void Md5Update(Md5Context& context, const unsigned char* data, std::size_t count);
  static void Md5Final(Md5Context& context, unsigned char digest[16]);
  static void Md5Transform(std::uint32_t state[4], const unsigned char block[64]);

  // Compresses the 1024-byte pad image into `output` (kMaxCompressed bytes);
  // returns the compressed length.
  int SignCompress(const unsigned char* padImage, unsigned char* output) const;
  // Stage 2 of the compression: runs of equal bytes and literal runs.
  int SignRunLength(const unsigned char* bytes, int count, unsigned char* output) const;

  // Reads the signature bitmap, compresses and encrypts it under the signature key
  // (the working key decrypted with the chosen master key), writes 32 hex characters
  // of hash into `hashOutput` and the base64 signature into `signOutput` (at most
  // kMaxSignatureText characters), neither zero-terminated, and returns the
  // signature's length; -150 when the bitmap cannot be read whole, -160 for an index
  // that is not a digit or names no configured master key, -159 for a working key
  // that is not 16 hexadecimal digits.
  int BmpToEncSign(const CMasterKeys& masterKeys, const char* workingKey, char keyIndex,
                   const char* bitmapPath, char* hashOutput, char* signOutput) const;
};

}  // namespace vst
