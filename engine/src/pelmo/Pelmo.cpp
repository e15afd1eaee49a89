/*
 * Implements the facade. invoke splits "domain.method", asks DomainRegistry for the domain, and
 * either returns the domain's immediate answer or spawns its pending work on the engine executor;
 * every failure becomes an error map. The readers first pass a map or its JSON text through
 * decodedMap, then look at "common" and "content". Named event streams live in a process-wide map,
 * and sendEvent posts each value onto the engine loop, where the stream's cancelled flag decides
 * delivery. Platform calls and events go through PelmoPayApiPlatform::instance, and print-job
 * codes 3000 and 3001 are routed to the print-job handler.
 */
#include "pelmo/Pelmo.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "Engine.h"
#include "Util/Log.h"
#include "Util/TLog.h"
#include "pelmo/ApiException.h"
#include "pelmo/CallLog.h"
#include "pelmo/DomainRegistry.h"
#include "pelmo/PelmoPayApiPlatform.h"
#include "pelmo/PeerJson.h"

namespace pelmo {

namespace detail {
// Shared by the channel map, the posted deliveries and each EventSubscription. closeEvent or a
// newer listener clears open and removes the stream from the map; cancel sets cancelled. Only
// cancelled is checked at delivery, so values queued before a close still arrive.
struct EventStream {
  Pelmo::EventCallback callback;
  bool open = true;
  bool cancelled = false;
};
}  // namespace detail

namespace {

using detail::EventStream;

// Allocated on the heap and never freed, so the map stays alive through static destruction;
// std::less<> permits lookups by other string types.
std::map<std::string, std::shared_ptr<EventStream>, std::less<>>& channels() {
  static auto* all = new std::map<std::string, std::shared_ptr<EventStream>, std::less<>>();
  return *all;
}

Pelmo::PrintJobHandler& printJobHandler() {
  static auto* handler = new Pelmo::PrintJobHandler();
  return *handler;
}

// Left empty, isTestRun falls back to the environment variable.
std::optional<bool>& testRunOverride() {
  static std::optional<bool> value;
  return value;
}

// The response map of a failed command.
Json errorMap(std::exception_ptr error) {
  // An ApiException keeps its code, message (null when it has none) and content. Any other
  // exception becomes code 500 with the error's text and no "content" key.
  Json common = Json::object();
  Json response = Json::object();
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    common["resCode"] = api.resCode();
    common["resMessage"] = api.message() ? Json(*api.message()) : Json(nullptr);
    response["common"] = std::move(common);
    response["content"] = api.content();
    return response;
  } catch (...) {
    common["resCode"] = 500;
    common["resMessage"] = errorText(std::current_exception());
    response["common"] = std::move(common);
    return response;
  }
}

// The domain's later answer, logged; a failure becomes the error map.
asio::awaitable<Json> finish(std::string name, [[maybe_unused]] std::shared_ptr<Domain> domain,
                             asio::awaitable<Json> work) {
  // The unused domain parameter keeps the domain object alive in the coroutine frame until its
  // work ends. A failure is logged and answered as an error map, so whoever awaits the reply never
  // sees the exception.
  std::exception_ptr failure;
  try {
    Json answer = co_await std::move(work);
    Pelmo::_log(name, "<<", answer);
    co_return answer;
  } catch (...) {
    failure = std::current_exception();
  }
  Log::e(name, "Error: " + errorText(failure) + " ");
  co_return errorMap(failure);
}

asio::awaitable<Json> callPlatform(std::shared_ptr<PelmoPayApiPlatform> platform, std::string name,
                                   Json params) {
  // Unlike finish, this lets an exception from the implementation pass through to whoever awaits
  // the reply, as the test with "device.openDrawer" expects.
  Json answer = co_await platform->invokeMethod(name, std::move(params));
  Pelmo::_log("platform:" + name, "<<", answer);
  co_return answer;
}

// Gives platformInvoke the same awaitable type in both branches; asio awaitables start only when
// spawned, so the error is raised on the loop and not inside platformInvoke.
asio::awaitable<Json> fail(std::exception_ptr error) {
  std::rethrow_exception(error);
  co_return nullptr;
}

// at throws std::out_of_range when "common" is missing, so the callers check contains first.
const Json& common(const Json& response) {
  const Json& value = response.at("common");
  if (!value.is_object()) throw std::invalid_argument("\"common\" is not a map");
  return value;
}

// An event that fails to decode, or carries a code other than 3000 or 3001, is forwarded unchanged
// as the "PLATFORM" event. A handler's exception is logged, so it does not reach the platform's
// event callback.
void routePlatformEvent(const Json& event) {
  std::optional<std::int64_t> printCode;
  Json content;
  try {
    Json map = Pelmo::_jsonDecode(event);
    std::int64_t code = Pelmo::resCode(map);
    // resCode throws for a map without an integer code, and _jsonDecode throws for text like "not
    // a response map"; either case lands in the catch below and is forwarded.
    if (code == 3000 || code == 3001) {
      printCode = code;
      content = Pelmo::result(map);
    }
  } catch (...) {
    // Not a response map: it is forwarded as it came.
  }
  if (!printCode) {
    Pelmo::sendEvent("PLATFORM", event);
    return;
  }
  // Missing, null or non-map content reaches the handler as an empty map: 3001 with null content
  // yields "3001 {}".
  if (!content.is_object()) content = Json::object();
  const auto& handler = printJobHandler();
  // Without a handler a print event is dropped with a warning and is not forwarded as "PLATFORM".
  if (!handler) {
    Log::w("Pelmo", "print job event " + std::to_string(*printCode) + " without a printer");
    return;
  }
  try {
    handler(*printCode, content);
  } catch (...) {
    Log::e("Pelmo", "print job event failed: " + errorText(std::current_exception()));
  }
}

}  // namespace

