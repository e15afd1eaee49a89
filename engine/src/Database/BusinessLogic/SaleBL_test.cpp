#include "Database/BusinessLogic/SaleBL.h"

#include <gtest/gtest.h>

namespace pelmo {
namespace {

TEST(SaleBLTest, TrackingInfoHoldsTheMarkAndEmptyForNone) {
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json(), R"({"mark":""})"},
      {Json("null"), R"({"mark":""})"},
      {Json(""), R"({"mark":""})"},
      {Json("A\"1"), R"({"mark":"A\"1"})"},
      {Json(42), R"({"mark":42})"}};
  for (const auto& [mark, expected] : cases)
    EXPECT_EQ(SaleBL::instance().toJsonTrackingInfoMark(mark), expected) << mark.dump();
}

}  // namespace
}  // namespace pelmo
