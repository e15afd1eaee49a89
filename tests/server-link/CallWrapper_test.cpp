// Retry, re-login, reconnect and error rules of the call wrapper, with statuses
// scripted in the back-office simulator and the reconnect pause on a hand clock.
#include <api/v1/sync_messages.pb.h>

#include <stdexcept>

#include "ServerLinkFixture.h"

namespace pelmo::testing {
namespace {

using grpc::StatusCode;
using std::chrono::seconds;

// None leaves no re-login callback, LogsIn logs in again with the right password, and Fails uses a
// wrong one so the login reports false.
enum class Relogin { None, LogsIn, Fails };

class CallWrapperTest : public ServerLinkTest {
 protected:
  void installRelogin(Relogin mode) {
    relogins_ = 0;
    if (mode == Relogin::None) {
      client_.setReloginCallback(nullptr);
      return;
    }
    const std::string password =
        mode == Relogin::LogsIn ? backoffice::Credentials().password : "wrong";
    // The callback counts its calls in relogins_ and returns the login's result; password is
    // captured by value because the callback outlives installRelogin.
    client_.setReloginCallback([this, password]() -> asio::awaitable<bool> {
      ++relogins_;
      const backoffice::Credentials c;
      const bool ok = co_await client_.login(c.domain, c.id, password, c.userType);
      co_return ok;
    });
  }