// Only flags the stream; it stays in the map, so sendEvent keeps dropping values for it until
// closeEvent or a new listener replaces it.
void EventSubscription::cancel() {
  if (stream_) stream_->cancelled = true;
}

bool EventSubscription::isActive() const {
  return stream_ && stream_->open && !stream_->cancelled;
}

Reply Pelmo::invoke(const std::string& name, const Json& params) {
  _log(name, ">>", params);
  try {
    // Exactly one dot is allowed: "order.create" gives domain "order" and method "create", while
    // "order" or "a.b.c" get 501 "Bad method". ".x" reaches the registry with an empty name and
    // gets "Bad domain".
    const auto dot = name.find('.');
    if (dot == std::string::npos || name.find('.', dot + 1) != std::string::npos) {
      throw ApiException(501, "Bad method");
    }
    auto domain = DomainRegistry::find(std::string_view(name).substr(0, dot));
    if (!domain) throw ApiException(501, "Bad domain");
    // A throw from the domain is caught below like the refusals above and returned as an immediate
    // error map, which keeps invoke from throwing.
    Domain::Answer answer = domain->invoke(name.substr(dot + 1), params);
    if (auto* now = std::get_if<Json>(&answer)) {
      _log(name, "<<", *now);
      return Reply(std::move(*now));
    }
    return Reply::spawn(
        Engine::instance().executor(),
        finish(name, std::move(domain), std::move(std::get<asio::awaitable<Json>>(answer))));
  } catch (...) {
    auto error = std::current_exception();
    Log::e(name, errorText(error));
    return Reply(errorMap(error));
  }
}

namespace {

// A response as a map (null stays null), without copying one that already is a map: the
// response itself, or the map read from its text into `parsed`.
const Json& decodedMap(const Json& response, Json& parsed) {
  // Null is passed through so that each reader can give its "no response" default. When the map is
  // parsed from text, the returned reference points into the caller's parsed and is valid only
  // while it lives.
  if (response.is_null()) return response;
  if (response.is_string()) {
    // Platform events carry what other programs send: their nesting is capped like a peer's.
    const std::string& text = response.get_ref<const std::string&>();
    bool tooDeep = false;
    parsed = parsePeerJson(text, &tooDeep);
    if (tooDeep) throw std::invalid_argument("Response nests too deeply");
    // The second parse, without a callback, throws the library's parse_error, so callers get the
    // parser's own message for malformed text.
    if (parsed.is_discarded()) parsed = Json::parse(text);  // the parser's own error
    if (!parsed.is_object()) throw std::invalid_argument("Response is not a map");
    return parsed;
  }
  if (!response.is_object()) throw std::invalid_argument("Response is not a map");
  return response;
}

}  // namespace

Json Pelmo::_jsonDecode(const Json& value) {
  Json parsed;
  const Json& map = decodedMap(value, parsed);
  // Moves the map out when it was parsed from text; a map that was passed in is copied.
  return &map == &parsed ? std::move(parsed) : map;
}

Json Pelmo::result(const Json& response, std::optional<std::string_view> key) {
  Json parsed;
  const Json& map = decodedMap(response, parsed);
  if (map.is_null()) return nullptr;
  auto content = map.find("content");
  if (content == map.end()) return nullptr;
  if (!key) return *content;
  // With a key, content that is not a map yields null rather than throwing.
  if (!content->is_object()) return nullptr;
  auto entry = content->find(*key);
  return entry == content->end() ? Json(nullptr) : *entry;
}

