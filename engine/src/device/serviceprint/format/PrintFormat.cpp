/*
 * Turns receipt markup into a Page whose printed rows are each exactly columns_ wide. createPage
 * normalises the text, splits it at line feeds and parses each line into nodes with a default
 * ALIGN and FONT; formatPage keeps only what lies between START and END, gives GSV and DOTLINE
 * rows of their own, groups text into columns at each ALIGN and lays them out. Widths come from
 * the ALIGN weights, and fillColumn measures each character as its encoded bytes times the font's
 * width factor using the caller's encoder.
 */
#include "device/serviceprint/format/PrintFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <numeric>
#include <utility>

namespace pelmo::serviceprint {
namespace {

constexpr std::string_view kWon = "\xE2\x82\xA9";           // U+20A9
constexpr std::string_view kFullWidthWon = "\xEF\xBF\xA6";  // U+FFE6
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";      // U+00A0
// Weights past this are cut to it, so weight × width sums never overflow.
constexpr std::int64_t kMaxWeight = 1'000'000'000;

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The whitespace-separated words of a text.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    std::size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

Node fontC() {
  return Node{NodeType::font, "C"};
}

}  // namespace

std::optional<Node> PrintFormat::createCommandNode(std::string_view tag) {
  const std::size_t space = tag.find(' ');
  const std::string name = upper(tag.substr(0, space));
  std::optional<std::string> argument;
  if (space != std::string_view::npos) {
    // Only the name is upper-cased; the argument keeps its case, loses outer whitespace, and
    // counts as none when only spaces remain.
    std::string_view rest = trim(tag.substr(space + 1));
    if (!rest.empty()) argument = std::string(rest);
  }
  static const std::pair<std::string_view, NodeType> kCommands[] = {
      {"START", NodeType::start}, {"END", NodeType::end},     {"GSV", NodeType::gsv},
      {"FONT", NodeType::font},   {"ALIGN", NodeType::align}, {"DOTLINE", NodeType::dotLine},
      {"IMAGE", NodeType::image}, {"QR", NodeType::qr},
  };
  for (const auto& [commandName, type] : kCommands) {
    // An unknown name such as BOLD or OPENDRAWER gives no node, so parseLine drops the whole tag.
    if (name == commandName) return Node{type, std::move(argument)};
  }
  return std::nullopt;
}

std::optional<Node> PrintFormat::createTextNode(std::string text) {
  if (text.empty()) return std::nullopt;
  return Node{NodeType::text, std::move(text)};
}

std::optional<Node> PrintFormat::repeatedText(int count, std::string_view text) {
  // No padding for a zero or negative count; Line::add ignores the empty result, so callers need
  // no check.
  if (count <= 0) return std::nullopt;
  std::string out;
  out.reserve(static_cast<std::size_t>(count) * text.size());
  for (int i = 0; i < count; ++i) out += text;
  return createTextNode(std::move(out));
}

const NodeFont& PrintFormat::getFont(const Node& font) {
  if (!font.data) return NodeFont::c;
  return NodeFont::of(std::string_view(*font.data));
}

NodeAlign PrintFormat::getAlignment(const Node& align) {
  const std::string argument = align.data.value_or("");
  // Only the first word picks the side, in any case; a missing or unknown word means left.
  const auto parts = words(argument);
  const std::string word = parts.empty() ? "" : upper(parts.front());
  if (word == "R") return NodeAlign::right;
  if (word == "C") return NodeAlign::center;
  return NodeAlign::left;
}

std::vector<int> PrintFormat::getColumnWidths(
    const std::vector<std::optional<std::string>>& aligns) const {
  std::vector<std::int64_t> weights;
  for (const auto& argument : aligns) {
    const std::string text = argument.value_or("");
    const auto parts = words(text);
    std::int64_t weight = 1;
    // The weight is the second word: "R 2" weighs 2, "L" and "C x" weigh 1.
    if (parts.size() >= 2) {
      const std::string_view word = parts[1];
      std::int64_t read = 0;
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), read);
      // A weight that is not a whole number, or not above 0, counts as 1.
      if (error == std::errc() && end == word.data() + word.size() && read > 0) {
        weight = std::min(read, kMaxWeight);
      }
    }
    weights.push_back(weight);
  }
  std::vector<int> widths;
  if (weights.empty()) return widths;
  const std::int64_t sum = std::accumulate(weights.begin(), weights.end(), std::int64_t{0});
  // Integer division rounds each share down: weights 1 and 2 on 42 columns give 14 and 28.
  for (std::int64_t weight : weights) widths.push_back(static_cast<int>(weight * columns_ / sum));
  if (widths.size() > 1) {
    const int others = std::accumulate(widths.begin(), widths.end() - 1, 0);
    // The last column takes what rounding left, so the widths sum to columns_: three weights of 1
    // give 14, 14 and 42 − 28 = 14.
    widths.back() = columns_ - others;
  }
  // A column squeezed to nothing would hide its text: lend it a position from the widest.
  if (widths.size() <= static_cast<std::size_t>(columns_)) {
    for (int& width : widths) {
      if (width > 0) continue;
      auto widest = std::max_element(widths.begin(), widths.end());
      --*widest;
      width = 1;
    }
  }
  return widths;
}

