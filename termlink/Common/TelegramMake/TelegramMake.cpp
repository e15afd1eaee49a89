/*
 * Converts between a key-value map and a framed telegram, guided by the layout table's field list
 * for the service code. A request is built by MessageMapInit (defaults), then MessageMapSetData
 * (caller values), then MessageMake (checks, length digits, bytes, check byte), in that order. A
 * reply goes through MessageRcvParser and then MessageMapRcvMake. The parser picks the layout from
 * the code at offset 5 and cuts fields inside the frame's own length. The steps share only the
 * caller's TelegramItems list.
 */
#include "TelegramMake.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Common/Log/VstLog.h"
#include "TelegramFrame.h"
#include "TelegramTables.h"

namespace vst {
namespace {

bool IsControlField(int row) {
  return row == field::kStx || row == field::kFs || row == field::kEtx;
}

// Items whose value the framing owns; a caller's value for them is ignored.
bool IsFramingField(int row) {
  return IsControlField(row) || row == field::kLength || row == field::kServiceType ||
         row == field::kBcc;
}

// Returns the first n bytes, cut at the first NUL if one occurs: with bytes 1, 2, NUL, x and n = 4
// the result is "12".
CByteString UpToZero(const char* p, std::size_t n) {
  const void* zero = std::memchr(p, '\0', n);
  return CByteString(
      p, zero == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(zero) - p));
}

CByteString DefaultValue(int row, std::string_view serviceCode) {
  switch (row) {
    case field::kStx:
      return CByteString(1, kStx);
    case field::kFs:
      return CByteString(1, kFs);
    case field::kEtx:
      return CByteString(1, kEtx);
    case field::kServiceType:
      return CByteString(serviceCode);
    case field::kLength:
      return "0000";
    default:
      break;
  }
  // Variable fields start empty. Fixed ones are padded to full size, with spaces when the table
  // types them STRING and with '0' otherwise.
  const FieldLength len = FieldLengthOf(row);
  if (len.variable) return {};
  const bool zeros = std::strcmp(kFieldTable[row].type, "STRING") != 0;
  return CByteString(static_cast<std::size_t>(len.size), zeros ? '0' : ' ');
}

}  // namespace

CByteString CTelegramMake::KeyOf(int keyType, int row) {
  if (row < 0 || row >= field::kCount) return {};
  return keyType == kKeyTypeCode ? kFieldTable[row].code : kFieldTable[row].name;
}

int CTelegramMake::MessageMapInit(std::string_view serviceCode, TelegramItems& items) const {
  items.clear();
  const int layout = FindLayout(serviceCode);
  if (layout < 0) return kErrNoLayout;
  for (std::size_t i = 0; i < kMaxItems && kLayoutTable[layout].fields[i] >= 0; ++i) {
    const int row = kLayoutTable[layout].fields[i];
    items.push_back({row, DefaultValue(row, serviceCode)});
  }
  return layout;
}

int CTelegramMake::MessageMapSetData(int keyType, const CStringMap& send,
                                     TelegramItems& items) const {
  VST_LOG(1, "CTelegramMake::MessageMapSetData", "START");
  for (auto& item : items) {
    if (item.field == field::kBcc) break;
    if (IsFramingField(item.field)) continue;
    // A field the map lacks keeps its default, and map keys that match no layout item are ignored.
    const auto it = send.find(KeyOf(keyType, item.field));
    if (it != send.end()) item.value = it->second;
  }
  VST_LOG(1, "CTelegramMake::MessageMapSetData", "END");
  return 1;
}

int CTelegramMake::MessageMake(const TelegramItems& items, char* buffer,
                               std::size_t capacity) const {
  std::size_t sum = 0;
  for (const auto& item : items) {
    if (item.field == field::kBcc) break;
    if (!IsControlField(item.field) &&
        item.value.find_first_of(std::string_view("\x02\x03\x1c", 3)) != CByteString::npos) {
      VST_LOG(2, "CTelegramMake::MessageMake", "FIELD (%s) HOLDS A FRAMING BYTE",
              kFieldTable[item.field].code);
      return kErrNotBuilt;
    }
    // The length item counts as 4 whatever its value. For the 0101 request with values 01, 1000,
    // 00 and 2, the sum is 29 and L is 30.
    sum += item.field == field::kLength ? 4 : item.value.size();
  }
  const std::size_t total = sum + 1;
  // 9999 is the most the four length digits can show. Capacity must cover every byte written,
  // check byte included.
  if (buffer == nullptr || total > capacity || total > 9999) {
    VST_LOG(2, "CTelegramMake::MessageMake", "TELEGRAM TOO LONG (%d)",
            static_cast<int>(std::min<std::size_t>(total, 99999)));
    return kErrNotBuilt;
  }
  char length[8];
  std::snprintf(length, sizeof length, "%04d", static_cast<int>(total));
  std::size_t pos = 0;
  for (const auto& item : items) {
    if (item.field == field::kBcc) break;
    const std::string_view value =
        item.field == field::kLength ? std::string_view(length, 4) : std::string_view(item.value);
    std::memcpy(buffer + pos, value.data(), value.size());
    pos += value.size();
  }
  unsigned char check = 0;
  // The XOR runs from the first length digit through ETX and leaves STX out. Setting bit 5 keeps
  // the result off STX, ETX and FS, which all have that bit clear.
  for (std::size_t i = 1; i < pos; ++i) check ^= static_cast<unsigned char>(buffer[i]);
  buffer[pos++] = static_cast<char>(check | 0x20);
  return static_cast<int>(pos);
}

