// Engine commands through RunPelmoApi on a scripted engine: the answer's reading, the
// fixed values of failures, and the log lines.
#include "store/Middlewares.h"

#include <gtest/gtest.h>

#include "testing/Await.h"

#include "platform/AppLog.h"
#include "testing/ScriptedEngine.h"

namespace kiosk {
namespace {

using testing::ScriptedEngine;

// Builds an engine answer map with the `resCode` and `resMessage` under `common`; a null content,
// the default, leaves the `content` key out entirely.
pelmo::Json response(pelmo::Json code, pelmo::Json message, pelmo::Json content = nullptr) {
  pelmo::Json map = {{"common", {{"resCode", code}, {"resMessage", message}}}};
  if (!content.is_null()) map["content"] = content;
  return map;
}

struct LogLine {
  AppLog::Level level;
  QString text;
};

class RunPelmoApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLog::setEnabled(true);
    // Every log line is captured with its level, and the sink it replaces is kept so that TearDown
    // can put it back for later tests.
    old_ = AppLog::setSink([this](AppLog::Level level, const QString&, const QString& text) {
      lines.push_back({level, text});
    });
  }
  void TearDown() override { AppLog::setSink(std::move(old_)); }

  // Dispatches one RunPelmoApi through the fixture's store and waits on it; `std::get` throws if
  // the dispatch result does not hold a `PelmoApiRes`.
  PelmoApiRes run(const QString& method, std::optional<pelmo::Json> params = std::nullopt) {
    RunPelmoApi command{method, std::move(params)};
    return std::get<PelmoApiRes>(testing::await(store->dispatch(command)));
  }
  QStringList textsAt(AppLog::Level level) const {
    QStringList texts;
    for (const LogLine& line : lines) {
      if (line.level == level) texts << line.text;
    }
    return texts;
  }

  ScriptedEngine engine;
  // The engine is declared before the store, so it is built first and destroyed after it, keeping
  // the engine alive for the middleware's whole life.
  std::unique_ptr<Store> store = makeAppStore(engine);
  std::vector<LogLine> lines;
  AppLog::Sink old_;
};

TEST_F(RunPelmoApiTest, AnswersBecomePelmoApiResWithFixedValuesForWhatCannotBeRead) {
  struct Case {
    const char* name;
    std::optional<pelmo::Json> answer;  // none: the call throws
    bool success;
    int code;
    QString message;
    std::optional<pelmo::Json> value;
  };
  const std::vector<Case> cases = {
      {"plain success", response(200, "OK", {{"a", 1}}), true, 200, "OK", pelmo::Json{{"a", 1}}},
      {"other success code", response(201, "Created"), true, 201, "Created", std::nullopt},
      {"engine code passes", response(501, "Not implemented"), false, 501, "Not implemented", std::nullopt},
      {"thrown call", std::nullopt, false, 700, "Server Error", std::nullopt},
      {"answer not a map", pelmo::Json::array({1}), false, 700, "Server Error", std::nullopt},
      {"message not a text", response(404, 12), false, 404, "Server Error", std::nullopt},
      {"code not an integer", response("200", "OK"), false, 700, "OK", std::nullopt},
      {"no common", pelmo::Json{{"content", 1}}, false, 500, "", pelmo::Json(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own engine and store, so no scripted answer from an earlier case can
    // reach a later one.
    ScriptedEngine local;
    auto localStore = makeAppStore(local);
    if (c.answer) {
      local.answer("x.y", *c.answer);
    } else {
      local.fail("x.y", "socket closed");
    }
    RunPelmoApi command{"x.y", std::nullopt};
    auto res = std::get<PelmoApiRes>(testing::await(localStore->dispatch(command)));
    EXPECT_EQ(res.isSuccess, c.success);
    EXPECT_EQ(res.error.resCode, c.code);
    EXPECT_EQ(res.error.resMsg, c.message);
    EXPECT_EQ(res.value, c.value);
  }
}

// Two requests give two Debug lines. The 200 answer is logged at Info, while the 201 answer is
// logged at Error, even though the first test counts 201 as a success.
TEST_F(RunPelmoApiTest, LogsRequestAndAnswerWithTheLevelOfTheCode) {
  engine.answer("a.ok", response(200, "OK", {{"list", {1}}}));
  engine.answer("a.created", response(201, "Created"));
  run("a.ok", pelmo::Json{{"id", 7}});
  run("a.created");
  const QStringList debug = textsAt(AppLog::Level::Debug);
  ASSERT_EQ(debug.size(), 2);
  EXPECT_EQ(debug[0], "Request: a.ok\nParameters: {\n  \"id\": 7\n}");
  const QStringList info = textsAt(AppLog::Level::Info);
  ASSERT_EQ(info.size(), 1);
  EXPECT_TRUE(info[0].startsWith("Response Common: {\n  \"resCode\": 200")) << info[0].toStdString();
  EXPECT_TRUE(info[0].contains("\nResponse Content: {\n  \"list\": [\n    1\n  ]\n}"));
  const QStringList errors = textsAt(AppLog::Level::Error);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("Error Common: {\n  \"resCode\": 201")) << errors[0].toStdString();
}

// When the engine call throws, the expected log is the error text alone, at Error level, with no
// request line, so the password parameter never appears.
TEST_F(RunPelmoApiTest, AThrownCallLogsOnlyItsErrorText) {
  engine.fail("a.b", "engine gone");
  run("a.b", pelmo::Json{{"password", "pw"}});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, AppLog::Level::Error);
  EXPECT_EQ(lines[0].text, "engine gone");
}

