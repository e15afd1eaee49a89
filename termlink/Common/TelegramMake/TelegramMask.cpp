#include "TelegramMask.h"

#include <vector>

#include "TelegramFrame.h"
#include "TelegramTables.h"

namespace vst {
namespace {

constexpr std::size_t kHeader = 10;  // STX, length, service code, FS

void MaskBytes(CByteString& text, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) text[i] = '*';
}

// The data fields of a layout in the order their values appear after the header.
std::vector<int> DataFields(int layout) {
  std::vector<int> rows;
  bool afterCode = false;
  for (int i = 0; i < 100 && kLayoutTable[layout].fields[i] >= 0; ++i) {
    const int row = kLayoutTable[layout].fields[i];
    if (row == field::kServiceType)
      afterCode = true;
    else if (row == field::kEtx)
      break;
    else if (afterCode && row != field::kFs)
      rows.push_back(row);
  }
  return rows;
}

// Masks the frame that starts at `start` (an STX) and returns where it ends.
std::size_t MaskFrame(CByteString& text, std::size_t start) {
  // Only a well-formed header is shown as it is; anything else may be field bytes.
  bool headerOk = text.size() - start >= kHeader && text[start + kHeader - 1] == kFs;
  for (std::size_t i = 1; headerOk && i <= 8; ++i)
    headerOk = text[start + i] >= '0' && text[start + i] <= '9';
  const int layout = headerOk ? FindLayout(std::string_view(text).substr(start + 5, 4)) : -1;
  struct Segment {
    std::size_t from, to;
  };
  std::vector<Segment> segments;
  std::size_t pos = start + (headerOk ? kHeader : 1);
  std::size_t segStart = pos;
  bool closed = false;
  for (; pos < text.size(); ++pos) {
    if (text[pos] == kFs || text[pos] == kEtx) {
      segments.push_back({segStart, pos});
      segStart = pos + 1;
      if (text[pos] == kEtx) {
        closed = true;
        break;
      }
    }
  }
  if (!closed) segments.push_back({segStart, text.size()});
  const std::vector<int> rows = layout >= 0 ? DataFields(layout) : std::vector<int>{};
  const bool aligned = headerOk && closed && layout >= 0 && rows.size() == segments.size();
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (!aligned || IsSecretField(rows[k])) MaskBytes(text, segments[k].from, segments[k].to);
  }
  return closed ? pos + 2 : text.size();  // past ETX and the check byte
}

}  // namespace

bool IsSecretField(int row) {
  return row == field::kPassword || row == field::kWorkingKey || row == field::kCardNo ||
         row == field::kBonusCardNo || row == field::kExpiry;
}

CByteString MaskFieldForLog(std::string_view key, std::string_view value) {
  for (int row = 0; row < field::kCount; ++row) {
    if (IsSecretField(row) && (key == kFieldTable[row].code || key == kFieldTable[row].name))
      return CByteString(value.size(), '*');
  }
  return CByteString(value);
}

CByteString MaskTelegramForLog(std::string_view bytes) {
  CByteString text(bytes);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t stx = text.find(kStx, pos);
    if (stx == CByteString::npos) break;
    pos = MaskFrame(text, stx);
  }
  return text;
}

}  // namespace vst
