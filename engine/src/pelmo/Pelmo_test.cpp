/*
 * Tests the command facade: `Pelmo::invoke` takes a "domain.method" name, refuses bad names or
 * domains, passes the rest to the domain installed under that name, and turns answers and errors
 * into response maps holding `common.resCode`, `common.resMessage` and, usually, `content`.
 * `ProbeDomain` records every method and params it receives. It answers at once, after a
 * suspension on the engine, or by throwing. `FacadeTest` installs three probes in named slots for
 * each test. Replies are read directly with `value()`, through `answerOf`, or by `co_await` in a
 * coroutine spawned on the engine executor. Other tests check the log masking and the readers over
 * maps and JSON text.
 */
#include "pelmo/Pelmo.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Util/TLog.h"
#include "pelmo/ApiException.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/RestError.h"
#include "pelmo/Utils.h"
#include "pelmo/testing/NestedJson.h"

namespace pelmo {
namespace {

using testing::answerOf;
using testing::LogCapture;
using testing::onEngine;
using testing::ScopedDomain;

// A domain whose methods answer at once, later, or fail in each way the facade tells apart.
class ProbeDomain : public Domain, public Utils {
 public:
  // Each call is recorded before dispatch, so tests can assert which methods reached the domain
  // and with what params. The method name picks the answer: an immediate echo, a later echo, a
  // synchronous ApiException, a JSON type error from `get<int>`, or a coroutine that fails after
  // suspending.
  Answer invoke(const std::string& method, const Json& params) override {
    methods.push_back(method);
    received.push_back(params);
    if (method == "isPaused" || method == "checkPassword") return bizResponse(200, "ok", params);
    if (method == "get") return later(params);
    if (method == "refuse") throw ApiException(403, "Refused");
    // With a string under "count", `get<int>` throws here synchronously; the facade test expects a
    // 500 carrying that error's text and no "content" key.
    if (method == "wrongType") return bizResponse(200, "ok", params.at("count").get<int>());
    if (method == "failLater") return failLater();
    if (method == "restLater") return restLater();
    // Any other method ends here, including the empty method that "device." yields; this is the
    // source of the 501 "Not implemented" refusals.
    throw ApiException(501, "Not implemented");
  }

  // Params are taken by value so the coroutine frame owns them across the suspension. The awaited
  // empty offload puts the answer after `invoke` returns, so the tests see a reply that is neither
  // immediate nor done.
  static asio::awaitable<Json> later(Json params) {
    co_await offload([] {});
    co_return bizResponse(200, "later", std::move(params));
  }
  static asio::awaitable<Json> failLater() {
    co_await offload([] {});
    // Thrown after suspension as a plain runtime_error; the expected response is 500 with this
    // text and no "content" key.
    throw std::runtime_error("query failed");
  }
  static asio::awaitable<Json> restLater() {
    co_await offload([] {});
    try {
      // Thrown and caught so that `std::current_exception` holds the RestError for
      // `ApiException::from`. The expected answer takes its message from the body's "messages" and
      // its content from the response value.
      throw RestError(RestError::Kind::response, "Bad Request", 400,
                      Json{{"messages", {"Bad amount"}}}, Json{{"statusCode", 400}});
    } catch (...) {
      throw ApiException::from(std::current_exception());
    }
  }

