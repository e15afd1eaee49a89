/*
 * Dispatches the sync domain's commands by name and routes each server message to its handler.
 * invoke picks a handler per name, wrapping quick ones in `later` so that their work and parameter
 * checks run inside the returned coroutine. initNotification subscribes to the client's message
 * stream. Each arriving Content becomes a notification map through notificationMap, and
 * processNotification reads the map's "data" command. A pause or resume happens at once; downloads
 * and cancellations start without being awaited, and startWithoutWaiting only logs their failures.
 */
#include "sync/Sync.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "Engine.h"
#include "Util/Clock.h"
#include "Util/MyPrefs.h"
#include "Util/TLog.h"
#include "grpc/GRpcClient.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"
#include "pelmo/Utils.h"
#include "pelmo/PeerJson.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "gRPC";

// The work runs on the engine executor and its result never reaches the caller. The completion
// handler rethrows a failure only to read it, then logs it as "what: message", or as "what:
// unknown error" when it is not a std::exception.
void startWithoutWaiting(asio::awaitable<void> work, std::string what) {
  asio::co_spawn(Engine::instance().executor(), std::move(work),
                 [what = std::move(what)](std::exception_ptr error) {
                   if (!error) return;
                   try {
                     std::rethrow_exception(error);
                   } catch (const std::exception& e) {
                     TLog::e(kTag, what + ": " + e.what());
                   } catch (...) {
                     TLog::e(kTag, what + ": unknown error");
                   }
                 });
}

// A text parameter: absent or null gives the empty text; anything but a text is refused.
std::string textParam(const Json& params, const char* key) {
  // Params that are not an object, including null, give the empty text for every key, so absent
  // optional texts never throw.
  if (!params.is_object() || !params.contains(key) || params[key].is_null()) return {};
  if (!params[key].is_string())
    throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a text");
  return params[key].get<std::string>();
}

// The pause length: none when absent or null; a whole number of minutes otherwise.
std::optional<std::int64_t> pauseMinutes(const Json& data) {
  // An integer passes unchanged. For example, 30 gives 30, a null or absent value gives no end,
  // and a text such as "30" throws.
  if (!data.contains("minutes") || data["minutes"].is_null()) return std::nullopt;
  const Json& minutes = data["minutes"];
  if (minutes.is_number_integer()) return minutes.get<std::int64_t>();
  if (minutes.is_number_float()) {
    const double value = minutes.get<double>();
    // A float passes only when it is finite, whole and under 1e12 in size: 30.0 gives 30, while
    // 2.5 or NaN throws.
    if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 1e12)
      return static_cast<std::int64_t>(value);
  }
  throw std::invalid_argument("Pause \"minutes\" is not a whole number: " + minutes.dump());
}

// Commands that answer later still read their parameters inside the coroutine, so a
// refusal reaches the caller the same way as any other failure of the command.
template <class Work>
asio::awaitable<Json> later(Work work) {
  // asio::awaitable starts suspended, so work() runs only when the answer is awaited, after invoke
  // has returned.
  Json answer = work();
  co_return answer;
}

}  // namespace

