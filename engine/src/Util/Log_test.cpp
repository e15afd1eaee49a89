/*
 * Tests the line format and the cutting of long texts, capturing each line through a replaced
 * sink.
 */
#include "Util/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmo {
namespace {

// Installs a capturing sink for its lifetime and restores the previous one when destroyed, so each
// case sees only its own lines.
class LogCapture {
 public:
  LogCapture() {
    old_ = Log::setSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { Log::setSink(std::move(old_)); }
  std::vector<std::string> lines;

 private:
  Log::Sink old_;
};

TEST(Log, LevelLetterTagAndMessageWithNothingBetween) {
  LogCapture cap;
  Log::d("Tag", "message");
  Log::i("Tag", " spaced");
  Log::w("T", "");
  Log::e("Err", "x");
  EXPECT_EQ(cap.lines,
            (std::vector<std::string>{"D:[Tag]message", "I:[Tag] spaced", "W:[T]", "E:[Err]x"}));
}

TEST(Log, LongTextsArePrintedInPiecesOf900) {
  struct Case {
    std::size_t length;
    std::vector<std::size_t> pieces;
  };
  // Boundaries around 900: an empty text still prints one empty line, exactly 900 is one piece,
  // and one byte past a multiple starts a new piece.
  for (const Case& c : {Case{0, {0}}, Case{900, {900}}, Case{901, {900, 1}}, Case{1800, {900, 900}},
                        Case{1801, {900, 900, 1}}}) {
    LogCapture cap;
    std::string text;
    // Cycling letters makes the joined pieces equal the text only if they keep their order and
    // drop no byte.
    for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    Log::logPrint(text);
    ASSERT_EQ(cap.lines.size(), c.pieces.size()) << c.length;
    std::string joined;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(cap.lines[i].size(), c.pieces[i]) << c.length;
      joined += cap.lines[i];
    }
    EXPECT_EQ(joined, text);
  }
}

TEST(Log, PiecesEndBetweenCharacters) {
  // 899 ASCII bytes, then three-byte Korean characters: the first piece would end inside one.
  const std::string text = std::string(899, 'a') + "비빔밥김치찌개";
  LogCapture cap;
  Log::logPrint(text);
  ASSERT_EQ(cap.lines.size(), 2u);
  EXPECT_EQ(cap.lines[0], std::string(899, 'a'));
  EXPECT_EQ(cap.lines[1], "비빔밥김치찌개");
}

}  // namespace
}  // namespace pelmo
