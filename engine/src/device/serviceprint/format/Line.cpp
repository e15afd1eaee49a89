/*
 * Builds and completes lines of nodes; createPage calls addDefaultAlignAndFont on every parsed
 * line, so layout meets an ALIGN and a FONT first.
 */
#include "device/serviceprint/format/Line.h"

#include <iterator>

namespace pelmo::serviceprint {

void Line::add(std::optional<Node> node) {
  if (node) nodes_.push_back(std::move(*node));
}

void Line::add(std::size_t index, std::optional<Node> node) {
  if (!node) return;
  // An index past the end appends.
  if (index > nodes_.size()) index = nodes_.size();
  nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(index), std::move(*node));
}

void Line::addDefaultAlignAndFont() {
  bool hasFont = false, hasAlign = false;
  std::size_t run = 0;
  for (; run < nodes_.size(); ++run) {
    if (nodes_[run].type == NodeType::font) {
      hasFont = true;
    } else if (nodes_[run].type == NodeType::align) {
      hasAlign = true;
    } else {
      break;
    }
  }
  // The space keeps an otherwise empty line, so it prints a blank row.
  if (run == nodes_.size()) add(Node{NodeType::text, " "});
  if (!hasFont) add(0, Node{NodeType::font, "C"});
  // Inserted in front of the font, so the line opens ALIGN, then FONT.
  if (!hasAlign) add(0, Node{NodeType::align, "L"});
}

}  // namespace pelmo::serviceprint
