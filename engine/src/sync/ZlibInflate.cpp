/*
 * Inflates a zlib-wrapped stream through a fixed 256 KiB buffer. Each filled piece goes to a sink,
 * and the output limit, truncation and trailing bytes are checked as it goes. The string overload
 * simply appends every piece.
 */
#include "sync/ZlibInflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

namespace pelmo {

namespace {

// Large enough that the sink is called rarely, small enough to stay in the cache.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

[[noreturn]] void tooLarge(std::size_t maxBytes) {
  throw std::runtime_error("Inflated snapshot exceeds " + std::to_string(maxBytes) + " bytes");
}

}  // namespace

std::string inflateZlib(std::string_view bytes, std::size_t maxBytes) {
  std::string out;
  inflateZlib(bytes, maxBytes, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

std::size_t inflateZlib(std::string_view bytes, std::size_t maxBytes,
                        const std::function<void(std::string_view)>& sink) {
  z_stream stream{};
  // 15 window bits without an offset: the zlib wrapper only, no raw deflate, no gzip.
  if (inflateInit2(&stream, 15) != Z_OK) throw std::runtime_error("zlib: cannot start inflating");
  // Calls inflateEnd on every exit, including each throw below.
  struct End {
    z_stream* s;
    ~End() { inflateEnd(s); }
  } end{&stream};

  const auto piece = std::make_unique_for_overwrite<char[]>(kPieceBytes);
  std::size_t produced = 0;
  std::size_t consumed = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // One byte beyond the limit is enough to know that the stream exceeds it.
    const std::size_t left = maxBytes - produced;
    // Example: maxBytes 100 gives room 101 on the first pass; if 101 bytes come out, produced
    // exceeds the limit and the call throws before the sink sees them.
    const std::size_t room = left >= kPieceBytes ? kPieceBytes : left + 1;
    // avail_in is a uInt, so longer input is fed in chunks of at most UINT_MAX bytes.
    const std::size_t inChunk = std::min<std::size_t>(bytes.size() - consumed, UINT_MAX);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + consumed));
    stream.avail_in = static_cast<uInt>(inChunk);
    stream.next_out = reinterpret_cast<Bytef*>(piece.get());
    stream.avail_out = static_cast<uInt>(room);
    rc = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = room - stream.avail_out;
    consumed += inChunk - stream.avail_in;
    produced += made;
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR)
      throw std::runtime_error(std::string("Not a zlib stream: ") +
                               (stream.msg ? stream.msg : "bad data"));
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (produced > maxBytes) tooLarge(maxBytes);
    // If all input is consumed and output room is left unused while zlib still wants more, the
    // stream stops early.
    if (rc == Z_BUF_ERROR && consumed == bytes.size() && made < room)
      throw std::runtime_error("Truncated zlib stream");
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
      throw std::runtime_error("zlib: inflating failed");
    if (made > 0) sink(std::string_view(piece.get(), made));
  }
  // The stream ended before the input did.
  if (consumed != bytes.size()) throw std::runtime_error("Bytes after the end of the zlib stream");
  return produced;
}

}  // namespace pelmo
