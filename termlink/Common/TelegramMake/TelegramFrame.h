// Control bytes of the terminal protocol and the completeness check of a reply frame.
//
// A frame is STX, a 4-digit total length L, the service code, FS-separated fields,
// ETX at L-2 and a check byte at L-1. The check reads only the bytes it is given.
#pragma once

#include <cstddef>

namespace vst {

inline constexpr char kStx = 0x02;
inline constexpr char kEtx = 0x03;
inline constexpr char kEot = 0x04;
inline constexpr char kAck = 0x06;
inline constexpr char kFf = 0x0C;
inline constexpr char kDle = 0x10;
inline constexpr char kNak = 0x15;
inline constexpr char kFs = 0x1C;

// The shortest frame any layout yields: STX, length, code, FS, FILLER1, FS, FILLER2,
// ETX and the check byte.
inline constexpr int kMinFrame = 13;
// A reply is received into 4096 bytes; a longer one can never be held.
inline constexpr int kMaxReplyFrame = 4096;

enum class FrameCheck {
  kComplete,    // L bytes are here and ETX sits at L-2
  kIncomplete,  // more bytes may complete it, or ETX is not where L says
  kMalformed,   // the length field is not 4 digits, or L can never be a frame
};

struct FrameStatus {
  FrameCheck check = FrameCheck::kMalformed;
  int length = 0;  // L when the length field was readable
};

// `data` begins with STX; `size` is the number of bytes received from it on.
FrameStatus CheckReplyFrame(const char* data, std::size_t size);

}  // namespace vst