  int relogins_ = 0;
};

// Builds a step that fails with the given gRPC status and the message "scripted", which the error
// tests expect to reach GRpcException unchanged.
backoffice::Step failWith(StatusCode code) {
  backoffice::Step step;
  step.status = code;
  step.message = "scripted";
  return step;
}

// Builds a step that only waits, used to outlast a deadline.
backoffice::Step delayed(std::chrono::milliseconds delay) {
  backoffice::Step step;
  step.delay = delay;
  return step;
}

// A stream that sends these messages and then ends.
backoffice::Step streamThenEnd(std::vector<std::string> messages) {
  backoffice::Step step;
  step.stream = std::move(messages);
  // hold set to false ends the stream after its messages instead of keeping it open.
  step.hold = false;
  return step;
}

TEST_F(CallWrapperTest, RetryReloginAndErrorRules) {
  struct Case {
    const char* name;
    std::vector<StatusCode> statuses;  // of consecutive calls; later calls succeed
    Relogin relogin;
    const char* outcome;  // "ok" or the GRpcException code
    size_t calls;
    int relogins;
  };
  // Numeric outcomes are gRPC status numbers: 13 is INTERNAL, 7 is PERMISSION_DENIED and 5 is
  // NOT_FOUND. For example, in "internal then re-login", call 1 fails with INTERNAL and is
  // retried, call 2 fails with UNAUTHENTICATED and triggers the re-login, and call 3 succeeds,
  // giving 3 calls and 1 re-login. After a failed re-login, PERMISSION_DENIED keeps "7" while
  // UNAUTHENTICATED becomes "EC0001".
  const Case cases[] = {
      {"internal is retried once", {StatusCode::INTERNAL}, Relogin::None, "ok", 2, 0},
      {"internal twice fails",
       {StatusCode::INTERNAL, StatusCode::INTERNAL},
       Relogin::None,
       "13",
       2,
       0},
      {"unauthenticated without callback",
       {StatusCode::UNAUTHENTICATED},
       Relogin::None,
       "EC0001",
       1,
       0},
      {"permission denied, re-login helps",
       {StatusCode::PERMISSION_DENIED},
       Relogin::LogsIn,
       "ok",
       2,
       1},
      {"unauthenticated, re-login helps",
       {StatusCode::UNAUTHENTICATED},
       Relogin::LogsIn,
       "ok",
       2,
       1},
      {"re-login fails", {StatusCode::UNAUTHENTICATED}, Relogin::Fails, "EC0001", 1, 1},
      {"permission denied, re-login fails",
       {StatusCode::PERMISSION_DENIED},
       Relogin::Fails,
       "7",
       1,
       1},
      {"second attempt unreachable",
       {StatusCode::UNAUTHENTICATED, StatusCode::UNAVAILABLE},
       Relogin::LogsIn,
       "EC9999",
       2,
       1},
      {"no internal retry after a re-login",
       {StatusCode::UNAUTHENTICATED, StatusCode::INTERNAL},
       Relogin::LogsIn,
       "13",
       2,
       1},
      {"internal then re-login",
       {StatusCode::INTERNAL, StatusCode::UNAUTHENTICATED},
       Relogin::LogsIn,
       "ok",
       3,
       1},
      {"unavailable", {StatusCode::UNAVAILABLE}, Relogin::LogsIn, "EC9999", 1, 0},
      {"other status keeps its number", {StatusCode::NOT_FOUND}, Relogin::LogsIn, "5", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case logs in afresh and installs its own callback, so one case's token or callback does
    // not decide the next case.
    ASSERT_TRUE(login());
    installRelogin(c.relogin);
    std::vector<backoffice::Step> steps;
    for (StatusCode status : c.statuses) steps.push_back(failWith(status));
    sim_.script(kGetTerms, steps);
    // The simulator's record grows across cases, so calls are counted from this baseline.
    const size_t before = sim_.received(kGetTerms).size();

    std::string outcome = "ok";
    try {
      const auto terms = getTerms();
      EXPECT_EQ(terms.common().rescode(), "00");
    } catch (const GRpcException& error) {
      outcome = error.code();
      // Every failure here comes from failWith, so its message must pass through unchanged.
      EXPECT_EQ(error.message(), "scripted");
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(sim_.received(kGetTerms).size() - before, c.calls);
    EXPECT_EQ(relogins_, c.relogins);
    sim_.script(kGetTerms, {});
  }
}

TEST_F(CallWrapperTest, AForgottenTokenIsRenewedByTheReloginCallback) {
  ASSERT_TRUE(login());
  installRelogin(Relogin::LogsIn);
  sim_.revokeTokens();  // the server no longer knows the token: a real UNAUTHENTICATED
  // The first GetTerms is rejected; the callback logs in and the call is repeated.
  getTerms();
  EXPECT_EQ(relogins_, 1);
  const auto calls = sim_.received(kGetTerms);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].accepted);
  EXPECT_TRUE(calls[1].accepted);
  EXPECT_EQ(calls[1].authorization, "Bearer " + sim_.issuedTokens().back());
  // The renewal issued a new token rather than reusing the revoked one.
  EXPECT_NE(sim_.issuedTokens().front(), sim_.issuedTokens().back());
}

TEST_F(CallWrapperTest, OtherErrorsPassThroughUnchanged) {
  // A request function's own error, also on a reconnecting call.
  for (bool reconnect : {false, true}) {
    auto work = [this, reconnect]() -> asio::awaitable<int> {
      // The unreachable co_return makes the lambda a coroutine, so the throw happens only when
      // tryRequest awaits it.
      std::function<asio::awaitable<int>()> request = []() -> asio::awaitable<int> {
        throw std::out_of_range("not a gRPC error");
        co_return 0;
      };
      const int value = co_await client_.tryRequest(request, reconnect);
      co_return value;
    };
    // tryRequest is expected to rethrow std::out_of_range unchanged, both with and without
    // reconnect.
    EXPECT_THROW(onEngine(work()), std::out_of_range);
  }
  // A call before any channel is open.
  GRpcBaseClient unopened;
  auto work = [&unopened]() -> asio::awaitable<api::v1::Terms> {
    std::function<asio::awaitable<api::v1::Terms>()> request = [&unopened] {
      return unopened.call(&api::v1::BusinessService::Stub::GetTerms, api::v1::Empty());
    };
    auto terms = co_await unopened.tryRequest(request);
    co_return terms;
  };
  // A call with no channel open is expected to fail with std::logic_error rather than a gRPC
  // error.
  EXPECT_THROW(onEngine(work()), std::logic_error);
}

TEST_F(CallWrapperTest, AnExpiredPerCallDeadlineIsStatusFour) {
  ASSERT_TRUE(login());
  // The one-minute delay far outlasts the 200 ms per-call timeout set below.
  sim_.script("/api.v1.BusinessService/IsVoidBlocked", {delayed(std::chrono::minutes(1))});
  auto work = [this]() -> asio::awaitable<api::v1::Empty> {
    api::v1::VoidBlock request;
    *request.mutable_common() = client_.createCommon("g00.business.v1", "isVoidBlocked");
    std::function<asio::awaitable<api::v1::Empty>()> call = [this, request] {
      return client_.call(&api::v1::BusinessService::Stub::IsVoidBlocked, request,
                          {.timeout = std::chrono::milliseconds(200)});
    };
    auto reply = co_await client_.tryRequest(call);
    co_return reply;
  };
  try {
    onEngine(work());
    ADD_FAILURE() << "the deadline did not end the call";
  } catch (const GRpcException& error) {
    // Status 4 is gRPC's DEADLINE_EXCEEDED.
    EXPECT_EQ(error.code(), "4");
  }
}

// A server that stops answering never holds a background task forever: calls without
// options of their own end by the client's deadlines, the stream's being the longer.
TEST_F(CallWrapperTest, EveryCallEndsByTheClientsDeadlines) {
  using api::v1::Notification;
  using api::v1::NotificationService;
  {
    GRpcBaseClient fresh;
    EXPECT_EQ(fresh.unaryDeadline(), GRpcBaseClient::kDefaultUnaryDeadline);
    EXPECT_EQ(fresh.streamDeadline(), GRpcBaseClient::kDefaultStreamDeadline);
    EXPECT_LT(fresh.unaryDeadline(), fresh.streamDeadline());
    // A zero or negative deadline is expected to be ignored, which leaves both defaults in place.
    fresh.setDeadlines(std::chrono::milliseconds(0), std::chrono::milliseconds(-1));
    EXPECT_EQ(fresh.unaryDeadline(), GRpcBaseClient::kDefaultUnaryDeadline);
    EXPECT_EQ(fresh.streamDeadline(), GRpcBaseClient::kDefaultStreamDeadline);
  }
  ASSERT_TRUE(login());
  // The deadlines are 200 ms for unary calls and 300 ms for streams, both far shorter than the
  // scripted one-minute waits.
  client_.setDeadlines(std::chrono::milliseconds(200), std::chrono::milliseconds(300));
  sim_.script("/api.v1.BusinessService/IsVoidBlocked", {delayed(std::chrono::minutes(1))});
  backoffice::Step silentStream;
  silentStream.hold = true;  // opened, then nothing more for a minute
  silentStream.delay = std::chrono::minutes(1);
  sim_.script("/api.v1.NotificationService/ListenMessage", {silentStream});

  auto unary = [this]() -> asio::awaitable<api::v1::Empty> {
    api::v1::VoidBlock request;
    *request.mutable_common() = client_.createCommon("g00.business.v1", "isVoidBlocked");
    std::function<asio::awaitable<api::v1::Empty>()> call = [this, request] {
      return client_.call(&api::v1::BusinessService::Stub::IsVoidBlocked, request);
    };
    auto reply = co_await client_.tryRequest(call);
    co_return reply;
  };
  auto stream = [this]() -> asio::awaitable<std::vector<Notification>> {
    Notification opening;
    *opening.mutable_common() = client_.createCommon("g00.pandro.v1", "listenMessage");
    std::function<asio::awaitable<std::vector<Notification>>()> listen = [this, opening] {
      return client_.exchange(&NotificationService::Stub::ListenMessage,
                              std::vector<Notification>(1, opening));
    };
    auto replies = co_await client_.tryRequest(listen);
    co_return replies;
  };
  // The two calls run in turn, and each must end with status 4 at its deadline rather than wait
  // out the minute.
  const std::function<void()> calls[] = {[&] { onEngine(unary()); }, [&] { onEngine(stream()); }};
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "the deadline did not end the call";
    } catch (const GRpcException& error) {
      EXPECT_EQ(error.code(), "4");
    }
  }
}

