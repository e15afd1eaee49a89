/*
 * Checks EpsonPrintFormat byte for byte: each case builds its expected stream with Expect, and
 * both streams are compared as strings of numbers, so a failure names the case and shows where the
 * bytes part. The cases cover the markup commands, column weights and alignment, width by encoded
 * bytes and font, and that every laid-out row is exactly 42 columns wide.
 */
#include "device/serviceprint/format/EpsonPrintFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmo::serviceprint {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Small builders for expected printer bytes.
struct Expect {
  Bytes bytes;
  Expect& raw(std::initializer_list<int> values) {
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Expect& text(std::string_view s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // The same ESC ! n that print writes for a font node, with the mode byte from NodeFont: 0 for C,
  // 56 for A.
  Expect& font(int n) { return raw({27, 33, n}); }
  // Padding as layout writes it: plain spaces, one column each in font C.
  Expect& spaces(int n) { return text(std::string(static_cast<std::size_t>(n), ' ')); }
  Expect& lf() { return raw({10}); }
};

Expect job() {
  // The opening print writes first, so even markup with no printed line yields these five bytes.
  return Expect{}.raw({27, 64, 27, 116, 255});
}

// A printed part holding the given lines.
std::string printed(const std::string& body) {
  return "<@START>\n" + body + "\n<@END>";
}

// Numbers separated by spaces keep a mismatch readable in the failure message.
std::string show(const Bytes& bytes) {
  std::string out;
  for (auto b : bytes) out += std::to_string(b) + " ";
  return out;
}

TEST(EpsonPrintFormat, PrintsTheBytesOfEachMarkupCommand) {
  // Traces: "Total" takes 5 columns, so 37 spaces fill the 42; an empty line gets the one-space
  // text from addDefaultAlignAndFont plus 41 spaces; FONT A, B and D double the width, so "x"
  // leaves 40; the font(0) before each padding is the switch to C that keeps one space one column;
  // IMAGE and QR drop their whole line and leave only its line feed.
  struct Case {
    const char* name;
    std::string markup;
    Bytes expected;
  } cases[] = {
      {"drawer alone", "<@OPENDRAWER>", {27, 112, 48, 50, 50}},
      {"drawer among text is dropped", printed("<@OPENDRAWER>x"),
       job().font(0).text("x").font(0).spaces(41).lf().bytes},
      {"nothing outside START and END", "Total\n<@FONT A>big", job().bytes},
      {"plain line padded to 42", printed("Total"),
       job().font(0).text("Total").font(0).spaces(37).lf().bytes},
      {"empty line is 42 spaces", printed(""),
       job().font(0).text(" ").font(0).spaces(41).lf().bytes},
      {"font A", printed("<@FONT A>x"), job().font(56).text("x").font(0).spaces(40).lf().bytes},
      {"font b lower case", printed("<@FONT b>x"),
       job().font(40).text("x").font(0).spaces(40).lf().bytes},
      {"font D", printed("<@FONT D>x"), job().font(48).text("x").font(0).spaces(40).lf().bytes},
      {"font E", printed("<@FONT E>x"), job().font(8).text("x").font(0).spaces(41).lf().bytes},
      {"unknown font letter is C", printed("<@FONT Z>x"),
       job().font(0).text("x").font(0).spaces(41).lf().bytes},
      {"font without a letter is C", printed("<@FONT>x"),
       job().font(0).text("x").font(0).spaces(41).lf().bytes},
      {"font change inside a column", printed("a<@FONT A>b"),
       job().font(0).text("a").font(56).text("b").font(0).spaces(39).lf().bytes},
      {"GSV feeds and cuts", printed("<@GSV>"), job().raw({27, 100, 4, 29, 86, 0}).lf().bytes},
      {"GSV splits its line", printed("a<@GSV>b"),
       job()
           .font(0)
           .text("a")
           .font(0)
           .spaces(41)
           .lf()
           .raw({27, 100, 4, 29, 86, 0})
           .lf()
           .font(0)
           .text("b")
           .font(0)
           .spaces(41)
           .lf()
           .bytes},
      {"DOTLINE", printed("<@DOTLINE>"), job().font(0).text(std::string(42, '-')).lf().bytes},
      {"IMAGE replaces its whole line", printed("a<@IMAGE logo.bmp>b"), job().lf().bytes},
      {"QR replaces its whole line", printed("<@ALIGN C><@QR https://x>"), job().lf().bytes},
      {"START mid-line prints the rest", "x<@START>y\n<@END>",
       job().font(0).text("y").font(0).spaces(41).lf().bytes},
      {"END stops mid-line", "<@START>a<@END>b",
       job().font(0).text("a").font(0).spaces(41).lf().bytes},
      {"unknown tag vanishes", printed("a<@BOLD>b"),
       job().font(0).text("ab").font(0).spaces(40).lf().bytes},
      {"< without @ is text", printed("a<b <@x"),
       job().font(0).text("a<b <@x").font(0).spaces(35).lf().bytes},
      {"line ending in <", printed("x<\ny"),
       job()
           .font(0)
           .text("x<")
           .font(0)
           .spaces(40)
           .lf()
           .font(0)
           .text("y")
           .font(0)
           .spaces(41)
           .lf()
           .bytes},
      {"carriage returns vanish", "<@START>\r\nab\r\n<@END>",
       job().font(0).text("ab").font(0).spaces(40).lf().bytes},
  };
  // print is const and makes its own encoder, so one format serves every case.
  EpsonPrintFormat format;
  for (const Case& c : cases) {
    EXPECT_EQ(show(format.print(c.markup)), show(c.expected)) << c.name;
  }
}

TEST(EpsonPrintFormat, LaysColumnsOutByWeightAndAlignment) {
  // Traces: equal weights give 21 and 21, so "ab" is followed by 19 spaces and "cd" preceded by
  // 19; weights 1 and 2 give 14 and 28; centre splits 39 spare columns into 19 before and 20
  // after; 30 x in a 21-wide column wrap as 21 and 9, the lower row padding 12 and filling the
  // right column with 21 blanks; 22 y in font A cost 44, so 21 fit on the first row.
  struct Case {
    const char* name;
    std::string line;
    Bytes expected;
  } cases[] = {
      {"left and right, equal weights", "<@ALIGN L>ab<@ALIGN R>cd",
       job()
           .font(0)
           .text("ab")
           .font(0)
           .spaces(19)
           .font(0)
           .spaces(19)
           .font(0)
           .text("cd")
           .lf()
           .bytes},
      {"weights 1 and 2", "<@ALIGN L 1>a<@ALIGN R 2>b",
       job().font(0).text("a").font(0).spaces(13).font(0).spaces(27).font(0).text("b").lf().bytes},
      {"centre splits the rest, odd half after", "<@ALIGN C>abc",
       job().font(0).spaces(19).font(0).text("abc").font(0).spaces(20).lf().bytes},
      {"align word in any case", "<@ALIGN r>x",
       job().font(0).spaces(41).font(0).text("x").lf().bytes},
      {"weights of 0, below 0 and words count as 1", "<@ALIGN L 0>a<@ALIGN L -3>b<@ALIGN L x>c",
       job()
           .font(0)
           .text("a")
           .font(0)
           .spaces(13)
           .font(0)
           .text("b")
           .font(0)
           .spaces(13)
           .font(0)
           .text("c")
           .font(0)
           .spaces(13)
           .lf()
           .bytes},
      {"a long column wraps by character", "<@ALIGN L>" + std::string(30, 'x') + "<@ALIGN R>ab",
       job()
           .font(0)
           .text(std::string(21, 'x'))
           .font(0)
           .spaces(19)
           .font(0)
           .text("ab")
           .lf()
           .font(0)
           .text(std::string(9, 'x'))
           .font(0)
           .spaces(12)
           .font(0)
           .spaces(21)
           .lf()
           .bytes},
      {"a wrapped line reopens with the column font", "<@FONT A>" + std::string(22, 'y'),
       job()
           .font(56)
           .text(std::string(21, 'y'))
           .lf()
           .font(56)
           .text("y")
           .font(0)
           .spaces(40)
           .lf()
           .bytes},
  };
  EpsonPrintFormat format;
  for (const Case& c : cases) {
    EXPECT_EQ(show(format.print(printed(c.line))), show(c.expected)) << c.name;
  }
}

TEST(EpsonPrintFormat, CountsColumnsByEncodedBytesTimesFontWidth) {
  // Here a Hangul character encodes to two bytes: two columns in font C leave 40, four in font A
  // leave 38. The won sign becomes its full-width form, two bytes, leaving 39 after "1". 41 x plus
  // a two-column character make 43, so the character moves whole to the next row and one space
  // closes the first. A lone 0xFF is not UTF-8, so nextChar cuts it as one byte and it prints '?'.
  struct Case {
    const char* name;
    std::string line;
    Bytes expected;
  } cases[] = {
      {"Hangul takes two columns in font C", "가",
       job().font(0).raw({176, 161}).font(0).spaces(40).lf().bytes},
      {"and four in font A", "<@FONT A>가",
       job().font(56).raw({176, 161}).font(0).spaces(38).lf().bytes},
      {"the won sign prints full width",
       "\xE2\x82\xA9"
       "1",
       job().font(0).raw({163, 220}).text("1").font(0).spaces(39).lf().bytes},
      {"a syllable outside EUC-KR prints its CP949 bytes", "똠",
       job().font(0).raw({140, 99}).font(0).spaces(40).lf().bytes},
      {"a character CP949 lacks prints ? in one column",
       "a\xF0\x9F\x98\x80"
       "b",
       job().font(0).text("a?b").font(0).spaces(39).lf().bytes},
      {"a byte that is not UTF-8 prints ?", "a\xFF",
       job().font(0).text("a?").font(0).spaces(40).lf().bytes},
      {"no-break space is a space",
       "a\xC2\xA0"
       "b",
       job().font(0).text("a b").font(0).spaces(39).lf().bytes},
      {"Hangul wraps whole, never split", std::string(41, 'x') + "가",
       job()
           .font(0)
           .text(std::string(41, 'x'))
           .font(0)
           .spaces(1)
           .lf()
           .font(0)
           .raw({176, 161})
           .font(0)
           .spaces(40)
           .lf()
           .bytes},
  };
  EpsonPrintFormat format;
  for (const Case& c : cases) {
    EXPECT_EQ(show(format.print(printed(c.line))), show(c.expected)) << c.name;
  }
}

// Every laid-out line is exactly the page wide, however odd the weights.
TEST(EpsonPrintFormat, UnevenWeightsStillFillExactlyOneWidth) {
  const std::string lines[] = {
      "<@ALIGN L 1000000000000000>a<@ALIGN R 1>b",
      "<@ALIGN L 999999999>a<@ALIGN C 1>b<@ALIGN R 1>c",
      "<@ALIGN L 1>ab<@ALIGN R 9999999>b",
  };
  EpsonPrintFormat format;
  Cp949 encoder;
  for (const auto& line : lines) {
    const Page page = format.formatPage(format.createPage(printed(line)), encoder);
    ASSERT_FALSE(page.empty()) << line;
    for (const Line& out : page) {
      int width = 0;
      // A font node comes before the text it governs, so the factor in force at a text node is the
      // one that text prints in.
      int factor = 1;
      for (const Node& node : out.nodes()) {
        if (node.type == NodeType::font) factor = PrintFormat::getFont(node).widthFactor;
        if (node.type != NodeType::text) continue;
        for (std::size_t at = 0; at < node.data->size();) {
          // These lines hold only ASCII, so every character encodes and the dereference holds.
          width += static_cast<int>(encoder.encodeChar(Cp949::nextChar(*node.data, at))->size()) *
                   factor;
        }
      }
      // Padding is text too, so text widths must sum to the page width.
      EXPECT_EQ(width, EpsonPrintFormat::kColumns) << line;
    }
  }
  // 1 and 10^12 (cut to 10^9) leave the first column 0 of 42, so it borrows one from the last.
  EXPECT_EQ(format.getColumnWidths({"L 1", "R 1000000000000"}), (std::vector<int>{1, 41}));
}

}  // namespace
}  // namespace pelmo::serviceprint