Line PrintFormat::parseLine(std::string_view line) {
  // "<" not followed by '@' stays literal: "a<b" is one text.
  enum class State { text, afterLess, inTag } state = State::text;
  Line out;
  std::string text, tag;
  for (char c : line) {
    switch (state) {
      case State::text:
        if (c == '<') {
          state = State::afterLess;
        } else {
          text += c;
        }
        break;
      case State::afterLess:
        if (c == '@') {
          // Text before the tag becomes its own node, none when empty.
          out.add(createTextNode(std::exchange(text, {})));
          tag.clear();
          state = State::inTag;
        } else {
          text += '<';
          text += c;
          state = State::text;
        }
        break;
      case State::inTag:
        if (c == '>') {
          out.add(createCommandNode(tag));
          state = State::text;
        } else {
          tag += c;
        }
        break;
    }
  }
  // A line cut off inside a tag keeps what it read as text: "x<" prints "x<", "<@x" prints "<@x".
  if (state == State::afterLess) text += '<';
  if (state == State::inTag) text += "<@" + tag;
  out.add(createTextNode(std::move(text)));
  return out;
}

Page PrintFormat::createPage(std::string_view markup) const {
  // Carriage returns go before the split, so CRLF input splits like LF.
  std::string text = replaceAll(std::string(markup), kWon, kFullWidthWon);
  std::erase(text, '\r');
  text = replaceAll(std::move(text), kNoBreakSpace, " ");
  Page page;
  std::size_t at = 0;
  while (true) {
    // A last line without '\n' is still parsed; markup ending in '\n' gives a final empty line.
    const std::size_t end = text.find('\n', at);
    Line line = parseLine(
        std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at));
    line.addDefaultAlignAndFont();
    page.push_back(std::move(line));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return page;
}

// START and END toggle printing across lines, so a part may span many lines: "x<@START>y" keeps
// only "y". The START line's default ALIGN and FONT precede START and are dropped, so that line
// yields no row.
Page PrintFormat::preparePage(const Page& page) {
  Page out;
  bool printing = false;
  for (const Line& source : page) {
    Line current;
    for (const Node& node : source.nodes()) {
      if (node.type == NodeType::start) {
        printing = true;
        continue;
      }
      if (node.type == NodeType::end) {
        printing = false;
        continue;
      }
      if (!printing) continue;
      // GSV and DOTLINE close the nodes before them into one line and stand alone; "a<@GSV>b"
      // becomes "a", GSV, "b".
      if (node.type == NodeType::gsv || node.type == NodeType::dotLine) {
        if (!current.empty()) out.push_back(std::exchange(current, {}));
        Line own;
        own.add(node);
        out.push_back(std::move(own));
        continue;
      }
      current.add(node);
    }
    if (!current.empty()) out.push_back(std::move(current));
  }
  return out;
}

