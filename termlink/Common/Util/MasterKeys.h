// The ten DES master keys (numbered 0 to 9) that unwrap a terminal's working key.
//
// The keys belong to the deployment, never to the code: they are read from a
// configuration file, section MASTER_KEY, keys KEY0 to KEY9, each 16 hexadecimal
// digits. A key that is missing or malformed stays unset. Fill once, then read from
// any thread.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace vst {

class CMasterKeys {
 public:
  using Key = std::array<unsigned char, 8>;
  static constexpr int kCount = 10;

  // Replaces the keys with those of the file; returns the number of keys read.
  int Load(const std::string& path);
  // True when the last `Load` read keys from a file that others may read.
  bool ExposedToOthers() const { return m_exposed; }
  void Set(int index, const Key& key);
  std::optional<Key> Get(int index) const;

  // 16 hexadecimal digits (either case) into 8 bytes.
  static std::optional<Key> ParseHex(const std::string& text);

 private:
  std::array<std::optional<Key>, kCount> m_keys;
  bool m_exposed = false;
};

}  // namespace vst