  std::vector<std::string> methods;
  std::vector<Json> received;
};

// Members are initialised in declaration order, so each probe exists before the ScopedDomain that
// captures it.
struct FacadeTest : ::testing::Test {
  std::shared_ptr<ProbeDomain> device = std::make_shared<ProbeDomain>();
  std::shared_ptr<ProbeDomain> settings = std::make_shared<ProbeDomain>();
  std::shared_ptr<ProbeDomain> store = std::make_shared<ProbeDomain>();
  ScopedDomain deviceSlot{"device", device};
  ScopedDomain settingsSlot{"settings", settings};
  ScopedDomain storeSlot{"store", store};
};

// Expected refusal shape, with "content" set to null. `bizResponse` would replace a null content
// with an empty map. The tests compare dumped text.
Json refusal(int code, const char* message) {
  return Json{{"common", {{"resCode", code}, {"resMessage", message}}}, {"content", nullptr}};
}

TEST_F(FacadeTest, CommandNamesAreCheckedBeforeAnyDomainRuns) {
  // An empty slot refuses its commands. Other tests of this process may have installed the
  // engine's domains, so the slot is emptied here and its object put back afterwards.
  auto store = onEngine([] {
    // The served store domain is kept here and installed again at the end of the test.
    auto served = DomainRegistry::find("store");
    DomainRegistry::install("store", std::shared_ptr<Domain>());
    return served;
  });
  // Names without exactly one dot ("device", "", three parts, "..") get "Bad method". An unknown
  // domain (the match is case sensitive), an empty domain or an empty slot gets "Bad domain". Only
  // a known domain with an unknown or empty method reaches the domain and gets "Not implemented".
  struct Case {
    std::string name;
    Json expected;
  } cases[] = {
      {"device", refusal(501, "Bad method")},
      {"", refusal(501, "Bad method")},
      {"device.isPaused.now", refusal(501, "Bad method")},
      {"..", refusal(501, "Bad method")},
      {"Device.isK9", refusal(501, "Bad domain")},
      {".isK9", refusal(501, "Bad domain")},
      {"store.checkPassword", refusal(501, "Bad domain")},  // an empty slot
      {"device.", refusal(501, "Not implemented")},
      {"device.isK9", refusal(501, "Not implemented")},
  };
  for (const auto& c : cases) {
    Reply reply = onEngine([&] { return Pelmo::invoke(c.name); });
    // Every refusal must be immediate, so no name check waits on the engine loop.
    ASSERT_TRUE(reply.isImmediate()) << c.name;
    EXPECT_EQ(reply.value().dump(), c.expected.dump()) << '"' << c.name << '"';
  }
  onEngine([&] { DomainRegistry::install("store", store); });
  // Only the last two cases reached the device probe, in order: "" from "device." and "isK9" from
  // "device.isK9". All earlier refusals happen before any domain runs.
  EXPECT_EQ(device->methods, (std::vector<std::string>{"", "isK9"}));
}

TEST_F(FacadeTest, AnImmediateAnswerStaysImmediateAndALaterOneIsPending) {
  Json params = {{"flag", true}};
  Reply paused = onEngine([&] { return Pelmo::invoke("device.isPaused", params); });
  ASSERT_TRUE(paused.isImmediate());
  // `result` reads `content`, which isPaused echoes, so the params come back unchanged.
  EXPECT_EQ(Pelmo::result(paused.value()), params);

  // Both flags are read on the engine thread right after `invoke`, before the loop can run the
  // spawned coroutine, so both must be false.
  auto [immediate, doneAtOnce] = onEngine([] {
    Reply reply = Pelmo::invoke("settings.get", Json{{"group", "all"}});
    return std::pair(reply.isImmediate(), reply.isDone());
  });
  EXPECT_FALSE(immediate);
  EXPECT_FALSE(doneAtOnce);

  // The same command read through `answerOf`, which must yield the completed answer of a pending
  // reply.
  Json answer = answerOf([] { return Pelmo::invoke("settings.get", Json{{"group", "all"}}); });
  EXPECT_EQ(answer.dump(),
            R"({"common":{"resCode":200,"resMessage":"later"},"content":{"group":"all"}})");
}

// g++ 12 cannot keep a braced initializer list alive across co_await: params are named.
asio::awaitable<Json> awaitBoth() {
  // Awaits an immediate reply and then a pending one in the same coroutine. Both kinds must work
  // under `co_await get()`.
  Reply paused = Pelmo::invoke("device.isPaused");
  Json now = co_await paused.get();
  const Json params = {{"a", 1}};
  Reply settings = Pelmo::invoke("settings.get", params);
  Json later = co_await settings.get();
  Json both = Json::array();
  both.push_back(Pelmo::resMessage(now));
  // `result` with a key reads that key of `content`, which here is 1.
  both.push_back(Pelmo::result(later, "a"));
  co_return both;
}

TEST_F(FacadeTest, RepliesCanBeAwaitedFromACoroutine) {
  // The coroutine runs on the engine executor while the test thread blocks on the future until
  // both answers are in.
  Json both = asio::co_spawn(Engine::instance().executor(), awaitBoth(), asio::use_future).get();
  EXPECT_EQ(both, Json::array({"ok", 1}));
}

TEST_F(FacadeTest, ErrorsBecomeResponseMaps) {
  // A synchronous ApiException keeps "content" null. A plain runtime_error becomes 500 with its
  // text and no "content" key. A wrapped REST error takes its message from the first body message
  // and its content from the HTTP response.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"store.refuse", R"({"common":{"resCode":403,"resMessage":"Refused"},"content":null})"},
      {"settings.failLater", R"({"common":{"resCode":500,"resMessage":"query failed"}})"},
      {"settings.restLater",
       R"({"common":{"resCode":400,"resMessage":"Bad amount"},"content":{"statusCode":400}})"},
  };
  for (const auto& [name, expected] : cases) {
    Json answer = answerOf([&] { return Pelmo::invoke(name); });
    EXPECT_EQ(answer.dump(), expected) << name;
  }

