/*
 * Checks that the default platform implementation, reached through Pelmo::platformInvoke, refuses
 * every listed method with a 500 response whose message names the method and the channel, and with
 * no "content".
 */
#include "pelmo/MethodChannelPelmoPayApi.h"

#include <gtest/gtest.h>

#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"

namespace pelmo {
namespace {

TEST(MethodChannelTest, WithoutANativeSideEveryPlatformCallAnswers500) {
  testing::onEngine(
      [] { PelmoPayApiPlatform::setInstance(std::make_shared<MethodChannelPelmoPayApi>()); });
  Pelmo::overrideTestRun(false);
  for (const char* name : {"device.print", "ext.approvePayment", "device.getPath"}) {
    Json answer = testing::answerOf([&] {
      return Pelmo::platformInvoke(name, Json{{"data", "x"}});
    });
    EXPECT_EQ(Pelmo::resCode(answer), 500) << name;
    EXPECT_EQ(Pelmo::resMessage(answer), std::string("MissingPluginException(No implementation "
                                                     "found for method ") +
                                             name + " on channel pelmo_pay_api)");
    EXPECT_FALSE(answer.contains("content"));
  }
  Pelmo::overrideTestRun(std::nullopt);
}

}  // namespace
}  // namespace pelmo
