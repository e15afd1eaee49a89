// The pointer-returning exports from several threads at once: each thread reads its
// own text, which no other thread's call can free or change.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LinkLibrary.h"
#include "TermSim.h"

namespace vst::test {
namespace {

TEST(ReturnBuffers, EachThreadKeepsItsOwnTextUntilItsNextCall) {
  const auto& lib = Lib();
  termsim::TermSim sim;
  sim.QueueScript("ack pause:150 evt:07 pause:150 reply read dle hold");
  lib.InitData();
  lib.VSTSetData("0062", "0101");
  lib.VSTSetData("0064", "1100");
  ASSERT_EQ(lib.VSTTcpSendRcv(1, "127.0.0.1", sim.Port(), 30), 1);
  sim.Stop();
  // Texts longer than a short-string buffer, so that a shared one would be freed.
  const std::string card = "949012******1234";
  const std::string message = "0100SIM CARD";
  ASSERT_STREQ(lib.VSTGetDataRet(1, "0091"), card.c_str());

  constexpr int kCalls = 20000;
  std::atomic<int> wrong{0};
  auto reader = [&](const char* key, const std::string& expected) {
    for (int i = 0; i < kCalls; ++i) {
      const char* text = lib.VSTGetDataRet(1, key);
      const char* state = lib.VSTStateGetDataRet();
      // The first text stays valid across a call of another export on this thread.
      if (expected != text || std::strcmp(state, "07") != 0) ++wrong;
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(reader, "0091", card);
  threads.emplace_back(reader, "0039", message);
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vst::test
