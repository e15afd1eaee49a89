/*
 * Classifies the start of a received reply as complete, incomplete or malformed from STX, the four
 * length digits and the byte at L-2, reading no byte past `size`.
 */
#include "TelegramFrame.h"

namespace vst {

FrameStatus CheckReplyFrame(const char* data, std::size_t size) {
  FrameStatus status;
  if (data == nullptr || size == 0 || data[0] != kStx) return status;
  int length = 0;
  for (std::size_t i = 1; i <= 4; ++i) {
    if (i >= size) {
      status.check = FrameCheck::kIncomplete;
      return status;
    }
    if (data[i] < '0' || data[i] > '9') return status;
    length = length * 10 + (data[i] - '0');
  }
  status.length = length;
  if (length < kMinFrame || length > kMaxReplyFrame) return status;
  // Index L-2 is read only after L bytes are known to be present.
  if (static_cast<std::size_t>(length) > size || data[length - 2] != kEtx) {
    status.check = FrameCheck::kIncomplete;
    return status;
  }
  status.check = FrameCheck::kComplete;
  return status;
}

}  // namespace vst
