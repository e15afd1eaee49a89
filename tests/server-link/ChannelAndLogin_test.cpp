// Channel, token login and bearer metadata against the back-office simulator.
#include <api/v1/sync_messages.pb.h>

#include <stdexcept>

#include "ServerLinkFixture.h"
#include "pelmo/Json.h"
#include "pelmo/testing/NestedJson.h"

namespace pelmo::testing {
namespace {

using api::v1::LogMessage;
using api::v1::LogService;

std::string codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const GRpcException& error) {
    return error.code();
  }
  return "no error";
}

TEST_F(ServerLinkTest, LoginStoresTheTokenAndEveryLaterCallCarriesTheBearer) {
  // Before the login the stubs carry no bearer, and the server refuses the call.
  EXPECT_EQ(codeOf([this] { getTerms(); }), "EC0001");
  ASSERT_EQ(sim_.received(kGetTerms).size(), 1u);
  EXPECT_EQ(sim_.received(kGetTerms)[0].authorization, "");
  EXPECT_FALSE(sim_.received(kGetTerms)[0].accepted);

  ASSERT_TRUE(login());
  ASSERT_EQ(sim_.issuedTokens().size(), 1u);
  const std::string token = sim_.issuedTokens()[0];
  EXPECT_EQ(client_.token(), token);

  // The login request: a JSON object with its keys in order and a null token.
  const auto requests = sim_.authRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].contentType, "application/json; charset=UTF-8");
  const backoffice::Credentials c;
  const Json expected = {{"userType", c.userType},
                         {"id", c.id},
                         {"domain", c.domain},
                         {"password", c.password},
                         {"token", nullptr}};
  EXPECT_EQ(Json::parse(requests[0].body).dump(), expected.dump());

  getTerms();
  EXPECT_EQ(sim_.received(kGetTerms).back().authorization, "Bearer " + token);
  EXPECT_TRUE(sim_.received(kGetTerms).back().accepted);

  // Streams carry it too; the log stream echoes every message it took.
  auto upload = [this]() -> asio::awaitable<std::vector<LogMessage>> {
    std::vector<LogMessage> batch(3);
    const std::string tranNo = client_.transactionNo();
    for (int i = 0; i < 3; ++i) {
      *batch[i].mutable_common() = client_.createCommon("g00.log.v1", "log.uploadLog", tranNo);
      batch[i].mutable_content()->set_logid(i + 1);
    }
    auto echoed = co_await client_.exchange(&LogService::Stub::UploadLogCloud, std::move(batch));
    co_return echoed;
  };
  const auto echoed = onEngine(upload());
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_EQ(echoed[2].content().logid(), 3);
  EXPECT_EQ(echoed[2].common().rescode(), "00");
  const auto streamed = sim_.received("/api.v1.LogService/UploadLogCloud");
  ASSERT_EQ(streamed.size(), 3u);
  for (const auto& message : streamed) EXPECT_EQ(message.authorization, "Bearer " + token);

  // Opening the channel again drops the bearer from the stubs but keeps the token.
  client_.setUrl(sim_.grpcUrl());
  EXPECT_EQ(client_.token(), token);
  EXPECT_EQ(codeOf([this] { getTerms(); }), "EC0001");
  EXPECT_EQ(sim_.received(kGetTerms).back().authorization, "");
}

TEST_F(ServerLinkTest, FailedLoginsAnswerFalseWithOneClearLine) {
  struct Case {
    backoffice::AuthReply reply;
    const char* line;
  };
  const Case cases[] = {
      {{401, R"({"message":"bad password"})"},
       R"(Authentication failed: [401]{"message":"bad password"})"},
      {{500, ""}, "Authentication failed: [500]"},
      {{200, "no json here"}, "Authentication failed: the reply is not JSON"},
      {{200, R"(["token"])"}, "Authentication failed: the reply is not a JSON object"},
      {{200, R"({"other":"x"})"}, "Authentication failed: the reply has no token"},
      {{200, R"({"token":null})"}, "Authentication failed: the reply has no token"},
      {{200, R"({"token":42})"},
       "Authentication failed: the reply's token is not a non-empty text"},
      {{200, R"({"token":""})"},
       "Authentication failed: the reply's token is not a non-empty text"},
      // Nested deeper than a stack allows a walk to go (yet within the reply size cap): read
      // as not JSON, not shown.
      {{401, pelmo::testing::nestedJsonText(100000)},
       "Authentication failed: [401](JSON nested too deeply)"},
      {{200, R"({"token":"t","x":)" + pelmo::testing::nestedJsonText(100000) + "}"},
       "Authentication failed: the reply is not JSON"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(login());  // a bearer that a failed login must take away again
    sim_.scriptAuth({c.reply});
    LogCapture log;
    EXPECT_FALSE(login()) << c.line;
    EXPECT_EQ(client_.token(), std::nullopt) << c.line;
    EXPECT_EQ(log.count(c.line), 1) << c.line;
    EXPECT_EQ(codeOf([this] { getTerms(); }), "EC0001") << c.line;
    EXPECT_EQ(sim_.received(kGetTerms).back().authorization, "") << c.line;
  }

  // Wrong credentials, an unreachable server, and no auth URL at all.
  EXPECT_FALSE(login("wrong password"));
  client_.setAuthUrl("http://127.0.0.1:1");
  {
    LogCapture log;
    EXPECT_FALSE(login());
    EXPECT_EQ(log.count("Authentication failed: "), 1);
  }
  GRpcBaseClient fresh;
  EXPECT_THROW(onEngine(fresh.login("d", "i", "p", "t")), std::logic_error);
}

TEST_F(ServerLinkTest, PasswordTokenAndBearerNeverReachTheLog) {
  const backoffice::Credentials c;
  LogCapture log;
  client_.setUrl(sim_.grpcUrl());
  client_.setAuthUrl(sim_.authUrl());
  ASSERT_TRUE(login());
  getTerms();
  // A re-login after the server forgot the token, and a refusal that echoes the password.
  client_.setReloginCallback([this]() -> asio::awaitable<bool> {
    const backoffice::Credentials credentials;
    const bool ok = co_await client_.login(credentials.domain, credentials.id, credentials.password,
                                           credentials.userType);
    co_return ok;
  });
  sim_.revokeTokens();
  getTerms();
  sim_.scriptAuth({{401, R"({"message":"wrong password )" + c.password + R"("})"}});
  EXPECT_FALSE(login());

  ASSERT_EQ(sim_.issuedTokens().size(), 2u);
  const auto lines = log.lines();
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(c.password), std::string::npos) << line;
    for (const auto& token : sim_.issuedTokens())
      EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(line.find("Bearer"), std::string::npos) << line;
    EXPECT_EQ(line.find("authorization"), std::string::npos) << line;
  }
  // Each login over plain http warns once.
  EXPECT_EQ(log.count("Token login over plain http"), 3);
  EXPECT_EQ(log.count("wrong password ********"), 1);
}

