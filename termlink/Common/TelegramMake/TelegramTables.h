// The constant tables of the terminal telegrams: fields, layouts and set indexes.
//
// A field is named by its row number in `kFieldTable` (row = code - 1); layouts list
// row numbers in telegram order, framing included, and end with -1; the field table
// and the layout table end with a row whose code is "END". Field names are CP949
// bytes exactly as the terminal program's callers spell them. Nothing changes the
// tables at run time; they are safe to read from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace vst {

struct TelegramFieldDef {
  char code[5];    // "0001".."0138"
  char name[32];   // CP949, zero-terminated
  char length[6];  // "n" fixed length n, "Vn" variable up to n
  char type[7];    // "HEXA", "NUMBER" or "STRING"
};

struct TelegramLayout {
  char code[8];              // service code, 4 digits
  std::int32_t fields[100];  // field rows in order, ended by -1
};

struct SetIndexEntry {
  std::int32_t index;  // -1 ends the table
  std::int32_t field;  // field row
};

extern const TelegramFieldDef kFieldTable[];
extern const TelegramLayout kLayoutTable[];
extern const SetIndexEntry kSetIndexTable[];

// Rows of the fields that the telegram code treats specially.
namespace field {
inline constexpr int kBcc = 0;            // 0001 check byte
inline constexpr int kEtx = 2;            // 0003
inline constexpr int kFiller1 = 3;        // 0004
inline constexpr int kFiller2 = 4;        // 0005
inline constexpr int kFs = 5;             // 0006
inline constexpr int kMasterKeyIdx = 6;   // 0007
inline constexpr int kStx = 7;            // 0008
inline constexpr int kWorkingKey = 11;    // 0012
inline constexpr int kBonusCardNo = 49;   // 0050
inline constexpr int kPassword = 52;      // 0053
inline constexpr int kSignImage = 54;     // 0055
inline constexpr int kServiceType = 61;   // 0062
inline constexpr int kResponseCode = 72;  // 0073
inline constexpr int kExpiry = 71;        // 0072
inline constexpr int kLength = 78;        // 0079
inline constexpr int kCardNo = 90;        // 0091
inline constexpr int kStatusCode = 101;   // 0102
inline constexpr int kCount = 138;
}  // namespace field

// Fixed length n (> 0) or the variable maximum n; `variable` says which.
struct FieldLength {
  int size = 0;
  bool variable = false;
};
FieldLength FieldLengthOf(int row);

// The layout row whose code equals `serviceCode` exactly, or -1.
int FindLayout(std::string_view serviceCode);

// Number of layouts before the "END" row.
int LayoutCount();

}  // namespace vst
