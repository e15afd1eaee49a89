/*
 * Turns the MASTER_KEY entries of a configuration file into up to ten optional 8-byte keys, each
 * written as 16 hex digits in either case. Entries that fail to parse stay unset, and Load also
 * records whether the file is readable by others.
 */
#include "MasterKeys.h"

#include "Common/Port/FileOps.h"
#include "Common/Port/IniFile.h"

namespace vst {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<CMasterKeys::Key> CMasterKeys::ParseHex(const std::string& text) {
  if (text.size() != 16) return std::nullopt;
  Key key{};
  for (std::size_t i = 0; i < 8; ++i) {
    const int hi = HexValue(text[2 * i]);
    const int lo = HexValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return key;
}

int CMasterKeys::Load(const std::string& path) {
  // Keys are cleared before the file is read, so a file that fails to load leaves every key unset
  // and returns 0.
  m_keys = {};
  m_exposed = false;
  port::CIniFile ini;
  if (!ini.Load(path)) return 0;
  int count = 0;
  for (int i = 0; i < kCount; ++i) {
    m_keys[static_cast<std::size_t>(i)] =
        ParseHex(ini.GetString("MASTER_KEY", "KEY" + std::to_string(i), ""));
    if (m_keys[static_cast<std::size_t>(i)]) ++count;
  }
  m_exposed = count > 0 && port::ReadableByOthers(path);
  return count;
}

void CMasterKeys::Set(int index, const Key& key) {
  if (index >= 0 && index < kCount) m_keys[static_cast<std::size_t>(index)] = key;
}

std::optional<CMasterKeys::Key> CMasterKeys::Get(int index) const {
  if (index < 0 || index >= kCount) return std::nullopt;
  return m_keys[static_cast<std::size_t>(index)];
}

}  // namespace vst
