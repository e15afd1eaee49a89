#include "sync/TableImport.h"

#include <fmt/format.h>
#include "Util/Processors.h"
#include "Util/TLog.h"

namespace pelmo {
namespace tableimport {

std::size_t Board::add(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  states_.push_back(State::waiting);
  errors_.emplace_back();
  work_.push_back(std::move(work));
  return states_.size() - 1;
}

std::optional<std::size_t> Board::claimNext(std::function<void()>& work) {
  std::lock_guard lock(mutex_);
  while (next_ < states_.size() && states_[next_] != State::waiting) ++next_;
  if (stopped_ || next_ == states_.size()) return std::nullopt;
  states_[next_] = State::running;
  ++running_;
  work = work_[next_];
  return next_++;
}

void Board::convert(std::size_t part, const std::function<void()>& work) {
  std::exception_ptr error;
  try {
    work();
  } catch (...) {
    error = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    states_[part] = State::ended;
    errors_[part] = error;
    --running_;
  }
  changed_.notify_all();
}

void Board::await(std::size_t part) {
  std::function<void()> work;
  {
    std::unique_lock lock(mutex_);
    if (!stopped_ && states_[part] == State::waiting) {
      states_[part] = State::running;
      ++running_;
      work = work_[part];
    }
  }
  if (work) convert(part, work);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return states_[part] != State::running; });
  if (states_[part] != State::ended) throw std::logic_error("A part of the import was dropped");
  if (errors_[part]) std::rethrow_exception(errors_[part]);
}

bool Board::ended(std::size_t first, std::size_t count) const {
  std::lock_guard lock(mutex_);
  for (std::size_t i = first; i < first + count; ++i)
    if (states_[i] != State::ended) return false;
  return true;
}

std::vector<std::function<void()>> Board::release(std::size_t first, std::size_t count) {
  std::vector<std::function<void()>> released;
  std::lock_guard lock(mutex_);
  for (std::size_t i = first; i < first + count; ++i) {
    if (states_[i] == State::waiting) states_[i] = State::dropped;  // a hook that stopped early
    released.push_back(std::move(work_[i]));
  }
  return released;
}

void Board::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  for (State& state : states_)
    if (state == State::waiting) state = State::dropped;
}

bool Board::idle() const {
  std::lock_guard lock(mutex_);
  return running_ == 0;
}

void Board::waitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return running_ == 0; });
}

}  // namespace tableimport

TableImport::TableImport(asio::thread_pool& workers, std::string logTag, std::size_t rowsPerPart,
                         std::size_t lanes)
    : workers_(workers),
      tag_(std::move(logTag)),
      perPart_(rowsPerPart),
      lanes_(lanes > 0 ? lanes : helperLanes()) {}

TableImport::~TableImport() {
  // Normally `run` has drained the parts already; this covers an import dropped half-way.
  board_->stop();
  board_->waitIdle();
}

asio::awaitable<void> TableImport::run(bool skipEmpty) {
  auto executor = co_await asio::this_coro::executor;
  // Woken by every part that ends, to look again at what it waits for.
  auto signal = std::make_shared<asio::steady_timer>(executor);
  std::size_t parts = 0;
  for (const Table& table : tables_)
    if (!skipEmpty || table.rows > 0) parts += table.parts;
  // Each lane converts the parts one after the other, in the order they are stored.
  for (std::size_t lane = 0; lane < std::min(lanes_, parts); ++lane) {
    asio::post(workers_, [board = board_, executor, signal] {
      std::function<void()> work;
      while (const auto part = board->claimNext(work)) {
        board->convert(*part, work);
        work = nullptr;  // the last hold on a stored table's records: they go here
        asio::post(executor, [signal] { signal->cancel(); });
      }
    });
  }

  std::exception_ptr failure;
  for (Table& table : tables_) {
    if (skipEmpty && table.rows == 0) continue;
    // A streamed table starts at once (its hook converts any part nobody has started
    // itself); any other waits here, the loop free meanwhile, until all parts are ready.
    while (!table.streamed && !board_->ended(table.firstPart, table.parts)) {
      signal->expires_at(asio::steady_timer::time_point::max());
      asio::error_code woken;
      co_await signal->async_wait(asio::redirect_error(asio::use_awaitable, woken));
    }
    try {
      TLog::d(tag_, fmt::format("{} count: {}", table.name, table.rows));
      if (!table.streamed)
        for (std::size_t j = 0; j < table.parts; ++j) board_->await(table.firstPart + j);
      table.store(*board_, table);
    } catch (...) {
      failure = std::current_exception();
      break;
    }
    // Freeing a large table's records takes a while too: on a worker.
    asio::post(workers_, [done = std::move(table.store),
                          conversions = board_->release(table.firstPart, table.parts)] {});
  }

  board_->stop();
  while (!board_->idle()) {
    signal->expires_at(asio::steady_timer::time_point::max());
    asio::error_code woken;
    co_await signal->async_wait(asio::redirect_error(asio::use_awaitable, woken));
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pelmo
