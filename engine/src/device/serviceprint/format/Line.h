// One markup line as an ordered list of nodes, and a page as a list of lines.
// Plain value types; no thread rules.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "device/serviceprint/format/Node.h"

namespace pelmo::serviceprint {

class Line {
 public:
  // Appends the node; adding no node does nothing.
  void add(std::optional<Node> node);
  // Inserts the node before position `index`; adding no node does nothing.
  void add(std::size_t index, std::optional<Node> node);

  // Gives a line the font and alignment it opens with: a line of nothing but FONT and
  // ALIGN nodes (or of nothing) gets a one-space text, and a leading run without a FONT
  // gets FONT C in front, without an ALIGN gets ALIGN L in front.
  void addDefaultAlignAndFont();

  const std::vector<Node>& nodes() const { return nodes_; }
  bool empty() const { return nodes_.empty(); }

 private:
  std::vector<Node> nodes_;
};

using Page = std::vector<Line>;

}  // namespace pelmo::serviceprint
