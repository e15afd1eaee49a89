// Test support: running engine coroutines from the test thread, reading the approval log,
// and seeding payment methods.
#pragma once

#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Database/BusinessLogic/testing/CatalogWorld.h"
#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/ApprovalSrLogDao.h"
#include "Engine.h"
#include "pelmo/Json.h"

namespace qrfiscal {

using pelmo::Json;

// Starts the coroutine on the engine thread; the future holds its result.
template <class T>
std::future<T> spawn(std::function<asio::awaitable<T>()> make) {
  auto done = std::make_shared<std::promise<T>>();
  auto future = done->get_future();
  pelmo::Engine::instance().post([make = std::move(make), done] {
    asio::co_spawn(pelmo::Engine::instance().executor(), make(),
                   [done](std::exception_ptr error, T value) {
                     if (error)
                       done->set_exception(error);
                     else
                       done->set_value(std::move(value));
                   });
  });
  return future;
}

template <class T>
T await(std::function<asio::awaitable<T>()> make) {
  return spawn<T>(std::move(make)).get();
}

// Polls a condition the peers change on their own threads (no fixed sleep decides a test).
inline void waitUntil(const std::function<bool()>& condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "condition never became true";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

inline std::vector<pelmo::entity::ApprovalMaster> masterRows(pelmo::testing::SettingsWorld& world) {
  return pelmo::Engine::instance().run([&world] { return world.db().approvalMasterDao().findNotSynced(); });
}

inline std::vector<pelmo::entity::ApprovalSrLog> srRows(pelmo::testing::SettingsWorld& world) {
  return pelmo::Engine::instance().run([&world] { return world.db().approvalSrLogDao().findNotSynced(); });
}

}  // namespace qrfiscal
