// The tables of a download: their wire rows converted into records on the worker pool, and
// stored by their hooks on the engine thread strictly in order, each completely before the
// next.
//
// Every table's conversion is cut into parts, which a few workers convert one after the
// other in the order they are stored, so converting a large table overlaps storing the
// tables before it while the writing engine thread keeps a processor to itself. A hook
// that takes its rows as `dao::RecordParts` is called at once and writes each part as soon
// as it is ready; when it needs a part that no worker has started yet, the engine thread
// converts that part itself instead of waiting for a free worker. A hook that takes a span
// gets the whole table once all its parts are ready, the loop free meanwhile.
//
// The first failure, of a conversion or of a hook, stops the storing: the tables before it
// stay stored, later hooks are not called, parts not yet started never start, and `run`
// rethrows it once no worker touches the rows or the records any more. An import dropped
// before its `run` has ended (its coroutine destroyed) waits in its destructor for the
// parts still being converted. Each table logs "<name> count: <rows>" before its hook.
// Engine thread only; one `run` per import.
#pragma once

#include <algorithm>
#include <asio.hpp>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Database/Dao/RecordParts.h"

namespace pelmo {

namespace tableimport {

// Which parts are waiting, being converted or done, and their conversions; shared with the
// workers' tasks.
class Board {
 public:
  std::size_t add(std::function<void()> work);
  // Claims the first part still waiting, for the calling thread: its number and its
  // conversion in `work`, none when no part is left or parts may no longer start.
  std::optional<std::size_t> claimNext(std::function<void()>& work);
  // Converts a claimed part and records how it ended.
  void convert(std::size_t part, const std::function<void()>& work);
  // The part converted (here, when nobody has started it); rethrows its failure.
  void await(std::size_t part);
  bool ended(std::size_t first, std::size_t count) const;
  // The conversions of a stored table's parts, so its records can go; a part not started
  // by then never starts.
  std::vector<std::function<void()>> release(std::size_t first, std::size_t count);
  // Parts not started from now on never start.
  void stop();
  // No part is being converted.
  bool idle() const;
  void waitIdle();

 private:
  enum class State : unsigned char { waiting, running, ended, dropped };
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<State> states_;
  std::vector<std::exception_ptr> errors_;
  std::vector<std::function<void()>> work_;
  std::size_t next_ = 0;  // no part before it is waiting
  std::size_t running_ = 0;
  bool stopped_ = false;
};

// The records of one table, built by its conversion parts: each part constructs and fills
// its own range on its worker, so the megabytes of a large table are first touched there,
// several parts at once, and not on the engine thread before any part can start.
template <class R>
class Records {
 public:
  explicit Records(std::size_t size)
      : records_(std::allocator<R>().allocate(size)), size_(size), built_(size, 0) {}
  ~Records() {
    for (std::size_t i = 0; i < size_; ++i)
      if (built_[i]) std::destroy_at(records_ + i);
    std::allocator<R>().deallocate(records_, size_);
  }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  // Constructs the records [begin, end) and returns the first; one part per range, and no
  // range is used before its part has returned.
  R* build(std::size_t begin, std::size_t end) {
    std::uninitialized_value_construct(records_ + begin, records_ + end);
    std::fill(built_.begin() + static_cast<std::ptrdiff_t>(begin),
              built_.begin() + static_cast<std::ptrdiff_t>(end), 1);
    return records_ + begin;
  }
  std::span<const R> range(std::size_t begin, std::size_t end) const {
    return {records_ + begin, end - begin};
  }
  std::size_t size() const { return size_; }

 private:
  R* records_;
  std::size_t size_;
  std::vector<unsigned char> built_;  // not vector<bool>: the parts write it at once
};

// A table's records as its parts become ready.
template <class R>
class ReadyParts final : public dao::RecordParts<R> {
 public:
  ReadyParts(Board& board, std::size_t firstPart, std::size_t parts, const Records<R>& records,
             std::size_t rowsPerPart)
      : board_(board), first_(firstPart), parts_(parts), records_(records), perPart_(rowsPerPart) {}
  std::size_t size() const override { return records_.size(); }
  void forEach(const std::function<void(std::span<const R>)>& use) const override {
    for (std::size_t j = 0; j < parts_; ++j) {
      board_.await(first_ + j);
      const std::size_t begin = j * perPart_;
      use(records_.range(begin, std::min(records_.size(), begin + perPart_)));
    }
  }

 private:
  Board& board_;
  std::size_t first_;
  std::size_t parts_;
  const Records<R>& records_;
  std::size_t perPart_;
};

}  // namespace tableimport

class TableImport {
 public:
  // `logTag` tags the count lines.
  // At most `lanes` parts are converted at once (none: one fewer than the processors this
  // process may use, so the writing engine thread keeps one to itself).
  TableImport(asio::thread_pool& workers, std::string logTag, std::size_t rowsPerPart = 2048,
              std::size_t lanes = 0);
  ~TableImport();
  TableImport(const TableImport&) = delete;
  TableImport& operator=(const TableImport&) = delete;

  // A table of `rows` rows: `convert(begin, end, out)` fills the records of rows
  // [begin, end) at out[0 .. end - begin) (constructed, default values) on a worker;
  // `hook` takes `const dao::RecordParts<R>&` (written as the parts come) or
  // `std::span<const R>` (the whole table).
  template <class R, class Convert, class Hook>
  void add(std::string_view name, std::size_t rows, Convert convert, Hook hook);

  // Stores the tables in the order added; with `skipEmpty`, a table without rows is
  // neither logged nor handed to its hook.
  asio::awaitable<void> run(bool skipEmpty);

 private:
  struct Table {
    std::string name;
    std::size_t rows = 0;
    std::size_t firstPart = 0;
    std::size_t parts = 0;
    bool streamed = false;
    std::function<void(tableimport::Board&, const Table&)> store;  // the hook
  };

  asio::thread_pool& workers_;
  std::string tag_;
  std::size_t perPart_;
  std::size_t lanes_;
  std::shared_ptr<tableimport::Board> board_ = std::make_shared<tableimport::Board>();
  std::vector<Table> tables_;
};

template <class R, class Convert, class Hook>
void TableImport::add(std::string_view name, std::size_t rows, Convert convert, Hook hook) {
  auto records = std::make_shared<tableimport::Records<R>>(rows);
  Table table{std::string(name), rows, 0, 0, false, {}};
  for (std::size_t begin = 0; begin < rows; begin += perPart_) {
    const std::size_t end = std::min(rows, begin + perPart_);
    const std::size_t part = board_->add(
        [records, convert, begin, end] { convert(begin, end, records->build(begin, end)); });
    if (begin == 0) table.firstPart = part;
    ++table.parts;
  }
  if constexpr (std::is_invocable_v<Hook&, const dao::RecordParts<R>&>) {
    table.streamed = true;
    table.store = [records, perPart = perPart_, hook](tableimport::Board& board,
                                                      const Table& self) mutable {
      const tableimport::ReadyParts<R> parts(board, self.firstPart, self.parts, *records, perPart);
      hook(static_cast<const dao::RecordParts<R>&>(parts));
    };
  } else {
    static_assert(std::is_invocable_v<Hook&, std::span<const R>>,
                  "a hook takes dao::RecordParts<R> or std::span<const R>");
    table.store = [records, hook](tableimport::Board&, const Table&) mutable {
      hook(records->range(0, records->size()));
    };
  }
  tables_.push_back(std::move(table));
}

}  // namespace pelmo
