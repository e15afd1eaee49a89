// File calls of the log writer: append, rename, delete and list, on narrow paths.
//
// Every call reports failure by its result and never throws; a missing folder is an
// ordinary failure. Paths are byte strings in the system's narrow code page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vst::port {

// Appends the bytes to the file (creating it owner-only where the system has file modes,
// and narrowing one that others could read), closes it, and gives the file's size after
// the write; nothing when the file cannot be opened or the write fails.
std::optional<std::uint64_t> AppendToFile(const std::string& path, std::string_view bytes);

// Renames a file; false when the target exists or the move fails.
bool MoveFileTo(const std::string& from, const std::string& to);

bool DeleteFileAt(const std::string& path);

// Whether users other than the owner may read the file (never on Windows, whose folder
// rights this does not judge).
bool ReadableByOthers(const std::string& path);

// Names (without folder) of the regular files in the folder whose names begin with
// `prefix` and end with `suffix`; empty when the folder cannot be read.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view prefix,
                                   std::string_view suffix);

}  // namespace vst::port