TEST_F(CallWrapperTest, AReconnectingCallStartsAgainAtLeastThirtySecondsApart) {
  using api::v1::Notification;
  using api::v1::NotificationService;
  constexpr const char* kListen = "/api.v1.NotificationService/ListenMessage";
  ASSERT_TRUE(login());

  auto message = [](const char* id) {
    Notification n;
    n.mutable_content()->set_id(id);
    return n.SerializeAsString();
  };
  // Traced with the durations below: attempt 0 runs 45 s and ends, and the call reconnects at
  // once. Attempt 1 fails with INTERNAL after 10 s and is retried at once. Attempt 2 fails with
  // INTERNAL again, so a 30 s pause follows. Attempt 3 fails with UNAVAILABLE at 0 s, which brings
  // another pause. Attempt 4 runs 31 s, and the call reconnects at once.
  sim_.script(kListen, {
                           streamThenEnd({message("m1")}),     // ran 45 s: again at once
                           failWith(StatusCode::INTERNAL),     // retried at once
                           failWith(StatusCode::INTERNAL),     // only once: pause
                           failWith(StatusCode::UNAVAILABLE),  // pause
                           streamThenEnd({message("m2")}),     // ran 31 s: no pause
                       });
  // Each duration is advanced on the hand clock before its attempt starts, so the wrapper sees
  // that attempt take that long.
  const std::vector<seconds> durations = {seconds(45), seconds(10), seconds(10), seconds(0),
                                          seconds(31)};

  struct Stop : std::exception {};
  std::vector<std::string> heard;
  int attempt = 0;
  LogCapture log;
  auto work = [&]() -> asio::awaitable<int> {
    Notification opening;
    *opening.mutable_common() = client_.createCommon("g00.pandro.v1", "listenMessage");
    std::function<asio::awaitable<int>()> listen = [&]() -> asio::awaitable<int> {
      // The sixth attempt throws Stop, which is not a gRPC error, so tryRequest passes it out and
      // the reconnect loop ends.
      if (attempt == 5) throw Stop();
      clock_->advance(durations.at(attempt++));
      std::vector<Notification> requests(1, opening);
      auto replies =
          co_await client_.exchange(&NotificationService::Stub::ListenMessage, std::move(requests));
      for (const auto& reply : replies) heard.push_back(reply.content().id());
      co_return 0;
    };
    const int ended = co_await client_.tryRequest(listen, true);
    co_return ended;
  };
  EXPECT_THROW(onEngine(work()), Stop);

  EXPECT_EQ(heard, (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(sim_.received(kListen).size(), 5u);
  // Only attempts 2 and 3 end in a pause: both ran under 30 s and failed after the single internal
  // retry was already spent.
  EXPECT_EQ(clock_->sleeps, (std::vector<seconds>{seconds(30), seconds(30)}));
  EXPECT_EQ(log.count("Retry to grpc request when an internal error occurred"), 1);
  EXPECT_EQ(log.count("Wait 30 sec to avoid reconnecting too quickly"), 2);
  // The four reconnects follow attempts 0, 2, 3 and 4. Attempt 1's failure is the internal retry
  // logged once above, and attempt 3's UNAVAILABLE produces the single error line with status 14.
  EXPECT_EQ(log.count("Reconnecting..."), 4);
  EXPECT_EQ(log.count("GRPC ERROR: [14]scripted"), 1);
}

}  // namespace
}  // namespace pelmo::testing