// A refusal that echoes the password in any of the forms a server writes it in: the log
// line has the status and a short excerpt, and the password in none of its forms.
TEST_F(ServerLinkTest, RefusalBodiesNeverShowThePasswordInAnyForm) {
  const std::string password = "pa\"ss\\w\u00f6rd-\u00e4!";
  const auto inner = [](const std::string& quoted) { return quoted.substr(1, quoted.size() - 2); };
  const std::string escaped = inner(Json(password).dump());
  const std::string ascii = inner(Json(password).dump(-1, ' ', true));
  ASSERT_NE(escaped, password);
  ASSERT_NE(ascii, escaped);
  const std::string forms[] = {password, escaped, ascii};
  const std::string bodies[] = {
      Json{{"message", "wrong password " + password}}.dump(),
      Json{{"message", "wrong password " + password}}.dump(-1, ' ', true),
      Json{{"request", {{"id", "kiosk"}, {"password", "another-" + password}}},
           {"token", "tok-9f8e7d"}}
          .dump(),
      "<html><body>bad login for {\"password\":\"" + escaped + "\"}</body></html>",
      "wrong password " + password + "\n" + std::string(1024 * 1024 - 200, 'x'),
  };
  for (const std::string& body : bodies) {
    sim_.scriptAuth({{401, body}});
    LogCapture log;
    EXPECT_FALSE(login(password));
    const auto lines = log.lines();
    ASSERT_EQ(log.count("Authentication failed: [401]"), 1) << body.substr(0, 80);
    for (const auto& line : lines) {
      for (const auto& form : forms) EXPECT_EQ(line.find(form), std::string::npos) << line;
      EXPECT_EQ(line.find("tok-9f8e7d"), std::string::npos) << line;
      EXPECT_LT(line.size(), 400u);
    }
  }
}

TEST_F(ServerLinkTest, HttpAddressesArePlainOthersTlsAndMalformedOnesRefused) {
  ASSERT_TRUE(login());
  getTerms();  // plain text to the simulator works

  // The simulator speaks plain text only: a TLS channel to the same port cannot connect.
  const std::string tlsUrl = "https://127.0.0.1:" + std::to_string(sim_.grpcPort());
  client_.setUrl(tlsUrl);
  client_.setToken(client_.token());
  const auto before = sim_.received(kGetTerms).size();
  EXPECT_EQ(codeOf([this] { getTerms(); }), "EC9999");
  EXPECT_EQ(sim_.received(kGetTerms).size(), before);

  // A malformed address is an error and leaves the open channel as it was.
  client_.setUrl(sim_.grpcUrl());
  client_.setToken(client_.token());
  for (const char* bad : {"", "127.0.0.1:50051", "http://", "http://host:99999", "http://host:x"})
    EXPECT_THROW(client_.setUrl(std::string(bad)), std::invalid_argument) << bad;
  client_.setUrl(std::nullopt);  // nothing happens
  getTerms();
  EXPECT_TRUE(sim_.received(kGetTerms).back().accepted);
}

TEST_F(ServerLinkTest, MessagesOverFourMebibytesPassBothWays) {
  ASSERT_TRUE(login());
  const std::string big(5 * 1024 * 1024, 'x');
  auto upload = [this, &big]() -> asio::awaitable<api::v1::SalesData> {
    api::v1::SalesData request;
    *request.mutable_common() = client_.createCommon("g00.business.v1", "business.uploadSales");
    request.mutable_content()->add_saleshistory()->set_tableid(big);
    std::function<asio::awaitable<api::v1::SalesData>()> call = [this, request] {
      return client_.call(&api::v1::BusinessService::Stub::UploadSales, request);
    };
    auto reply = co_await client_.tryRequest(call);
    co_return reply;
  };
  const api::v1::SalesData echoed = onEngine(upload());
  ASSERT_EQ(echoed.content().saleshistory_size(), 1);
  EXPECT_EQ(echoed.content().saleshistory(0).tableid().size(), big.size());
  const auto received = sim_.received("/api.v1.BusinessService/UploadSales");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_GT(received[0].bytes.size(), big.size());
}

}  // namespace
}  // namespace pelmo::testing