  // A wrong parameter type: 500 with the error's text and no "content".
  Reply wrong = onEngine([] { return Pelmo::invoke("store.wrongType", Json{{"count", "x"}}); });
  ASSERT_TRUE(wrong.isImmediate());
  EXPECT_EQ(Pelmo::resCode(wrong.value()), 500);
  EXPECT_FALSE(wrong.value().contains("content"));
  // Only a substring is checked because the rest of the message is the JSON library's wording.
  EXPECT_NE(Pelmo::resMessage(wrong.value()).find("type must be number"), std::string::npos);
  // With no "content", `result` reads as null, and a 500 is not successful.
  EXPECT_TRUE(Pelmo::result(wrong.value()).is_null());
  EXPECT_FALSE(Pelmo::successful(wrong.value()));
}

TEST_F(FacadeTest, CallLogMasksSecretsButTheDomainGetsThemAsSent) {
  LogCapture log;
  Json params = {{"id", "admin"}, {"password", "s3cret"}, {"extra", {{"pin", "1234"}}}};
  // The returned reply is discarded; only the log lines and the recorded params are checked.
  onEngine([&] { return Pelmo::invoke("store.checkPassword", params); });
  Json answer = answerOf([] { return Pelmo::invoke("settings.get", Json{{"token", "abc"}}); });
  onEngine([] { return Pelmo::invoke("store.refuse"); });
  answerOf([] { return Pelmo::invoke("settings.failLater"); });

  // The first call the store received carries the password unmasked.
  EXPECT_EQ(store->received.front(), params);
  EXPECT_EQ(Pelmo::result(answer, "token"), "abc");  // the answer itself is not masked
  // The ">>" line shows the request and the "<<" line the answer. Values under password, pin and
  // token print as eight asterisks, also when nested. A call without params logs nothing after
  // ">>". An ApiException logs its bare message, while another exception logs "Error: " before its
  // text.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "D:[store.checkPassword] >> {id: admin, password: ********, "
                             "extra: {pin: ********}}",
                             "D:[store.checkPassword] << {common: {resCode: 200, resMessage: ok}, "
                             "content: {id: admin, password: ********, extra: {pin: ********}}}",
                             "D:[settings.get] >> {token: ********}",
                             "D:[settings.get] << {common: {resCode: 200, resMessage: later}, "
                             "content: {token: ********}}",
                             "D:[store.refuse] >> ",
                             "E:[store.refuse]Refused",
                             "D:[settings.failLater] >> ",
                             "E:[settings.failLater]Error: query failed ",
                         }));
}

