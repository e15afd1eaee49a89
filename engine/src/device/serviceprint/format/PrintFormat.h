// The printer markup model: markup text to a page of nodes, and that page laid out into
// full-width printer lines.
//
// Markup is lines of text with tags "<@NAME argument>" (START, END, GSV, FONT, ALIGN,
// DOTLINE, IMAGE, QR; other names are dropped). Only what lies between START and END is
// laid out; every ALIGN starts a column, and the columns of one line share the width by
// their weights. Layout counts columns as the encoded byte count of each character times
// its font's width factor, so it needs the printer's encoder. Stateless apart from the
// width; one instance may serve many renders, on one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/serviceprint/format/Cp949.h"
#include "device/serviceprint/format/Line.h"
#include "device/serviceprint/format/NodeFont.h"

namespace pelmo::serviceprint {

enum class NodeAlign { left, center, right };

class PrintFormat {
 public:
  explicit PrintFormat(int columns) : columns_(columns) {}
  virtual ~PrintFormat() = default;

  int columns() const { return columns_; }

  // Splits the markup into lines and each line into nodes, each line completed with its
  // opening font and alignment. The won sign becomes the full-width won sign, no-break
  // spaces become spaces and carriage returns vanish.
  Page createPage(std::string_view markup) const;

  // Lays a page out: keeps what lies between START and END, puts GSV and DOTLINE on lines
  // of their own, and turns each line's columns into output lines of exactly `columns()`
  // positions (FONT C and spaces fill). The result holds only text, FONT, GSV, IMAGE and
  // QR nodes.
  Page formatPage(const Page& page, Cp949& encoder) const;

  // A command node from a tag's inner text, none when the name is not a command.
  static std::optional<Node> createCommandNode(std::string_view tag);
  static std::optional<Node> createTextNode(std::string text);
  static std::optional<Node> repeatedText(int count, std::string_view text = " ");
  static const NodeFont& getFont(const Node& font);
  static NodeAlign getAlignment(const Node& align);
  // The widths of columns with these ALIGN arguments; they add up to `columns()`.
  std::vector<int> getColumnWidths(const std::vector<std::optional<std::string>>& aligns) const;

 private:
  struct Column {
    Node align;
    std::vector<Node> nodes;  // FONT and text nodes in order, opening with a FONT
  };
  static Line parseLine(std::string_view line);
  static Page preparePage(const Page& page);
  void layoutLine(const std::vector<Column>& columns, Cp949& encoder, Page& out) const;
  static std::vector<Line> fillColumn(const Column& column, int width, Cp949& encoder);

  int columns_;
};

}  // namespace pelmo::serviceprint
