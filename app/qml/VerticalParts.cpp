/*
 * Helpers that the vertical customer screens call from QML: an engine command object and a
 * singleton of stateless lookups. EngineCommand::send raises its counters, then starts runCommand,
 * which dispatches a RunPelmoApi action on the store found in the global container and awaits the
 * answer. EngineCommandAccess::settle then lowers `outstanding` and emits `answered`, but only if
 * the command object still exists. The VerticalParts functions read the AdminController from the
 * same container on each call and fall back to fixed defaults when it is absent or its choice is
 * not one of the known asset lists.
 */
#include "VerticalParts.h"

#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <cmath>

#include "AppContext.h"
#include "boxes/Constants.h"
#include "controllers/AdminController.h"
#include "di/AppServices.h"
#include "platform/AppLog.h"
#include "store/Actions.h"
#include "store/Store.h"

namespace kiosk {

// A friend of EngineCommand, so that the free coroutine below can lower the private `outstanding_`
// without making it public to QML.
struct EngineCommandAccess {
  static void settle(EngineCommand* command, const PelmoApiRes& result) {
    command->outstanding_ -= 1;
    emit command->outstandingChanged();
    // A success is reported with the code 200; a failure carries the error's own `resCode`.
    emit command->answered(result.isSuccess, result.isSuccess ? 200 : result.error.resCode);
  }
};

namespace {

// QVariantMap to engine JSON by way of compact JSON text, so nested maps and lists keep their
// shape and a null QVariant becomes JSON null.
pelmo::Json toJson(const QVariantMap& params) {
  const QByteArray text = QJsonDocument::fromVariant(params).toJson(QJsonDocument::Compact);
  return pelmo::Json::parse(text.toStdString());
}

// Holding a QPointer rather than a raw pointer lets the view be destroyed while the dispatch is in
// flight. If it is, settle is skipped and no signal reaches a dead object.
QCoro::Task<> runCommand(QPointer<EngineCommand> command, Store* store, RunPelmoApi call) {
  PelmoApiRes result = PelmoApiRes::init();
  try {
    // An exception from the dispatch is logged, and the initial `init()` result is then settled in
    // place of an answer.
    result = apiResult(co_await store->dispatch(std::move(call)));
  } catch (const std::exception& failure) {
    const QString why = QString::fromUtf8(failure.what());
    AppLog::error([why] { return QStringLiteral("engine command failed: ") + why; });
  }
  if (command) EngineCommandAccess::settle(command, result);
}

}  // namespace

// Both counters rise before any signal is emitted, so `outstanding` covers this send even when it
// is settled at once. With no Store in the container, the send settles right away, inside this
// call.
void EngineCommand::send(const QVariantMap& params) {
  auto store = Container::global().find<Store>();
  ++sent_;
  ++outstanding_;
  emit outstandingChanged();
  if (!store) {
    EngineCommandAccess::settle(this, PelmoApiRes::init());
    return;
  }
  runCommand(QPointer<EngineCommand>(this), store.get(), RunPelmoApi{method_, toJson(params)});
}

VerticalParts* VerticalParts::create(QQmlEngine*, QJSEngine*) { return new VerticalParts; }

QString VerticalParts::assetUrl(const QString& path) {
  return QStringLiteral("qrc:/qt/qml/Kiosk/") + path;
}

// The admin's pick is used only if it appears in `Constants::payGif()`. Any other path, including
// an empty one, falls back to the first entry of that list.
QString VerticalParts::payImage() {
  auto admin = Container::global().find<AdminController>();
  const QString path = admin && Constants::payGif().contains(admin->payGifPath) ? admin->payGifPath
                                                                                 : Constants::payGif().first();
  return assetUrl(path);
}

QString VerticalParts::orderCompleteImage() {
  auto admin = Container::global().find<AdminController>();
  const QString path = admin && Constants::orderCompleteGif().contains(admin->orderCompleteGifPath)
                           ? admin->orderCompleteGifPath
                           : Constants::orderCompleteGif().first();
  return assetUrl(path);
}

QString VerticalParts::defaultPaymentMethodCode() {
  auto admin = Container::global().find<AdminController>();
  if (!admin || !admin->defaultPaymentMethod) return {};
  return admin->defaultPaymentMethod->paymentMethodCode;
}

// A non-string `imageUrl` (a number, say) or an empty one falls through to `item.imageUri`. A
// non-string `imageUri` yields an empty key.
QString VerticalParts::cardImageKey(const QVariantMap& entry) {
  const QVariant url = entry.value(QStringLiteral("imageUrl"));
  if (url.typeId() == QMetaType::QString && !url.toString().isEmpty()) return url.toString();
  const QVariant uri = entry.value(QStringLiteral("item")).toMap().value(QStringLiteral("imageUri"));
  return uri.typeId() == QMetaType::QString ? uri.toString() : QString();
}

// Truncates toward zero: 2.9 gives "2" and -1.5 gives "-1". Text that is not a number, NaN and
// infinities all give "0".
QString VerticalParts::wholeNumber(const QVariant& value) {
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok || !std::isfinite(number)) return QStringLiteral("0");
  return QString::number(std::trunc(number), 'f', 0);
}

void VerticalParts::log(const QString& line) {
  AppLog::info([line] { return line; }, QStringLiteral("Screens"));
}

// Each link in the chain is checked, so this does nothing when there is no app context, no sound
// or no player.
void VerticalParts::stopPrompt() {
  AppContext* app = AppContext::instance();
  if (app && app->sound() && app->sound()->player) app->sound()->player->stop();
}

}  // namespace kiosk
