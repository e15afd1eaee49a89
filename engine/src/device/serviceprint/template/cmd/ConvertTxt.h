// A template command: turns its attributes and the binding map into output text.
// Implementations are stateless shared instances; a failure is thrown as an exception
// whose text the render writes in the command's place.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "device/serviceprint/template/ChunkIterator.h"
#include "pelmo/Json.h"

namespace pelmo::serviceprint {

class ConvertTxt {
 public:
  using Attributes = std::map<std::string, std::string>;

  virtual ~ConvertTxt() = default;
  // The command's text, or none. `chunks` is the render's cursor, positioned after the
  // command's tag; only commands with a body (IF) move it.
  virtual std::optional<std::string> convert(const Json& map, const Attributes& attributes,
                                             ChunkIterator& chunks) const = 0;

 protected:
  static const std::string* attribute(const Attributes& attributes, const std::string& name) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? nullptr : &found->second;
  }
};

}  // namespace pelmo::serviceprint
