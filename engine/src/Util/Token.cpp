/*
 * Prints a token for test messages, each line feed escaped as backslash-n.
 */
#include "Util/Token.h"

namespace pelmo {

std::string Token::toString() const {
  std::string shown;
  for (char c : value) {
    if (c == '\n') {
      shown += "\\n";
    } else {
      shown += c;
    }
  }
  return "Token(\"" + shown + "\")";
}

}  // namespace pelmo
