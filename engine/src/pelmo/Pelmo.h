// The single entry of the engine: runs engine commands ("domain.method") and always answers
// a response map; reads response maps; carries the engine's named event streams; reaches
// the platform implementation.
//
// Only static members. Everything here belongs to the engine thread (see Engine.h): call it
// there, and expect callbacks (event values, completed replies) there, later on the loop and
// never inside the call that caused them. `invoke` never throws: errors become response
// maps. The readers (`result`, `resCode`, `resMessage`, `successful`) accept a map or its
// JSON text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pelmo/Json.h"
#include "pelmo/Reply.h"

namespace pelmo {

namespace detail {
struct EventStream;
}

// One subscriber's hold on an event stream. Cancelling stops delivery at once, values
// already queued included; the stream stays registered and drops what is sent to it.
class EventSubscription {
 public:
  EventSubscription() = default;
  void cancel();
  // False once cancelled, closed or replaced by a newer listener of the same name.
  bool isActive() const;

 private:
  friend class Pelmo;
  explicit EventSubscription(std::shared_ptr<detail::EventStream> stream)
      : stream_(std::move(stream)) {}
  std::shared_ptr<detail::EventStream> stream_;
};

class Pelmo {
 public:
  using EventCallback = std::function<void(const Json& value)>;
  // Receives the printer's job events (codes 3000 started, 3001 finished) and their content.
  using PrintJobHandler = std::function<void(std::int64_t code, const Json& content)>;

  // The environment variable whose presence marks a test run.
  static constexpr const char* kTestRunVariable = "PELMO_TEST_RUN";

  // Runs the command: immediate when the domain answers at once or the command is refused,
  // pending when the domain answers later. Never throws.
  static Reply invoke(const std::string& name, const Json& params = nullptr);

  // The response's "content", or with a key the entry of that content; none when missing.
  static Json result(const Json& response, std::optional<std::string_view> key = std::nullopt);
  // common.resCode; 500 without a response or "common". Throws when it is not an integer.
  static std::int64_t resCode(const Json& response);
  // common.resMessage; empty without a response or "common". Throws when it is not a text.
  static std::string resMessage(const Json& response);
  // resCode / 100 == 2; false without a response or "common". Throws for a non-number.
  static bool successful(const Json& response);
  // None stays none; a text is parsed as JSON; the result must be a map (else throws).
  static Json _jsonDecode(const Json& value);

  // Queues the value on the stream open under the name; drops it when none is open.
  static void sendEvent(const std::string& name, Json value);
  // Opens a new stream under the name for this callback, ending the one open before.
  static EventSubscription listenEvent(const std::string& name, EventCallback callback);
  // Ends the stream open under the name; values already queued on it are still delivered.
  static void closeEvent(const std::string& name);

  // The platform implementation's answer, later; in a test run none at once and no call.
  static Reply platformInvoke(const std::string& name, const Json& params = nullptr);
  // Subscribes once per process to the current platform implementation's events: print-job
  // events go to the print-job handler, every other event becomes the "PLATFORM" event.
  static void initPlatformEvents();
  static void setPrintJobHandler(PrintJobHandler handler);

  // One call-log line: tag, then " ", arrow, " " and the value's text with secrets masked.
  static void _log(std::string_view tag, std::string_view arrow, const Json& value);

  // True when the environment holds kTestRunVariable; read once.
  static bool isTestRun();
  // Overrides isTestRun for tests of the real platform path; nullopt restores the default.
  static void overrideTestRun(std::optional<bool> testRun);
};

}  // namespace pelmo
