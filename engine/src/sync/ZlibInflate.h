// Inflation of a table snapshot object: a zlib stream (RFC 1950 header, deflate data,
// Adler-32 trailer) and nothing else.
//
// Raw deflate, gzip, a stream cut anywhere (also between two encoded list elements,
// where the inflated bytes alone would still decode), bytes after the stream's end, and
// an inflated size above `maxBytes` are errors (std::runtime_error with the reason), so
// a damaged or hostile object is never taken for a whole snapshot. Pure; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelmo {

std::string inflateZlib(std::string_view bytes, std::size_t maxBytes);

}  // namespace pelmo
