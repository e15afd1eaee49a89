/*
 * Loads an INI file into an ordered list of section, key and value entries in one pass, then
 * answers every lookup by a linear scan of that list without touching the file again. Until a
 * `Load` succeeds, every lookup gives the caller's default.
 */
#include "IniFile.h"

#include <cctype>
#include <fstream>

namespace vst::port {
namespace {

// Strips blanks from both ends, including the carriage return that `getline` leaves on CRLF lines.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Folds only ASCII case, byte by byte; the cast keeps bytes above 127 from reaching `tolower` as
// negative values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

bool CIniFile::Load(const std::string& path) {
  // Cleared first, so a failed reload leaves nothing from an earlier file.
  m_entries.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string section;
  std::string raw;
  while (std::getline(in, raw)) {
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      // "[ Name ]" gives "Name"; with no closing bracket, the rest of the line becomes the section
      // name.
      section = std::string(
          Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Duplicates are all kept in file order and `Find` returns the first, which is what makes the
    // first occurrence win; lines before any header get an empty section.
    m_entries.push_back(
        {section, std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1)))});
  }
  return true;
}

const CIniFile::Entry* CIniFile::Find(std::string_view section, std::string_view key) const {
  for (const auto& e : m_entries) {
    if (EqualsNoCase(e.section, section) && EqualsNoCase(e.key, key)) return &e;
  }
  return nullptr;
}

int CIniFile::GetInt(std::string_view section, std::string_view key, int def) const {
  const Entry* e = Find(section, key);
  if (e == nullptr) return def;
  std::string_view v = e->value;
  bool negative = false;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  long long n = 0;
  // Example: "-5" gives 5 and then -5; "1x" stops at "x" and gives 1; "x" gives 0.
  for (char c : v) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 0x7FFFFFFF) break;  // a value no setting can mean; clamp rather than overflow
  }
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  return static_cast<int>(negative ? -n : n);
}

std::string CIniFile::GetString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  const Entry* e = Find(section, key);
  return e == nullptr ? std::string(def) : e->value;
}

}  // namespace vst::port
