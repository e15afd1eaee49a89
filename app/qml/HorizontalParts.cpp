/*
 * Runs the pay-flow engine commands as detached coroutines that look the store up in the global
 * container, so a call outlives the popup that started it. Failures are logged and never rethrown.
 * A file-wide flag sets how long a popup takes to rise.
 */
#include "HorizontalParts.h"

#include <QPointer>

#include "controllers/AdminController.h"
#include "di/AppServices.h"
#include "platform/AppLog.h"
#include "store/Middlewares.h"

namespace kiosk {
namespace {

QCoro::Task<> send(QString method, std::optional<pelmo::Json> params) {
  auto store = Container::global().find<Store>();
  // With no store registered the command is dropped quietly, and printThenComplete still goes on
  // to open the completed popup.
  if (!store) co_return;
  try {
    co_await runPelmoApi(*store, std::move(method), std::move(params));
  } catch (const std::exception& failure) {
    const QString why = QString::fromUtf8(failure.what());
    AppLog::error([why] { return QStringLiteral("pay flow call failed: ") + why; }, "HorizontalParts");
  }
}

QCoro::Task<> printThenComplete(QString receiptNo) {
  pelmo::Json params = {{"receiptNo", receiptNo.toStdString()}};
  co_await send(QStringLiteral("device.printReceipt"), std::move(params));
  if (AppRouter* router = globalRouter()) router->openPopup(QStringLiteral("PopUpOrderCompleted"), {}, false);
}

// Shared by every instance and written through the static setMotion, so one call affects all
// screens.
bool motion = true;

}  // namespace

HorizontalParts* HorizontalParts::create(QQmlEngine*, QJSEngine*) { return new HorizontalParts; }

void HorizontalParts::setMotion(bool on) { motion = on; }

int HorizontalParts::riseDuration() const { return motion ? 300 : 0; }

void HorizontalParts::abortPayment() {
  pelmo::Json params = pelmo::Json::object();
  if (auto admin = Container::global().find<AdminController>()) {
    if (admin->defaultPaymentMethod) {
      params["paymentMethodCode"] = admin->defaultPaymentMethod->paymentMethodCode.toStdString();
    }
  }
  // The returned task is dropped unawaited; its frame keeps itself alive until the call ends.
  send(QStringLiteral("tender.abortPayment"), std::move(params));
}

void HorizontalParts::printReceiptThenComplete(const QString& receiptNo) { printThenComplete(receiptNo); }

}  // namespace kiosk
