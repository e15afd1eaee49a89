// The shared popups of RunPelmoApi: loading, error and login error.
#include "di/Container.h"
#include "nav/NavigationService.h"
#include "platform/AppLog.h"
#include "platform/AppTimers.h"
#include "store/Actions.h"

namespace kiosk {
namespace {

const QString kLoading = QStringLiteral("LoadingPopup");

// The given router comes first; otherwise the global NavigationService's router is used, or null
// when neither the service nor its context exists.
AppRouter* contextOr(AppRouter* given) {
  if (given) return given;
  auto navigation = Container::global().find<NavigationService>();
  return navigation ? navigation->context() : nullptr;
}


}  // namespace

std::optional<int> RunPelmoApi::showLoading(AppRouter* context) {
  AppRouter* router = contextOr(context);
  if (!router) {
    AppLog::error([] { return QStringLiteral("No screen context found for the loading popup"); });
    return std::nullopt;
  }
  return router->openPopup(kLoading, {}, false);
}

QCoro::Task<> RunPelmoApi::closeLoading(AppRouter* context) {
  // QPointer, so a router destroyed during the 200 ms wait is not touched afterwards.
  QPointer<AppRouter> router = contextOr(context);
  if (!router) {
    AppLog::error([] { return QStringLiteral("No screen context found for closing the loading popup"); });
    co_return;
  }
  // The popup is picked by component before the wait, and only that handle is closed, so popups
  // opened above it meanwhile stay. When there is none, the call returns without waiting.
  const std::optional<int> loading = router->topPopup(kLoading);
  if (!loading) co_return;
  std::shared_ptr<AppTimers> timers = appTimers();
  co_await timers->sleep(std::chrono::milliseconds(200));
  if (router) router->closePopup(*loading);
}

std::optional<int> RunPelmoApi::showErrorPopup(const QString& message, const QString& tag,
                                               AppRouter* context) {
  // The message is logged under the tag whether or not a popup can be shown.
  AppLog::error([message] { return message; }, tag);
  AppRouter* router = contextOr(context);
  if (!router) {
    AppLog::error([message] { return QStringLiteral("No screen context found for the error popup: ") + message; });
    return std::nullopt;
  }
  return router->openPopup(QStringLiteral("ErrorPopup"),
                           {{QStringLiteral("title"), QStringLiteral("Error")},
                            {QStringLiteral("message"), message}},
                           true);
}

std::optional<int> RunPelmoApi::_enterFieldsPopup() {
  AppRouter* router = contextOr(nullptr);
  // Unlike the other popups, a missing context here is not logged.
  if (!router) return std::nullopt;
  return router->openPopup(QStringLiteral("LoginErrorPopup"), {}, true);
}

// The wrong-password case shows the same login error popup.
std::optional<int> RunPelmoApi::_passIncorrectPopup() { return _enterFieldsPopup(); }

}  // namespace kiosk
