#include "sync/ZlibInflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace pelmo {

std::string inflateZlib(std::string_view bytes, std::size_t maxBytes) {
  z_stream stream{};
  // 15 window bits without an offset: the zlib wrapper only, no raw deflate, no gzip.
  if (inflateInit2(&stream, 15) != Z_OK) throw std::runtime_error("zlib: cannot start inflating");
  struct End {
    z_stream* s;
    ~End() { inflateEnd(s); }
  } end{&stream};

  std::string out;
  out.resize(std::min<std::size_t>(std::max<std::size_t>(bytes.size() * 4, 1024), maxBytes + 1));
  std::size_t produced = 0;
  std::size_t consumed = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (produced == out.size()) {
      if (out.size() > maxBytes)
        throw std::runtime_error("Inflated snapshot exceeds " + std::to_string(maxBytes) +
                                 " bytes");
      out.resize(std::min(out.size() * 2, maxBytes + 1));
    }
    const std::size_t inChunk = std::min<std::size_t>(bytes.size() - consumed, UINT_MAX);
    const std::size_t outChunk = std::min<std::size_t>(out.size() - produced, UINT_MAX);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + consumed));
    stream.avail_in = static_cast<uInt>(inChunk);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    stream.avail_out = static_cast<uInt>(outChunk);
    rc = inflate(&stream, Z_NO_FLUSH);
    consumed += inChunk - stream.avail_in;
    produced += outChunk - stream.avail_out;
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR)
      throw std::runtime_error(std::string("Not a zlib stream: ") +
                               (stream.msg ? stream.msg : "bad data"));
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc == Z_BUF_ERROR && consumed == bytes.size() && produced < out.size())
      throw std::runtime_error("Truncated zlib stream");
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
      throw std::runtime_error("zlib: inflating failed");
  }
  if (produced > maxBytes)
    throw std::runtime_error("Inflated snapshot exceeds " + std::to_string(maxBytes) + " bytes");
  if (consumed != bytes.size()) throw std::runtime_error("Bytes after the end of the zlib stream");
  out.resize(produced);
  return out;
}

}  // namespace pelmo
