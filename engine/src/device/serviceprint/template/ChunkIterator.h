// A cursor over a template's chunk list, shared by a render and the IF commands inside it
// so that an IF can consume its own body. Belongs to one render; does not own the list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pelmo::serviceprint {

class ChunkIterator {
 public:
  explicit ChunkIterator(const std::vector<std::string>& chunks) : chunks_(chunks) {}

  bool hasNext() const { return at_ < chunks_.size(); }
  // The next chunk; call only while hasNext().
  const std::string& next() { return chunks_[at_++]; }

 private:
  const std::vector<std::string>& chunks_;
  std::size_t at_ = 0;
};

}  // namespace pelmo::serviceprint