// Names are tested in order and the first match wins. Handlers return a ready Json, a coroutine or
// a `later` wrapper, and all become Domain::Answer. An unknown name throws at once, not inside a
// coroutine.
Domain::Answer Sync::invoke(const std::string& method, const Json& params) {
  // Exact, case-sensitive names.
  if (method == "listServers") return later([] { return listServers(); });
  if (method == "clearAuth") return clearAuth();
  if (method == "setAuth") return setAuth(params);
  if (method == "getAuth") return later([] { return getAuth(); });
  // params is captured by copy because the lambda runs after invoke has returned.
  if (method == "getAuthStore") return later([params] { return getAuthStore(params); });
  if (method == "getRegistrationInfo") return getRegistrationInfo(params);
  if (method == "getAvailableStores") return getAvailableStores();
  if (method == "getAvailableTerminals") return getAvailableTerminals(params);
  if (method == "getTerms") return getTerms();
  if (method == "registerApp") return registerApp(params);
  if (method == "downloadTables") return downloadTables();
  if (method == "login") return login();
  if (method == "initGrpc")
    return later([] {
      // _initGrpc returns nothing, so this command answers success whenever it does not throw. The
      // platform's ext.init result is only logged.
      _initGrpc();
      return Utils::bizResponse(200, "success");
    });
  if (method == "getStatus") return later([] { return getStatus(); });
  if (method == "startApp") return startApp(params);
  if (method == "intentSend") return intentSend(params);
  if (method == "setEmployee") return setEmployee(params);
  if (method == "initNotification") return initNotification(params);
  if (method == "sendMessage") return sendMessage(params);
  if (method == "downloadSales") return downloadSales();
  if (method == "uploadNow") return uploadNow();
  if (method == "updateApp") return updateApp(params);
  throw ApiException(501, "Not implemented");
}

// Without a token it answers 500 and subscribes nothing.
Json Sync::initNotification(const Json& /*params*/) {
  GRpcClient& client = gRpcClient();
  if (!client.token()) return Utils::bizResponse(500, "gRPC not initialized");
  // No push-message service on this platform: the stream is the only message road, and
  // "firebaseOptions" is not used.
  _updateToken(std::string());
  // The stream handler holds only a weak reference, so messages arriving after this Sync is gone
  // are dropped.
  std::weak_ptr<Sync> self = weak_from_this();
  client.listenMessage([self](const api::v1::Notification::Content& content) {
    if (auto sync = self.lock()) sync->processNotification(notificationMap(content));
  });
  return Utils::bizResponse(200, "success");
}

// A missing or null "to" answers 400 without throwing. Any other field of the wrong kind throws
// from textParam.
asio::awaitable<Json> Sync::sendMessage(Json params) {
  if (!params.is_object() || !params.contains("to") || params["to"].is_null())
    co_return Utils::bizResponse(400, "To field required");
  GRpcClient::OutgoingMessage message;
  message.to = textParam(params, "to");
  message.title = textParam(params, "title");
  message.content = textParam(params, "content");
  message.data = textParam(params, "data");
  message.startTime = textParam(params, "startTime");
  message.endTime = textParam(params, "endTime");
  // Only a JSON boolean is accepted; 1 or "true" throw. When the value is absent or null, urgent
  // keeps the value OutgoingMessage gives it.
  if (params.contains("urgent") && !params["urgent"].is_null()) {
    if (!params["urgent"].is_boolean())
      throw std::invalid_argument("Parameter \"urgent\" must be true or false");
    message.urgent = params["urgent"].get<bool>();
  }
  const bool sent = co_await gRpcClient().sendMessage(std::move(message));
  co_return sent ? Utils::bizResponse(200, "success") : Utils::bizResponse(500, "fail");
}

Json Sync::notificationMap(const api::v1::Notification::Content& c) {
  auto orNull = [](const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); };
  Json map = Json::object();
  map["id"] = c.id();
  map["from"] = c.from();
  map["to"] = c.to();
  map["title"] = orNull(c.title());
  map["content"] = orNull(c.content());
  map["data"] = orNull(c.data());
  map["urgent"] = c.urgent();
  return map;
}

