// The records of one table handed over in consecutive parts, the later ones perhaps still
// being built while the first are written: a large download then starts writing as soon
// as its first rows are converted, instead of after the last.
//
// `forEach` gives every part in order, each once it is ready, and rethrows the failure of
// a part that could not be built; the writes made so far are then undone by the caller's
// transaction. `size` is the number of records of all parts together.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace pelmo::dao {

template <class R>
class RecordParts {
 public:
  virtual std::size_t size() const = 0;
  virtual void forEach(const std::function<void(std::span<const R>)>& use) const = 0;

 protected:
  RecordParts() = default;
  ~RecordParts() = default;
  RecordParts(const RecordParts&) = default;
  RecordParts& operator=(const RecordParts&) = default;
};

// Records all at hand, as one part.
template <class R>
class WholeRecords final : public RecordParts<R> {
 public:
  explicit WholeRecords(std::span<const R> records) : records_(records) {}
  std::size_t size() const override { return records_.size(); }
  void forEach(const std::function<void(std::span<const R>)>& use) const override {
    if (!records_.empty()) use(records_);
  }

 private:
  std::span<const R> records_;
};

}  // namespace pelmo::dao
