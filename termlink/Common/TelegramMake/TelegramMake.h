// Builds request telegrams from a send map and splits reply telegrams into a
// receive map, following the layout of the telegram's service code.
//
// A telegram is worked on as a list of `TelegramItem`s in layout order, the check
// byte last. Requests are refused (-52) when a value holds STX, ETX or FS, which would
// break the framing, or when the frame would not fit the buffer. Reply parsing reads
// only the bytes it is given, however the peer's lengths and separators lie; a
// field that does not fit its layout stays empty. Keys are field codes under key
// type 1 and CP949 field names otherwise. No state: safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Common/Port/PortTypes.h"

namespace vst {

struct TelegramItem {
  std::int32_t field = -1;  // row in the field table
  CByteString value;
};
using TelegramItems = std::vector<TelegramItem>;

inline constexpr int kKeyTypeCode = 1;
inline constexpr int kErrNoLayout = -51;
inline constexpr int kErrNotBuilt = -52;
inline constexpr int kErrNoServiceType = -53;

class CTelegramMake {
 public:
  static constexpr std::size_t kMaxItems = 100;
  static constexpr std::size_t kMaxRequestFrame = 5120;

  virtual ~CTelegramMake() = default;

  // The layout row (>= 0) with `items` holding the layout's default values, or -51.
  int MessageMapInit(std::string_view serviceCode, TelegramItems& items) const;

  // Replaces defaults with the send map's values. The framing items (STX, FS, ETX,
  // length, service type and check byte) keep what the layout gives them. Returns 1.
  int MessageMapSetData(int keyType, const CStringMap& send, TelegramItems& items) const;

  // Writes the frame into `buffer` and returns its length L, or -52 when a value
  // holds a control byte of the framing or the frame would exceed `capacity`.
  int MessageMake(const TelegramItems& items, char* buffer, std::size_t capacity) const;

  // The field name of a set index, empty for an index the table lacks.
  static CByteString GetIndexName(int setIndex);

  // Splits `frame` (its first `length` bytes) along the layout of its service code:
  // the layout row, or -51 when the frame holds no service code with a layout.
  int MessageRcvParser(const char* frame, std::size_t length, TelegramItems& items) const;

  // Stores every reply item but the framing ones in `rcv` under its key.
  void MessageMapRcvMake(int keyType, const TelegramItems& items, CStringMap& rcv) const;

  // The map key of a field row under a key type.
  static CByteString KeyOf(int keyType, int row);
};

}  // namespace vst