CByteString CTelegramMake::GetIndexName(int setIndex) {
  for (const SetIndexEntry* e = kSetIndexTable; e->index != -1; ++e) {
    if (e->index == setIndex) return kFieldTable[e->field].name;
  }
  return {};
}

int CTelegramMake::MessageRcvParser(const char* frame, std::size_t length,
                                    TelegramItems& items) const {
  items.clear();
  // Nine bytes hold STX, the four length digits and the four-byte service code read below.
  if (frame == nullptr || length < 9) {
    VST_LOG(1, "CTelegramMake::MessageRcvParser", "START strCode()");
    return kErrNoLayout;
  }
  const CByteString code = UpToZero(frame + 5, 4);
  const int layout = FindLayout(code);
  // Bytes that are no service code may be anything the peer sent, card data included.
  VST_LOG(1, "CTelegramMake::MessageRcvParser", "START strCode(%s)",
          layout >= 0 ? code.c_str() : "****");
  if (layout < 0) return kErrNoLayout;

  // Bytes after the frame's own length (a following chunk) are not the frame's.
  const FrameStatus frameStatus = CheckReplyFrame(frame, length);
  // When bytes follow a complete frame, reading stops at L. An incomplete or malformed frame is
  // read up to `length`.
  const std::size_t end = frameStatus.check == FrameCheck::kComplete
                              ? static_cast<std::size_t>(frameStatus.length)
                              : length;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < kMaxItems && kLayoutTable[layout].fields[i] >= 0; ++i) {
    const int row = kLayoutTable[layout].fields[i];
    TelegramItem item{row, {}};
    const FieldLength len = FieldLengthOf(row);
    if (IsControlField(row)) {
      const char control = row == field::kStx ? kStx : row == field::kFs ? kFs : kEtx;
      // A missing separator is neither consumed nor fatal. The item stays empty and pos stays put,
      // so later fields are read from the same place.
      if (pos < end && frame[pos] == control) {
        item.value.assign(1, control);
        ++pos;
      }
    } else if (!len.variable) {
      const auto n = static_cast<std::size_t>(len.size);
      // pos never passes end, because each advance is checked against end - pos, so the
      // subtraction cannot wrap.
      if (end - pos >= n) {
        item.value = UpToZero(frame + pos, n);
        pos += n;
      }
    } else {
      // Looking one byte past the maximum reveals an over-long field. With size 24, a separator at
      // k = 24 keeps the field, while 25 bytes without one leave it empty.
      const std::size_t reach = std::min(end - pos, static_cast<std::size_t>(len.size) + 1);
      std::size_t k = 0;
      while (k < reach && frame[pos + k] != kFs && frame[pos + k] != kEtx) ++k;
      // k == reach also covers a frame that ends before any separator. k == 0 leaves the field
      // empty for the next FS item to take.
      if (k < reach && k > 0) {
        item.value = UpToZero(frame + pos, k);
        pos += k;
      }
    }
    items.push_back(std::move(item));
  }
  VST_LOG(1, "CTelegramMake::MessageRcvParser", "END nRet(%d)", layout);
  return layout;
}

void CTelegramMake::MessageMapRcvMake(int keyType, const TelegramItems& items,
                                      CStringMap& rcv) const {
  VST_LOG(1, "CTelegramMake::MessageMapRcvMake", "START");
  for (const auto& item : items) {
    if (item.field == field::kBcc) {
      VST_LOG(1, "CTelegramMake::MessageMapRcvMake", "=========> BCC");
      break;
    }
    if (IsControlField(item.field)) continue;
    CByteString value = item.value;
    // With "0003ABCDEFG", count is 3 and the value is cut to "0003ABC". A non-digit among the
    // first four bytes, or a value no longer than count + 4, leaves it whole.
    if (item.field == field::kSignImage && value.size() > 4) {
      // The image data carries its own length in its first four digits; whatever
      // follows that length is not part of the image.
      std::size_t count = 0;
      bool digits = true;
      for (std::size_t i = 0; i < 4; ++i) {
        if (value[i] < '0' || value[i] > '9')
          digits = false;
        else
          count = count * 10 + static_cast<std::size_t>(value[i] - '0');
      }
      if (digits && value.size() > count + 4) value.resize(count + 4);
    }
    rcv[KeyOf(keyType, item.field)] = std::move(value);
  }
  VST_LOG(1, "CTelegramMake::MessageMapRcvMake", "END");
}

}  // namespace vst
