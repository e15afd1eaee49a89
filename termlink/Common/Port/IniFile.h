// Reading of INI files the way the platform's private-profile calls read them.
//
// `CIniFile` loads a file once and answers lookups from memory. Section and key
// names compare without regard to ASCII case; the first occurrence of a key wins;
// lines starting with ";" or "#" are comments. A missing file, section or key gives
// the caller's default. Not thread-safe for concurrent `Load`; lookups are const.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vst::port {

class CIniFile {
 public:
  // Reads the file; returns false (and holds nothing) when it cannot be read.
  bool Load(const std::string& path);

  // The key's integer value: an optional sign and the leading decimal digits
  // (0 when the value has none); `def` when the key is absent.
  int GetInt(std::string_view section, std::string_view key, int def) const;

  // The key's value with surrounding blanks removed; `def` when the key is absent.
  std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;

 private:
  struct Entry {
    std::string section;
    std::string key;
    std::string value;
  };
  const Entry* Find(std::string_view section, std::string_view key) const;

  std::vector<Entry> m_entries;
};

}  // namespace vst::port