std::int64_t Pelmo::resCode(const Json& response) {
  Json parsed;
  const Json& map = decodedMap(response, parsed);
  if (map.is_null() || !map.contains("common")) return 500;
  // A missing resCode reads as null and fails the integer check below; a "common" that is not a
  // map throws inside common().
  const Json& code = common(map).contains("resCode") ? common(map)["resCode"] : Json();
  if (!code.is_number_integer()) throw std::invalid_argument("resCode is not an integer");
  return code.get<std::int64_t>();
}

std::string Pelmo::resMessage(const Json& response) {
  Json parsed;
  const Json& map = decodedMap(response, parsed);
  if (map.is_null() || !map.contains("common")) return {};
  const Json& message = common(map).contains("resMessage") ? common(map)["resMessage"] : Json();
  if (!message.is_string()) throw std::invalid_argument("resMessage is not a text");
  return message.get<std::string>();
}

bool Pelmo::successful(const Json& response) {
  Json parsed;
  const Json& map = decodedMap(response, parsed);
  if (map.is_null() || !map.contains("common")) return false;
  const Json& code = common(map).contains("resCode") ? common(map)["resCode"] : Json();
  // Integer division: 204 / 100 == 2 is success, and 199 gives 1, so it is not. A floating code is
  // truncated the same way: 250.5 / 100 = 2.505, which truncates to 2 and counts as success.
  if (code.is_number_integer()) return code.get<std::int64_t>() / 100 == 2;
  if (code.is_number()) return std::trunc(code.get<double>() / 100) == 2;
  throw std::invalid_argument("resCode is not a number");
}

void Pelmo::sendEvent(const std::string& name, Json value) {
  auto found = channels().find(name);
  // Nothing is queued without a stream in the map, or for one that is already cancelled.
  if (found == channels().end() || found->second->cancelled) return;
  // Posting makes delivery happen later on the loop, never inside this call. The lambda holds the
  // stream itself, so a value sent before a close or a replacement still reaches the old callback,
  // while cancelled is checked again at delivery.
  asio::post(Engine::instance().executor(), [stream = found->second, value = std::move(value)] {
    if (stream->cancelled) return;
    try {
      // A throwing callback is logged, and values posted after it are still delivered.
      stream->callback(value);
    } catch (...) {
      Log::e("Pelmo", "event callback failed: " + errorText(std::current_exception()));
    }
  });
}

EventSubscription Pelmo::listenEvent(const std::string& name, EventCallback callback) {
  // Marks any earlier stream as not open and removes it, so its subscription reports inactive, and
  // the emplace below cannot collide with it.
  closeEvent(name);
  auto stream = std::make_shared<EventStream>();
  stream->callback = std::move(callback);
  channels().emplace(name, stream);
  return EventSubscription(std::move(stream));
}

void Pelmo::closeEvent(const std::string& name) {
  auto found = channels().find(name);
  if (found == channels().end()) return;
  found->second->open = false;
  channels().erase(found);
}

Reply Pelmo::platformInvoke(const std::string& name, const Json& params) {
  // In a test run there is no log line and no platform call; the caller gets an immediate null
  // reply.
  if (isTestRun()) return Reply(Json());
  _log("platform:" + name, ">>", params);
  auto platform = PelmoPayApiPlatform::instance();
  auto work = platform ? callPlatform(std::move(platform), name, params)
                       : fail(std::make_exception_ptr(
                             std::runtime_error("No platform implementation for " + name)));
  return Reply::spawn(Engine::instance().executor(), std::move(work));
}

void Pelmo::initPlatformEvents() {
  // Set only once an instance is obtained. Because the flag stays set, an implementation installed
  // later by setInstance is never subscribed.
  static bool subscribed = false;
  if (subscribed) return;
  auto platform = PelmoPayApiPlatform::instance();
  if (!platform) return;
  subscribed = true;
  platform->listenEvents(routePlatformEvent);
}

void Pelmo::setPrintJobHandler(PrintJobHandler handler) {
  printJobHandler() = std::move(handler);
}

void Pelmo::_log(std::string_view tag, std::string_view arrow, const Json& value) {
  std::string message = " ";
  message += arrow;
  message += ' ';
  // A null value leaves only the arrow; the test's {"pin": "0000"} is logged as " >> {pin:
  // ********}".
  if (!value.is_null()) message += CallLog::textOf(value);
  TLog::dd(tag, message);
}

bool Pelmo::isTestRun() {
  // The environment is read once, on the first call; the override is checked on every call.
  static const bool fromEnvironment = std::getenv(kTestRunVariable) != nullptr;
  return testRunOverride().value_or(fromEnvironment);
}

void Pelmo::overrideTestRun(std::optional<bool> testRun) {
  testRunOverride() = testRun;
}

}  // namespace pelmo