// Both the console capture and the trace sink must be free of every secret of a payment.
TEST_F(FacadeTest, NoSecretOfAPaymentReachesTheConsoleOrTheTrace) {
  LogCapture log;
  std::vector<std::string> trace;
  // `setTraceSink` returns the previous sink. It is restored before any check so that no sink
  // keeps pointing at the local vector.
  auto old = TLog::setTraceSink([&](std::string_view, std::string_view tag,
                                    std::string_view message) {
    trace.push_back(std::string(tag) + std::string(message));
  });
  // Secrets appear under different key casings, in nested maps, inside an array and inside a raw
  // key=value text. The amount is not secret.
  const Json params = {
      {"amount", 1100},
      {"cardNo", "9490121234561234"},
      {"TRACK2", "9490121234561234=25121010000"},
      {"card", {{"PIN", "4321"}, {"cvc", "987"}}},
      {"adminPin", "8642"},
      {"auth", {{"accessToken", "tok-abc-123"}, {"newPassword", "n3wPa55"}}},
      {"methods", Json::array({Json{{"PW", "pw-value-1"}, {"CLIENT_SECRET", "cs-value-1"}}})},
      {"raw", "CARDNO=9490121234561234;AMOUNT=1100"},
  };
  onEngine([&] { return Pelmo::invoke("store.checkPassword", params); });
  TLog::setTraceSink(std::move(old));

  EXPECT_EQ(store->received.front(), params);  // the domain gets what was sent
  ASSERT_FALSE(log.lines().empty());
  ASSERT_FALSE(trace.empty());
  for (const auto& lines : {log.lines(), trace}) {
    for (const auto& line : lines) {
      // No fragment of any secret may appear in any log or trace line.
      for (const char* secret : {"9490121234561234", "=2512", "4321", "987", "8642",
                                 "tok-abc-123", "n3wPa55", "pw-value-1", "cs-value-1"})
        EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
      // Every line must still show the amount, so masking hides values rather than whole lines.
      EXPECT_NE(line.find("1100"), std::string::npos) << line;
    }
  }
}

TEST(Readers, MissingPartsReadAsDefaults) {
  // A null value, an empty map and a map without "common" all read as code 500, an empty message
  // and not successful.
  for (const Json& response : {Json(nullptr), Json::object(), Json{{"content", {{"a", 1}}}}}) {
    EXPECT_EQ(Pelmo::resCode(response), 500) << response;
    EXPECT_EQ(Pelmo::resMessage(response), "") << response;
    EXPECT_FALSE(Pelmo::successful(response)) << response;
  }
  // A present "common" is read strictly. A code must be a number, and `resCode` refuses a float.
  // `successful` accepts it and counts 200 through 299 as success. A present "common" without
  // "resMessage" throws instead of reading as "".
  auto withCode = [](Json code) { return Json{{"common", {{"resCode", code}}}}; };
  EXPECT_TRUE(Pelmo::successful(withCode(200)));
  EXPECT_TRUE(Pelmo::successful(withCode(299)));
  EXPECT_FALSE(Pelmo::successful(withCode(300)));
  EXPECT_FALSE(Pelmo::successful(withCode(199)));
  EXPECT_TRUE(Pelmo::successful(withCode(250.5)));
  EXPECT_THROW(Pelmo::successful(withCode("200")), std::invalid_argument);
  EXPECT_THROW(Pelmo::resCode(withCode(200.0)), std::invalid_argument);
  EXPECT_THROW(Pelmo::resMessage(withCode(200)), std::invalid_argument);  // none is not a text
}

TEST(Readers, JsonTextReadsLikeTheMap) {
  Json map = Utils::bizResponse(201, "made", Json{{"id", "S1"}, {"n", 2}});
  std::string text = map.dump();
  // JSON text is parsed first, so it reads the same as the map it was dumped from.
  EXPECT_EQ(Pelmo::result(text), Pelmo::result(map));
  EXPECT_EQ(Pelmo::result(text, "id"), "S1");
  EXPECT_TRUE(Pelmo::result(text, "missing").is_null());
  EXPECT_EQ(Pelmo::successful(text), Pelmo::successful(map));
  EXPECT_EQ(Pelmo::resCode(text), 201);
  EXPECT_EQ(Pelmo::resMessage(text), "made");
  // A null "content" gives null for a key instead of throwing.
  EXPECT_TRUE(Pelmo::result(Json{{"content", nullptr}}, "id").is_null());

  // `_jsonDecode` passes null through. It refuses an array, as text or value, with
  // invalid_argument, rethrows the parser's error for malformed text, and refuses text nested too
  // deeply.
  EXPECT_TRUE(Pelmo::_jsonDecode(nullptr).is_null());
  EXPECT_THROW(Pelmo::_jsonDecode("[1, 2]"), std::invalid_argument);
  EXPECT_THROW(Pelmo::_jsonDecode(Json::array()), std::invalid_argument);
  EXPECT_THROW(Pelmo::_jsonDecode("{broken"), Json::parse_error);
  // A platform event's text nested deeper than any stack is refused, not copied.
  EXPECT_THROW(Pelmo::_jsonDecode("{\"k\":" + testing::nestedJsonText(300000) + "}"),
               std::invalid_argument);
}

}  // namespace
}  // namespace pelmo
