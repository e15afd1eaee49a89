// Masking of secret telegram fields for log lines.
//
// The password (0053), the working key (0012), the card numbers (0091, 0050) and the
// card's expiry date (0072) never reach a log line in the clear: each of their bytes
// is written as "*". A telegram whose fields cannot be told apart for sure (unknown
// service code, a partial frame, a field count that does not match the layout) has
// every field value masked. Stateless; safe from any thread.
#pragma once

#include <string_view>

#include "Common/Port/PortTypes.h"

namespace vst {

bool IsSecretField(int row);

// The value as it may be logged under `key` (a field code or a CP949 field name).
CByteString MaskFieldForLog(std::string_view key, std::string_view value);

// Received or sent bytes (control bytes, one or more frames) as they may be logged.
CByteString MaskTelegramForLog(std::string_view bytes);

}  // namespace vst