Page PrintFormat::formatPage(const Page& page, Cp949& encoder) const {
  Page out;
  // These persist across lines, so text split off after GSV or DOTLINE, which has no ALIGN or FONT
  // of its own, lays out with those in force.
  Node align{NodeType::align, "L"};
  Node font = fontC();
  for (const Line& line : preparePage(page)) {
    std::vector<Column> columns;
    bool newColumnDue = true;
    bool ended = false;
    for (const Node& node : line.nodes()) {
      switch (node.type) {
        case NodeType::align:
          align = node;
          // The column opens at the next text, so an ALIGN with no text after it makes none.
          newColumnDue = true;
          break;
        case NodeType::font:
          font = node;
          // Inside an open column a FONT changes font mid-column; before a column's first text it
          // becomes that column's opening font.
          if (!newColumnDue && !columns.empty()) columns.back().nodes.push_back(node);
          break;
        case NodeType::text:
          if (newColumnDue) {
            columns.push_back(Column{align, {font}});
            newColumnDue = false;
          }
          columns.back().nodes.push_back(node);
          break;
        case NodeType::gsv:
        case NodeType::image:
        // The command gets a row of its own without its argument, and whatever the line collected
        // before or after is not laid out: "a<@IMAGE x>b" yields only the IMAGE row.
        case NodeType::qr: {
          Line own;
          own.add(Node{node.type, std::nullopt});
          out.push_back(std::move(own));
          ended = true;
          break;
        }
        case NodeType::dotLine: {
          Line own;
          own.add(fontC());
          own.add(repeatedText(columns_, "-"));
          out.push_back(std::move(own));
          ended = true;
          break;
        }
        case NodeType::start:
        case NodeType::end:
          break;
      }
      if (ended) break;
    }
    if (!ended && !columns.empty()) layoutLine(columns, encoder, out);
  }
  return out;
}

std::vector<Line> PrintFormat::fillColumn(const Column& column, int width, Cp949& encoder) {
  std::vector<Line> subLines;
  Line current;
  std::string text;
  int used = 0;
  // Font C until the column's first node, the opening font formatPage gives every column.
  int factor = NodeFont::c.widthFactor;
  Node currentFont = fontC();
  bool hasCharacters = false;
  for (const Node& node : column.nodes) {
    if (node.type == NodeType::font) {
      // Text so far is flushed before the font node so it keeps the font it was measured in.
      current.add(createTextNode(std::exchange(text, {})));
      current.add(node);
      currentFont = node;
      factor = getFont(node).widthFactor;
      continue;
    }
    const std::string_view data = *node.data;
    for (std::size_t at = 0; at < data.size();) {
      const std::string_view character = Cp949::nextChar(data, at);
      const auto bytes = encoder.encodeChar(character);
      // An unencodable character prints one '?', so it costs one byte times the factor.
      const int cost = static_cast<int>(bytes ? bytes->size() : 1) * factor;
      // Break by character; a character wider than the whole column stands alone.
      if (used + cost > width && hasCharacters) {
        current.add(createTextNode(std::exchange(text, {})));
        // A row already full gets no padding; otherwise spaces in font C fill it.
        if (width - used > 0) {
          current.add(fontC());
          current.add(repeatedText(width - used));
        }
        subLines.push_back(std::exchange(current, {}));
        // Carried text keeps its font though the row before may end in font C.
        current.add(currentFont);
        used = 0;
      }
      text += character;
      used += cost;
      hasCharacters = true;
    }
  }
  current.add(createTextNode(std::move(text)));
  const int rest = std::max(width - used, 0);
  // Only the last sub-line is aligned; earlier ones were filled by the wrap padding.
  switch (getAlignment(column.align)) {
    case NodeAlign::left:
      current.add(fontC());
      current.add(repeatedText(rest));
      break;
    case NodeAlign::center:
      // Inserting at 0 puts font-C padding ahead of the column's opening font node, so the text
      // still prints in its own font; 39 spare columns give 19 before and 20 after.
      current.add(0, repeatedText(rest / 2));
      current.add(0, fontC());
      current.add(fontC());
      current.add(repeatedText(rest - rest / 2));
      break;
    case NodeAlign::right:
      current.add(0, repeatedText(rest));
      current.add(0, fontC());
      break;
  }
  subLines.push_back(std::move(current));
  return subLines;
}

void PrintFormat::layoutLine(const std::vector<Column>& columns, Cp949& encoder, Page& out) const {
  std::vector<std::optional<std::string>> aligns;
  for (const Column& column : columns) aligns.push_back(column.align.data);
  const std::vector<int> widths = getColumnWidths(aligns);
  std::vector<std::vector<Line>> filled;
  std::size_t rows = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    filled.push_back(fillColumn(columns[i], widths[i], encoder));
    // rows is the tallest column's sub-line count.
    rows = std::max(rows, filled.back().size());
  }
  for (std::size_t row = 0; row < rows; ++row) {
    Line joined;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (row < filled[i].size()) {
        for (const Node& node : filled[i][row].nodes()) joined.add(node);
      } else {
        // A column with fewer sub-lines fills the lower rows with blanks of its width, so every
        // joined row stays full width.
        joined.add(fontC());
        joined.add(repeatedText(widths[i]));
      }
    }
    out.push_back(std::move(joined));
  }
}

}  // namespace pelmo::serviceprint
