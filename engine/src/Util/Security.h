// The engine's cipher and digest operations, all stateless class functions.
//
// - `encrypt` / `decrypt`: Blowfish (ECB, standard key schedule) over PKCS#5-padded
//   UTF-8 bytes, cipher text as lower-case hex. The key is the caller's text, 1 to 56
//   bytes. Nothing of the plain text, cipher text or key is logged.
// - `digestSHA256`: SHA-256 of a text's bytes in standard Base64 (44 characters).
// - `md5File`: MD5 of a file's bytes in lower-case hex, or none when it cannot be read.
// - `digestEquals`: whether two digest texts are equal, in time that depends only on their
//   lengths, so a stored password or PIN digest cannot be guessed byte by byte.
//
// Thread-safe. The cipher operations throw `CipherError` with the texts callers show;
// `md5File` blocks on file I/O, so the engine runs it on its worker pool.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelmo {

class CipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Security {
 public:
  static std::string encrypt(std::string_view plainText, std::string_view key);
  static std::string decrypt(std::string_view cipherText, std::string_view key);
  static std::string digestSHA256(std::string_view text);
  static std::optional<std::string> md5File(const std::filesystem::path& path);
  static bool digestEquals(std::string_view a, std::string_view b);

  // The steps, exposed for their own tests.
  static std::string padPKCS5(std::string_view bytes);
  // The pad count of padded bytes; throws "Padding is not valid PKCS5 padding!".
  static std::size_t getPKCS5PadCount(std::string_view bytes);
  static std::string hexEncode(std::string_view bytes);
  // Drops spaces, accepts either case, reads an odd count as if led by "0".
  static std::string hexDecode(std::string_view text);
  static std::string _bin2hex(std::string_view bytes);
  static std::string base64Encode(std::string_view bytes);
};

}  // namespace pelmo
