// One element of a markup line: a text, or a command with its optional argument.
// Plain value type. A text node never holds an empty text.
#pragma once

#include <optional>
#include <string>

namespace pelmo::serviceprint {

enum class NodeType { text, start, end, gsv, font, align, dotLine, image, qr };

struct Node {
  NodeType type;
  std::optional<std::string> data;  // the text of a text node, the argument of a command

  bool operator==(const Node&) const = default;
};

}  // namespace pelmo::serviceprint
