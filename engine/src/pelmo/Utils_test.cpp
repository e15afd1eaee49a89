/*
 * Tests the response writer, search date bounds against a fixed test clock, and `ApiException`:
 * its text form and how `from` wraps ApiException, RestError, other standard exceptions and thrown
 * non-exceptions.
 */
#include "pelmo/Utils.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "pelmo/ApiException.h"
#include "pelmo/RestError.h"

namespace pelmo {
namespace {

using namespace std::chrono;

// Builds an expected local time from its parts, with hour, minute, second and millisecond
// defaulting to zero.
LocalDateTime at(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return LocalDateTime{local_days{year{y} / m / d}} + hours{h} + minutes{mi} + seconds{s} +
         milliseconds{ms};
}

TEST(Utils, BizResponseAlwaysHasContent) {
  Json response = Utils::bizResponse(200, "success");
  EXPECT_EQ(response.dump(), R"({"common":{"resCode":200,"resMessage":"success"},"content":{}})");
  // Changing one response's content must not show up in the next call's content, so each call
  // makes new maps.
  response["content"]["changed"] = true;  // each call makes new maps
  EXPECT_EQ(Utils::bizResponse(200, "success")["content"], Json::object());

  EXPECT_EQ(Utils::bizResponse(404, std::nullopt, Json::array({1})).dump(),
            R"({"common":{"resCode":404,"resMessage":null},"content":[1]})");
}

TEST(Utils, ParseSearchDate) {
  // Cases without a date count from 2024-03-10 15:30:12.345, made current through ScopedClock.
  const TestClock clock(at(2024, 3, 10, 15, 30, 12, 345));
  const ScopedClock installed(clock);
  struct Case {
    std::optional<std::string_view> date;
    bool isStart;
    int days;
    LocalDateTime expected;
  } cases[] = {
      {"20240131", false, 7, at(2024, 1, 31, 23, 59, 59)},  // a given date is never shifted
      {"20240131", true, 7, at(2024, 1, 31)},
      {"20240131093000", true, 0, at(2024, 1, 31)},
      {"20240229235959999", false, 0, at(2024, 2, 29, 23, 59, 59)},
      {std::nullopt, true, 7, at(2024, 3, 3)},
      {"", true, 7, at(2024, 3, 3)},  // empty counts as no date
      {std::nullopt, false, 7, at(2024, 3, 17, 23, 59, 59)},
      {std::nullopt, false, 0, at(2024, 3, 10, 23, 59, 59)},
      {std::nullopt, true, 10, at(2024, 2, 29)},  // across a leap day
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utils::parseSearchDate(c.date, c.isStart, c.days), c.expected)
        << (c.date ? *c.date : "none") << " " << c.isStart << " " << c.days;
  }
  // Wrong length (7 or 9), month 13, 29 February of 2023, separators and a letter each throw.
  for (std::string_view bad : {"2024013", "20241301", "20230229", "2024-01-31", "202401312", "x"}) {
    EXPECT_THROW(Utils::parseSearchDate(bad, true), std::invalid_argument) << bad;
  }
}

TEST(ApiException, TextForm) {
  // With no message, `what()` is the code in square brackets.
  EXPECT_STREQ(ApiException(404, std::nullopt).what(), "[404]");
  EXPECT_STREQ(ApiException(400, "Missing id").what(), "Missing id");
  EXPECT_TRUE(ApiException(404, std::nullopt).content().is_null());
}

TEST(ApiException, FromWrapsAnyError) {
  // Turns any value into an exception_ptr so `from` can be fed each kind of thrown object.
  auto from = [](auto error) { return ApiException::from(std::make_exception_ptr(error)); };

  ApiException copy = from(ApiException(403, "Refused"));
  EXPECT_EQ(copy.resCode(), 403);
  EXPECT_EQ(copy.message(), "Refused");

  ApiException timeout = from(RestError(RestError::Kind::receiveTimeout, "Receive timeout"));
  // A receive timeout maps to 504 and keeps its own text.
  EXPECT_EQ(timeout.resCode(), 504);
  EXPECT_EQ(timeout.message(), "Receive timeout");

  Json response = {{"statusCode", 404}, {"data", {{"messages", {"No such bill", "x"}}}}};
  ApiException http =
      from(RestError(RestError::Kind::response, "Not found", 404, response["data"], response));
  EXPECT_EQ(http.resCode(), 404);
  // The message is the first entry of the body's "messages", and the content is the whole
  // response. Wrapping the result again keeps that content.
  EXPECT_EQ(http.message(), "No such bill");
  EXPECT_EQ(http.content(), response);
  EXPECT_EQ(from(ApiException::from(std::make_exception_ptr(http))).content(), response);

  ApiException noStatus = from(RestError(RestError::Kind::other, "refused", std::nullopt,
                                         Json{{"messages", Json::array()}}));
  // Without a status the code is 500, and an empty "messages" gives an empty message instead of
  // the error's own text.
  EXPECT_EQ(noStatus.resCode(), 500);
  EXPECT_EQ(noStatus.message(), "");

  ApiException other = from(std::runtime_error("disk full"));
  EXPECT_EQ(other.resCode(), 500);
  EXPECT_EQ(other.message(), "disk full");
  // A thrown value that is not an exception reads as "Unknown error".
  EXPECT_EQ(ApiException::from(std::make_exception_ptr(42)).message(), "Unknown error");
}

}  // namespace
}  // namespace pelmo