TEST_F(RunPelmoApiTest, LogTextsAreCutAfter2000CharactersNeverInsideOne) {
  // {"k": "…"} in two-space JSON is 13 characters around the value.
  struct Case {
    int valueLength;
    bool cut;
  };
  // A value of 1987 characters gives 1987 + 13 = 2000, which is exactly the limit and stays whole.
  // A value of 1988 gives 2001, which is cut to the first 2000 characters plus " ...". The
  // multibyte character checks that the cut counts characters, not bytes.
  for (const Case& c : {Case{1986, false}, Case{1987, false}, Case{1988, true}, Case{2500, true}}) {
    SCOPED_TRACE(c.valueLength);
    const QString value(c.valueLength, QChar(u'한'));
    const pelmo::Json map = {{"k", value.toStdString()}};
    const QString text = PelmoMiddleware::_logText(map);
    const QString whole = QString::fromStdString(map.dump(2));
    if (c.cut) {
      EXPECT_EQ(text, whole.left(2000) + " ...");
    } else {
      EXPECT_EQ(text.size(), c.valueLength + 13);
      EXPECT_TRUE(text.endsWith("한\"\n}"));
    }
  }
}

// Five keys are masked: password, loginPassword, kiosk.adminPin, token and pin. So the test
// expects five mask strings. `"x"` is searched with its quotes because a bare x could match other
// text.
TEST_F(RunPelmoApiTest, SecretsAreMaskedAtAnyDepthInBothTexts) {
  engine.answer("sync.getAuth", response(200, "OK", {{"auth", {{"token", "t0k3n"}, {"list", {{{"pin", "1234"}}}}}}}));
  run("sync.getAuth", pelmo::Json{{"loginId", "me"}, {"password", "s3cret"},
                                  {"nested", {{"loginPassword", "x"}, {"kiosk.adminPin", "9999"}}}});
  QString all;
  for (const LogLine& line : lines) all += line.text;
  for (const char* secret : {"s3cret", "t0k3n", "1234", "\"x\"", "9999"}) {
    EXPECT_FALSE(all.contains(secret)) << secret;
  }
  EXPECT_TRUE(all.contains("\"loginId\": \"me\""));
  EXPECT_EQ(all.count("********"), 5);
}

// The customer's phone number is personal: hidden in the call log and in the developer
// log, which masks what the call log masks (a text holding JSON as that JSON).
TEST_F(RunPelmoApiTest, ThePhoneNumberIsHiddenInTheCallLogAndTheDeveloperLog) {
  engine.answer("tender.setPaymentUserInfo", response(200, "OK", {{"userPhoneNo", "01098765432"}}));
  run("tender.setPaymentUserInfo", pelmo::Json{{"orderId", "A-1"}, {"userPhoneNo", "01012345678"}});
  // The developer log receives a text that holds JSON, and it must mask the phone number and
  // password inside it just as the call log does.
  logger(QStringLiteral(R"({"store": {"userPhoneNo": "01055556666", "password": "pw1"}, "name": "Cafe"})"),
         QStringLiteral("storeJsonData"));
  QString all;
  for (const LogLine& line : lines) all += line.text + "\n";
  for (const char* hidden : {"01012345678", "01098765432", "01055556666", "pw1"}) {
    EXPECT_FALSE(all.contains(hidden)) << hidden << " in " << all.toStdString();
  }
  EXPECT_TRUE(all.contains("\"orderId\": \"A-1\"")) << "other values stay readable";
  EXPECT_TRUE(all.contains("Cafe"));
  EXPECT_TRUE(all.contains("storeJsonData"));
}

// With logging off, the build counter must not move, so even the 5000-character answer and the
// failure answer never have their log texts built.
TEST_F(RunPelmoApiTest, ASwitchedOffLoggerBuildsNoText) {
  engine.answer("a.ok", response(200, "OK", {{"big", std::string(5000, 'x')}}));
  engine.answer("a.bad", response(400, "Bad"));
  AppLog::setEnabled(false);
  const long before = AppLog::builtTexts();
  run("a.ok", pelmo::Json{{"p", 1}});
  run("a.bad");
  EXPECT_EQ(AppLog::builtTexts(), before);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace kiosk
