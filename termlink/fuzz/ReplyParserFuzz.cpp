// libFuzzer target: whatever a terminal program sends must never crash the reply
// path or make it read outside the received bytes. The input is treated as one
// received chunk and goes through the frame check, the parser, the receive map and
// the log masking, under both key types.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/Port/PortTypes.h"
#include "Common/TelegramMake/TelegramFrame.h"
#include "Common/TelegramMake/TelegramMake.h"
#include "Common/TelegramMake/TelegramMask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so any read past the chunk is caught by the address sanitizer.
  std::vector<char> chunk(data, data + size);
  const char* bytes = chunk.data();

  vst::CTelegramMake make;
  vst::TelegramItems items;
  for (int keyType : {0, 1}) {
    vst::CStringMap rcv;
    if (make.MessageRcvParser(bytes, size, items) >= 0) make.MessageMapRcvMake(keyType, items, rcv);
  }
  if (size > 0 && bytes[0] == vst::kStx) vst::CheckReplyFrame(bytes, size);
  (void)vst::MaskTelegramForLog(std::string_view(bytes, size));
  return 0;
}
