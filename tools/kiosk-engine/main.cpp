// Engine console: runs engine commands from a shell on one engine.
//
//   kiosk-engine --data DIR invoke COMMAND [JSON]   one command, one response line
//   kiosk-engine --data DIR repl                    one {"command", "params"} object per line
//   kiosk-engine --answer-pay --data DIR repl       the same, answering the card page ("PAY"
//                                                   showPage) with "tender.processPayment" at
//                                                   once, as the kiosk app does
//   kiosk-engine escpos                             printer markup on standard input, the
//                                                   printer's bytes on standard output
//   kiosk-engine print PORT [BAUD]                  printer markup on standard input, printed
//                                                   on the serial printer at PORT
//
// Every answer is the command's response map as one JSON line on standard output, with
// secret entries masked; input it cannot use gets a 400 response line instead. Engine log
// lines go to standard error. The data folder is created when missing.
#include <charconv>
#include <exception>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "DataFolder.h"
#include "Engine.h"
#include "EngineDomains.h"
#include "Util/PrivateFiles.h"
#include "device/serviceprint/format/EpsonPrintFormat.h"
#include "device/serviceprint/serial/SerialPrinter.h"
#include "pelmo/ApiException.h"
#include "pelmo/CallLog.h"
#include "pelmo/Pelmo.h"
#include "pelmo/Utils.h"

namespace {

using pelmo::Json;

constexpr const char* kUsage =
    "usage: kiosk-engine --data DIR invoke COMMAND [JSON]\n"
    "       kiosk-engine [--answer-pay] --data DIR repl\n"
    "       kiosk-engine escpos <MARKUP\n"
    "       kiosk-engine print PORT [BAUD] <MARKUP\n";

// Input the console cannot run; becomes a 400 response line.
struct BadInput {
  std::string message;
};

void printLine(const Json& response) {
  std::cout << pelmo::CallLog::masked(response).dump(-1, ' ', false, Json::error_handler_t::replace)
            << std::endl;
}

void printBadInput(const BadInput& bad) {
  printLine(Json{{"common", {{"resCode", 400}, {"resMessage", bad.message}}}});
}

// The text may hold secrets, so the error names a position, never the text itself.
Json parseJson(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& error) {
    throw BadInput{"Bad JSON at byte " + std::to_string(error.byte)};
  }
}

Json checkedParams(Json params) {
  if (!params.is_null() && !params.is_object()) throw BadInput{"\"params\" must be a map"};
  return params;
}

// Runs one command on the engine thread and waits for its response map.
Json run(const std::string& command, Json params) {
  auto done = std::make_shared<std::promise<Json>>();
  auto answer = done->get_future();
  pelmo::Engine::instance().post([done, command, params = std::move(params)] {
    pelmo::Pelmo::invoke(command, params).then([done](std::exception_ptr error, const Json& map) {
      if (error) {
        done->set_exception(error);
      } else {
        done->set_value(map);
      }
    });
  });
  return answer.get();
}

int invokeOnce(const std::string& command, const std::optional<std::string>& paramsText) {
  Json params;
  try {
    if (paramsText) params = checkedParams(parseJson(*paramsText));
  } catch (const BadInput& bad) {
    printBadInput(bad);
    return 2;
  }
  printLine(run(command, std::move(params)));
  return 0;
}

int repl() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      Json request = parseJson(line);
      auto command = request.is_object() ? request.find("command") : request.end();
      if (command == request.end() || !command->is_string()) {
        throw BadInput{"Each line must be a JSON object with a text \"command\""};
      }
      auto params = request.find("params");
      printLine(run(command->get<std::string>(),
                    checkedParams(params == request.end() ? Json() : *params)));
    } catch (const BadInput& bad) {
      printBadInput(bad);
    }
  }
  return 0;
}

std::string readAll(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Developer mode: the exact bytes a printer would get for the markup; needs no data folder.
int escpos() {
  const auto bytes = pelmo::serviceprint::EpsonPrintFormat().print(readAll(std::cin));
  std::cout.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
  std::cout.flush();
  return std::cout ? 0 : 1;
}

// Developer mode: one print job on a serial printer, through the engine's worker pool.
int print(const std::string& port, std::optional<int> baud) {
  auto job = pelmo::serviceprint::SerialPrinter::print(readAll(std::cin), port, baud);
  auto done =
      asio::co_spawn(pelmo::Engine::instance().executor(), std::move(job), asio::use_future);
  int status = 0;
  try {
    done.get();
  } catch (const pelmo::ApiException& failure) {
    std::cerr << "kiosk-engine: " << failure.resCode() << " " << failure.what() << "\n";
    status = 1;
  }
  pelmo::Engine::instance().shutdown();
  return status;
}

int usage(const std::string& problem) {
  std::cerr << "kiosk-engine: " << problem << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> data;
  bool answerPay = false;
  int at = 1;
  while (at < argc && std::string(argv[at]).rfind("--", 0) == 0) {
    std::string option = argv[at];
    if (option == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (option == "--answer-pay") {
      answerPay = true;
      ++at;
      continue;
    }
    if (option != "--data" || at + 1 >= argc) return usage("unknown option " + option);
    data = argv[at + 1];
    at += 2;
  }
  if (!data && at < argc && std::string(argv[at]) == "escpos") {
    return at + 1 == argc ? escpos() : usage("bad arguments for escpos");
  }
  if (!data && at < argc && std::string(argv[at]) == "print") {
    const int rest = argc - at - 1;
    if (rest != 1 && rest != 2) return usage("bad arguments for print");
    std::optional<int> baud;
    if (rest == 2) {
      const std::string text = argv[at + 2];
      int value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
        return usage("BAUD must be a positive whole number");
      }
      baud = value;
    }
    return print(argv[at + 1], baud);
  }
  if (!data || data->empty()) return usage("--data DIR is required");
  if (at >= argc) return usage("no mode given");
  std::string mode = argv[at++];
  const int rest = argc - at;
  if (!(mode == "invoke" && (rest == 1 || rest == 2)) && !(mode == "repl" && rest == 0)) {
    return usage("bad arguments for " + mode);
  }

  // The data folder holds databases, preferences and documents: owner-only.
  try {
    if (pelmo::PrivateFiles::keepFolderPrivate(*data))
      std::cerr << "kiosk-engine: warning: " << data->string()
                << " was open to other users: narrowed to its owner (0700)\n";
  } catch (const std::exception& error) {
    return usage("cannot use data folder " + data->string() + ": " + error.what());
  }
  pelmo::DataFolder::set(std::filesystem::absolute(*data));
  pelmo::installEngineDomains();
  pelmo::EventSubscription pay;
  if (answerPay) {
    pay = pelmo::Engine::instance().run([] {
      return pelmo::Pelmo::listenEvent("PAY", [](const Json& event) {
        if (event.value("type", "") != "showPage") return;
        Json params = event;
        params.erase("type");
        std::cerr << "kiosk-engine: card page answered with tender.processPayment\n";
        pelmo::Pelmo::invoke("tender.processPayment", params);
      });
    });
  }

  int status = 0;
  try {
    if (mode == "invoke") {
      status =
          invokeOnce(argv[at], rest == 2 ? std::optional<std::string>(argv[at + 1]) : std::nullopt);
    } else {
      status = repl();
    }
  } catch (const std::exception& failure) {
    std::cerr << "kiosk-engine: " << failure.what() << "\n";
    status = 1;
  }
  if (answerPay) pelmo::Engine::instance().run([&pay] { pay.cancel(); });
  pelmo::Engine::instance().shutdown();
  return status;
}