void Sync::processNotification(const Json& notification) {
  // A missing or non-text id becomes the empty text, which _cancelOrder still reports to the
  // server.
  const std::string id =
      notification.contains("id") && notification["id"].is_string() ? notification["id"].get<std::string>() : "";
  // Absent or non-text data parses as an empty object, so such a message falls through to the
  // NOTICE event. Data that parses to anything but an object, such as "[1]", throws.
  std::string text = "{}";
  if (notification.contains("data") && notification["data"].is_string())
    text = notification["data"].get<std::string>();
  const Json data = parsePeerJson(text);
  if (!data.is_object()) throw std::invalid_argument("Message data is not a JSON object: " + text);

  const std::string cmd =
      data.contains("cmd") && data["cmd"].is_string() ? data["cmd"].get<std::string>() : "";
  // Only changeTerminalState finishes before this returns. The other three commands are started
  // and left running. Any other command, or none, forwards the whole notification map unchanged.
  if (cmd == "changeTerminalState") {
    _changeTerminalState(data);
  } else if (cmd == "downloadMenus") {
    startWithoutWaiting(_downloadMenus(), "Download menus");
  } else if (cmd == "downloadAll") {
    startWithoutWaiting(_downloadAll(), "Download all tables");
  } else if (cmd == "cancelOrder") {
    startWithoutWaiting(_cancelOrder(id, data), "Cancel order");
  } else {
    Pelmo::sendEvent("NOTICE", notification);
  }
}

void Sync::_changeTerminalState(const Json& data) {
  MyPrefs& prefs = MyPrefs::instance();
  // Only the exact text "pause" pauses; any other or missing state resumes.
  const bool pause = data.contains("state") && data["state"] == "pause";
  if (pause) {
    const std::optional<std::int64_t> minutes = pauseMinutes(data);  // throws before changing
    std::optional<LocalDateTime> end;
    // Minutes 15 sets the end 15 minutes after the clock's now and reports remainingMinutes 15. No
    // minutes stores no end and reports null.
    if (minutes) end = pelmo::Clock::current().now() + std::chrono::minutes(*minutes);
    // A pause without an end clears an earlier end, or it would end by itself.
    prefs.setPauseEndTime(end);
    prefs.setIsPaused(true);
    Json event = Json::object();
    event["state"] = "pause";
    event["remainingMinutes"] = minutes ? Json(*minutes) : Json(nullptr);
    Pelmo::sendEvent("STATE_CHANGE", event);
    return;
  }
  // A resume always clears both the end time and the flag and always sends the event, even when
  // nothing was paused.
  prefs.setPauseEndTime(std::nullopt);
  prefs.setIsPaused(false);
  Json event = Json::object();
  event["state"] = "resume";
  Pelmo::sendEvent("STATE_CHANGE", event);
}

// id and data are taken by value because the coroutine outlives processNotification's arguments.
// Only salesId, amount and cancelMethod are passed on, each as null when missing.
asio::awaitable<void> Sync::_cancelOrder(std::string id, Json data) {
  Json params = Json::object();
  for (const char* key : {"salesId", "amount", "cancelMethod"})
    params[key] = data.contains(key) ? data[key] : Json(nullptr);
  const Reply reply = Pelmo::invoke("tender.cancelPayment", params);
  const Json answer = co_await reply.get();
  const std::string code = std::to_string(Pelmo::resCode(answer));
  const std::string message = Pelmo::resMessage(answer);
  // The report runs as its own detached coroutine with its own copies of the texts. A failing
  // report is only logged and does not fail the cancellation.
  startWithoutWaiting(
      [](std::string id, std::string code, std::string message) -> asio::awaitable<void> {
        co_await gRpcClient().updateMessageState(std::move(id), std::move(code),
                                                 std::move(message));
      }(std::move(id), code, message),
      "Update message state");
}

// The event is sent only after downloadTables returns without throwing.
asio::awaitable<void> Sync::_downloadAll() {
  co_await gRpcClient().downloadTables();
  Json event = Json::object();
  event["state"] = "allDownload";
  Pelmo::sendEvent("STATE_CHANGE", event);
}

asio::awaitable<void> Sync::_downloadMenus() {
  co_await gRpcClient().downloadMenuTables();
  Json event = Json::object();
  event["state"] = "menuDownload";
  Pelmo::sendEvent("STATE_CHANGE", event);
}

// nullopt does nothing. Any present token, even an empty one, is sent without waiting.
void Sync::_updateToken(const std::optional<std::string>& token) {
  if (!token) return;
  startWithoutWaiting(gRpcClient().updateFirebaseToken(*token), "Update firebase token");
}

}  // namespace pelmo
