// The bytes received from the terminal program that no receive step has handled yet.
//
// TCP keeps no message bounds: a reply telegram may arrive in two reads, and one read
// may carry a telegram together with the end mark or a second telegram. Reads are
// appended here; a step handles what it can from the front and consumes it, and the
// rest waits for the next step. What is kept between reads is at most one partial
// frame (shorter than the longest frame), so the room of one frame and one read is
// never exceeded. A fixed buffer: nothing is allocated per read.
//
// Not thread-safe: one exchange (the caller's thread or the receive thread) owns it.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "Common/TelegramMake/TelegramFrame.h"

namespace vst {

class CReplyBuffer {
 public:
  static constexpr std::size_t kCapacity = 2 * static_cast<std::size_t>(kMaxReplyFrame);

  const char* Data() const { return m_bytes.data(); }
  std::size_t Size() const { return m_size; }
  bool Empty() const { return m_size == 0; }
  // Room for one more read of at most `kMaxReplyFrame` bytes.
  std::size_t Room() const { return kCapacity - m_size; }
  char* End() { return m_bytes.data() + m_size; }

  // Counts `n` bytes written at `End()`; false (nothing counted) past the capacity.
  bool Added(std::size_t n) {
    if (n > Room()) return false;
    m_size += n;
    return true;
  }
  void Consume(std::size_t n) {
    if (n >= m_size) {
      m_size = 0;
      return;
    }
    std::memmove(m_bytes.data(), m_bytes.data() + n, m_size - n);
    m_size -= n;
  }
  void Clear() { m_size = 0; }

 private:
  std::array<char, kCapacity> m_bytes{};
  std::size_t m_size = 0;
};

// How many bytes a status event ("EVT" after STX) occupies at the front of `data`:
// up to and including its ETX, or everything when no ETX follows the code.
std::size_t StatusEventLength(const char* data, std::size_t size);

}  // namespace vst
