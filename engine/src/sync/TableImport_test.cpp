/*
 * Tests of TableImport that run the import on the fixture's own io_context with a pool of three
 * workers. Each table's converter writes a row's own index into its record, and each hook logs the
 * ranges it receives into `seen_`. The tests then check the order of that log, the error text that
 * `run` returns, and, through the `inside_` counter, that no conversion is still running once
 * `run` or an abandoned import has ended.
 */
#include "sync/TableImport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pelmo {
namespace {

struct Row {
  int value = -1;
};

class TableImportTest : public ::testing::Test {
 protected:
  // Row r of a table converts to value r; `badRow` fails the conversion of its part.
  auto converter(int badRow = -1) {
    // `inside_` counts the conversions in progress; a failing part decrements it before throwing,
    // so the count still returns to 0.
    return [this, badRow](std::size_t begin, std::size_t end, Row* out) {
      ++inside_;
      for (std::size_t r = begin; r < end; ++r) {
        if (static_cast<int>(r) == badRow) {
          --inside_;
          throw std::runtime_error("bad row " + std::to_string(r));
        }
        out[r - begin].value = static_cast<int>(r);
      }
      --inside_;
    };
  }
  // A hook writing part by part; it fails on the part holding row `failAt`. Logs
  // "<table>:<first>-<last>" per part and "<table>:end" when it returns.
  auto partedHook(std::string table, int failAt = -1) {
    return [this, table, failAt](const dao::RecordParts<Row>& parts) {
      // `size()` is the whole table's row count given to `add`, not the size of one part.
      EXPECT_EQ(parts.size(), 0u + sizes_[table]);
      parts.forEach([&](std::span<const Row> part) {
        seen_.push_back(table + ":" + range(part));
        for (const Row& row : part)
          if (row.value == failAt) throw std::runtime_error("hook failed");
      });
      seen_.push_back(table + ":end");
    };
  }
  auto wholeHook(std::string table) {
    return [this, table](std::span<const Row> rows) {
      // An empty table gives an empty span, logged as "empty" because `range` would read `front()`
      // of nothing.
      seen_.push_back(table + ":" + (rows.empty() ? std::string("empty") : range(rows)));
    };
  }
  template <class Hook>
  void add(TableImport& import, const std::string& table, std::size_t rows, Hook hook,
           int badRow = -1) {
    sizes_[table] = rows;
    import.add<Row>(table, rows, converter(badRow), std::move(hook));
  }
  static std::string range(std::span<const Row> rows) {
    // With values equal to row numbers, "4-7" means the part held rows 4 through 7.
    return std::to_string(rows.front().value) + "-" + std::to_string(rows.back().value);
  }
  // Runs the import on the test's loop: the failure's text, "" for none.
  std::string run(TableImport& import, bool skipEmpty = false) {
    // With `use_future`, a failure of `run` arrives through `done.get()`; `restart` lets the next
    // call reuse the loop.
    auto done = asio::co_spawn(loop_, import.run(skipEmpty), asio::use_future);
    loop_.run();
    loop_.restart();
    try {
      done.get();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  asio::io_context loop_;
  asio::thread_pool workers_{3};
  std::atomic<int> inside_{0};  // conversions running right now
  std::map<std::string, std::size_t> sizes_;
  std::vector<std::string> seen_;
};

TEST_F(TableImportTest, TablesAreStoredInOrderEachPartInItsPlace) {
  for (const bool skipEmpty : {false, true}) {
    SCOPED_TRACE(skipEmpty);
    seen_.clear();
    // At 4 rows per part, a's 10 rows come as 0-3, 4-7 and 8-9, while b's 5 rows come whole as
    // 0-4.
    TableImport import(workers_, "test", 4);
    add(import, "a", 10, partedHook("a"));
    add(import, "empty", 0, wholeHook("empty"));
    add(import, "b", 5, wholeHook("b"));
    add(import, "c", 4, partedHook("c"));
    // A parted empty table has no parts, so `forEach` calls nothing and only "d:end" appears; with
    // `skipEmpty`, neither "empty" nor "d" is logged.
    add(import, "d", 0, partedHook("d"));
    EXPECT_EQ(run(import, skipEmpty), "");
    if (skipEmpty)
      EXPECT_EQ(seen_, (std::vector<std::string>{"a:0-3", "a:4-7", "a:8-9", "a:end", "b:0-4",
                                                 "c:0-3", "c:end"}));
    else
      EXPECT_EQ(seen_, (std::vector<std::string>{"a:0-3", "a:4-7", "a:8-9", "a:end", "empty:empty",
                                                 "b:0-4", "c:0-3", "c:end", "d:end"}));
  }
}

TEST_F(TableImportTest, TheEngineThreadConvertsThePartsNoWorkerHasStarted) {
  asio::thread_pool stopped(1);
  // A stopped pool runs no posted lane, so every part is converted by `Board::await` on the loop
  // thread: 7 rows at 3 per part give 0-2, 3-5 and 6-6.
  stopped.stop();  // no worker ever runs a part
  TableImport import(stopped, "test", 3);
  add(import, "a", 7, partedHook("a"));
  add(import, "b", 2, partedHook("b"));
  EXPECT_EQ(run(import), "");
  EXPECT_EQ(seen_,
            (std::vector<std::string>{"a:0-2", "a:3-5", "a:6-6", "a:end", "b:0-1", "b:end"}));
}

TEST_F(TableImportTest, TheFirstFailureStopsTheImportOnceNoConversionRuns) {
  struct Case {
    const char* what;
    bool parted;
    int badRow, failAt;
    const char* error;
    std::vector<std::string> seen;
  };
  // In the first case failAt 5 falls in b's part 4-7, which is logged before the hook throws. In
  // the second, row 9 fails the part 8-11 after two parts were written. In the third, the whole
  // hook is never called.
  const std::vector<Case> cases = {
      {"a hook failing in the middle of its parts",
       true,
       -1,
       5,
       "hook failed",
       {"a:0-3", "b:0-3", "b:4-7"}},
      {"a bad part after the hook began writing",
       true,
       9,
       -1,
       "bad row 9",
       {"a:0-3", "b:0-3", "b:4-7"}},
      {"a bad part of a table stored whole", false, 9, -1, "bad row 9", {"a:0-3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen_.clear();
    TableImport import(workers_, "test", 4);
    add(import, "a", 4, wholeHook("a"));
    if (c.parted)
      add(import, "b", 12, partedHook("b", c.failAt), c.badRow);
    else
      add(import, "b", 12, wholeHook("b"), c.badRow);
    // 4000 rows make 1000 parts, so the lanes are still converting them when b fails.
    add(import, "later", 4000, wholeHook("later"));  // still converting when b fails
    EXPECT_EQ(run(import), c.error);
    EXPECT_EQ(seen_, c.seen) << "earlier tables stored, later hooks never called";
    EXPECT_EQ(inside_, 0) << "returned while a conversion was still running";
  }
}

// The import's coroutine is given up (cancelled) while conversions still run: the rows may
// go as soon as it has ended.
asio::awaitable<void> importRows(asio::thread_pool& workers, const std::vector<int>& rows,
                                 std::atomic<int>& inside, std::shared_future<void> gate) {
  // At 8 rows per part, 400 rows give 50 parts.
  TableImport import(workers, "test", 8);
  auto convert = [&rows, &inside, gate](std::size_t begin, std::size_t end, Row* out) {
    ++inside;
    // Every started conversion stays here until the promise is set, after the cancellation.
    gate.wait();
    for (std::size_t r = begin; r < end; ++r) out[r - begin].value = rows[r];
    --inside;
  };
  import.add<Row>("rows", rows.size(), convert, [](std::span<const Row>){});
  co_await import.run(false);
}

TEST_F(TableImportTest, AnAbandonedImportWaitsForItsConversions) {
  for (int round = 0; round < 10; ++round) {
    auto rows = std::make_unique<std::vector<int>>(400, 7);
    std::promise<void> open;
    asio::cancellation_signal cancel;
    int insideAtEnd = -1;
    bool ended = false;
    asio::co_spawn(loop_, importRows(workers_, *rows, inside_, open.get_future().share()),
                   asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr) {
                     ended = true;
                     insideAtEnd = inside_;
                   }));
    // `poll` runs only ready handlers, so `run` starts its lanes and suspends without the test
    // blocking on the gate.
    loop_.poll();  // waiting for the parts, those begun held at the gate
    ASSERT_FALSE(ended);
    cancel.emit(asio::cancellation_type::terminal);
    // The gate opens from another thread because the loop thread may block in the import's
    // destructor while it waits for the held conversions.
    std::thread opener([&] { open.set_value(); });
    loop_.run();
    loop_.restart();
    opener.join();
    EXPECT_TRUE(ended);
    // 0 shows that the coroutine ended only after every conversion had left the gate and finished.
    EXPECT_EQ(insideAtEnd, 0);
    rows.reset();  // a conversion still running would now read freed memory
  }
}

}  // namespace
}  // namespace pelmo
