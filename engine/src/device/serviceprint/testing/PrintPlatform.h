// Test platform for printing: answers "device.print" (recording each page, or failing the
// pages whose markup contains a given text with the printer's message), the job status and
// "device.nextPrint". A page can also go to a real serial port through the serial printer.
// Installs itself, with platform calls switched on, for its lifetime. Engine thread only.
#pragma once

#include <asio.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine.h"
#include "device/serviceprint/serial/SerialPrinter.h"
#include "pelmo/Pelmo.h"
#include "pelmo/PelmoPayApiPlatform.h"

namespace pelmo::testing {

class PrintPlatform : public PelmoPayApiPlatform {
 public:
  struct Call {
    std::string name;
    Json params;
  };

  // Everything the platform was asked, in order.
  std::vector<Call> calls;
  // Pages whose markup contains the key fail with the value as the printer's message.
  std::map<std::string, std::string> failures;
  // When set, "device.print" writes each page to this port.
  std::optional<std::string> port;
  Json jobStatus = Json::object();

  static std::shared_ptr<PrintPlatform> install() {
    auto platform = std::make_shared<PrintPlatform>();
    PelmoPayApiPlatform::setInstance(platform);
    Pelmo::overrideTestRun(false);
    return platform;
  }
  static void uninstall() { Pelmo::overrideTestRun(std::nullopt); }

  std::vector<std::string> printed() const {
    std::vector<std::string> pages;
    for (const Call& call : calls)
      if (call.name == "device.print") pages.push_back(call.params["data"].get<std::string>());
    return pages;
  }

  asio::awaitable<Json> invokeMethod(std::string name, Json params) override {
    calls.push_back({name, params});
    // Answer on a later turn of the loop, so that other work can run in between.
    co_await asio::post(Engine::instance().executor(), asio::use_awaitable);
    if (name == "device.print") {
      const std::string data = params["data"].get<std::string>();
      for (const auto& [key, message] : failures)
        if (data.find(key) != std::string::npos) co_return answer(500, message);
      if (port) {
        try {
          co_await serviceprint::SerialPrinter::print(data, *port, 9600);
        } catch (const std::exception& error) {
          co_return answer(500, error.what());
        }
      }
      co_return answer(200, "success");
    }
    if (name == "device.printerJobStatus") {
      Json reply = answer(200, "success");
      reply["content"] = jobStatus;
      co_return reply;
    }
    co_return answer(200, "success");
  }

  static Json answer(int code, const std::string& message) {
    return Json{{"common", {{"resCode", code}, {"resMessage", message}}}};
  }
};

}  // namespace pelmo::testing
