// Inflation of a table snapshot object: a zlib stream (RFC 1950 header, deflate data,
// Adler-32 trailer) and nothing else.
//
// Raw deflate, gzip, a stream cut anywhere (also between two encoded list elements,
// where the inflated bytes alone would still decode), bytes after the stream's end, and
// an inflated size above `maxBytes` are errors (std::runtime_error with the reason), so
// a damaged or hostile object is never taken for a whole snapshot. Pure; any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pelmo {

std::string inflateZlib(std::string_view bytes, std::size_t maxBytes);

// The same, handing the inflated bytes to `sink` piece by piece as they come (so a large
// object can be decoded while it inflates, and is never held twice); returns the inflated
// size. The error comes after the pieces before it were handed on: only a call that
// returns has handed on a whole, checked stream.
std::size_t inflateZlib(std::string_view bytes, std::size_t maxBytes,
                        const std::function<void(std::string_view)>& sink);

}  // namespace pelmo
