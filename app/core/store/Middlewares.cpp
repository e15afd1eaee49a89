#include "store/Middlewares.h"

#include <exception>

#include "pelmo/CallLog.h"
#include "pelmo/Pelmo.h"
#include "platform/AppLog.h"

namespace kiosk {
namespace {

constexpr int kCutLength = 2000;
const QString kServerError = QStringLiteral("Server Error");

pelmo::Json serverErrorMap() {
  return {{"common", {{"resCode", 700}, {"resMessage", "Server Error"}}}};
}

QString describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

QCoro::Task<ActionResult> MenuMiddleware::call(Store&, Action action, Next next) {
  co_return co_await next(std::move(action));
}

QCoro::Task<ActionResult> PayMiddleware::call(Store&, Action action, Next next) {
  co_return co_await next(std::move(action));
}

QCoro::Task<ActionResult> AdminMiddleware::call(Store&, Action action, Next next) {
  co_return co_await next(std::move(action));
}

QCoro::Task<ActionResult> PelmoMiddleware::call(Store& store, Action action, Next next) {
  if (auto* run = std::get_if<RunPelmoApi>(&action)) {
    RunPelmoApi command = *run;
    PelmoApiRes answer = co_await _getRunPelmoApi(store, std::move(command));
    co_return ActionResult{std::move(answer)};
  }
  if (auto* init = std::get_if<GetInitDeviceAction>(&action)) {
    GetInitDeviceAction start = *init;
    PelmoApiRes answer = co_await _getInitDeviceAction(store, std::move(start));
    co_return ActionResult{std::move(answer)};
  }
  co_return co_await next(std::move(action));
}

std::optional<pelmo::Json> PelmoMiddleware::_result(const pelmo::Json& map) {
  try {
    pelmo::Json content = pelmo::Pelmo::result(map);
    if (content.is_null()) return std::nullopt;
    return content;
  } catch (...) {
    return std::nullopt;
  }
}

bool PelmoMiddleware::_checkSuccess(const pelmo::Json& map) {
  try {
    return pelmo::Pelmo::successful(map);
  } catch (...) {
    return false;
  }
}

QString PelmoMiddleware::_resMessage(const pelmo::Json& map) {
  try {
    return QString::fromStdString(pelmo::Pelmo::resMessage(map));
  } catch (...) {
    return kServerError;
  }
}

int PelmoMiddleware::_checkResCode(const pelmo::Json& map) {
  try {
    return static_cast<int>(pelmo::Pelmo::resCode(map));
  } catch (...) {
    return 700;
  }
}

QString PelmoMiddleware::_logText(const pelmo::Json& value) {
  const QString text = QString::fromStdString(
      pelmo::CallLog::masked(value).dump(2, ' ', false, pelmo::Json::error_handler_t::replace));
  // Cut by characters, never inside one.
  const QList<uint> points = text.toUcs4();
  if (points.size() <= kCutLength) return text;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), kCutLength) +
         QStringLiteral(" ...");
}

QCoro::Task<pelmo::Json> PelmoMiddleware::_fetch(Store& store, QString method, pelmo::Json params) {
  pelmo::Json answer;
  try {
    answer = co_await engine_.call(method, params, &store);
  } catch (...) {
    const QString why = describe(std::current_exception());
    AppLog::error([why] { return why; });
    co_return serverErrorMap();
  }
  if (!answer.is_object()) {
    AppLog::error([] { return QStringLiteral("The engine's answer is not a map"); });
    co_return serverErrorMap();
  }
  AppLog::debug([&] {
    return QStringLiteral("Request: ") + method + QStringLiteral("\nParameters: ") + _logText(params);
  });
  const pelmo::Json common = answer.contains("common") ? answer["common"] : pelmo::Json();
  const bool plainSuccess = common.is_object() && common.contains("resCode") &&
                            common["resCode"].is_number_integer() && common["resCode"] == 200;
  if (plainSuccess) {
    AppLog::info([&] {
      const pelmo::Json content = answer.contains("content") ? answer["content"] : pelmo::Json();
      return QStringLiteral("Response Common: ") + _logText(common) +
             QStringLiteral("\nResponse Content: ") + _logText(content);
    });
  } else {
    AppLog::error([&] { return QStringLiteral("Error Common: ") + _logText(common); });
  }
  co_return answer;
}

QCoro::Task<PelmoApiRes> PelmoMiddleware::_getRunPelmoApi(Store& store, RunPelmoApi action) {
  pelmo::Json params = action.params.value_or(pelmo::Json());
  const pelmo::Json map = co_await _fetch(store, action.method, std::move(params));
  co_return PelmoApiRes{_result(map), _checkSuccess(map),
                        PelmoApiError{_resMessage(map), _checkResCode(map)}};
}

// The start-up chain (status, engine initialisation, login, loads) arrives with the
// device-initialisation work; until then the root page starts the engine's device
// initialisation and waits for it.
QCoro::Task<PelmoApiRes> PelmoMiddleware::_getInitDeviceAction(Store& store, GetInitDeviceAction) {
  pelmo::Json params = {{"IS_ZUVRA", true}, {"SERVER_REGION", "ALL"}};
  RunPelmoApi command;
  command.method = QStringLiteral("device.initDevice");
  command.params = std::move(params);
  co_return co_await _getRunPelmoApi(store, std::move(command));
}

std::unique_ptr<Store> makeAppStore(EngineApi& engine, QObject* parent) {
  std::vector<std::unique_ptr<Middleware>> chain;
  chain.push_back(std::make_unique<MenuMiddleware>());
  chain.push_back(std::make_unique<PelmoMiddleware>(engine));
  chain.push_back(std::make_unique<PayMiddleware>());
  chain.push_back(std::make_unique<AdminMiddleware>());
  return std::make_unique<Store>(std::move(chain), AppState::initial(), parent);
}

}  // namespace kiosk
