/*
 * Backs the shared QML views. ImageSource picks a picture URL once per object: it uses a web
 * address directly, or shows a local file at once and then asks the engine to download it. OneShot
 * waits on the container's timers, or on Qt's when none are registered. SharedParts checks the
 * intro images and the slide time read from the kiosk settings.
 */
#include "SharedParts.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "Util/Common.h"
#include "di/Container.h"
#include "engine/EngineApi.h"
#include "pelmo/Pelmo.h"
#include "platform/AppTimers.h"

namespace kiosk {

namespace {

QCoro::Task<> fireLater(QPointer<OneShot> shot, std::shared_ptr<AppTimers> timers, int ms) {
  co_await timers->sleep(std::chrono::milliseconds(ms));
  // The QPointer turns null if the object was destroyed during the sleep, so fired is never
  // emitted on a dead object.
  if (shot) emit shot->fired();
}

}  // namespace

bool ImageSource::isWebAddress(const QString& key) {
  return key.startsWith(QLatin1String("http://")) || key.startsWith(QLatin1String("https://"));
}

bool ImageSource::isSafeFileKey(const QString& key) {
  if (key.isEmpty() || key.contains(QChar(0)) || key.contains(QLatin1Char('\\'))) return false;
  if (key.startsWith(QLatin1Char('/'))) return false;
  // Index 1 needs at least two characters; this rejects keys of the "C:..." form.
  if (key.size() >= 2 && key[1] == QLatin1Char(':')) return false;  // drive letter
  for (const QString& part : key.split(QLatin1Char('/'))) {
    // Only whole ".." segments count: "a..b/c" passes and "a/../b" fails.
    if (part == QLatin1String("..")) return false;
  }
  return true;
}

void ImageSource::setSource(const QUrl& url) {
  source_ = url;
  emit sourceChanged();
}

void ImageSource::load(const QString& key) {
  if (loaded_) return;
  // Set before any branch, so an unsafe or missing key still counts as loaded and later calls do
  // nothing.
  loaded_ = true;
  loadedKey_ = key;
  if (isWebAddress(key)) {
    setSource(QUrl(key));
    return;
  }
  if (!isSafeFileKey(key)) {
    setSource({});
    return;
  }
  const QString path = QString::fromStdString(pelmo::Common::imageDir()) + key;
  // An empty URL while the file is not on disk; a later download answer may fill it in.
  setSource(QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl());

  auto engine = Container::global().find<EngineApi>();
  if (!engine) return;
  pelmo::Json params = {{"key", key.toStdString()}};
  // The engine callback can run after this object is gone, and the guard lets it check first.
  QPointer<ImageSource> self(this);
  engine->invoke(QStringLiteral("item.downloadImage"), params, this,
                 [self](std::exception_ptr error, const pelmo::Json& answer) {
                   if (!self || error) return;
                   try {
                     if (!pelmo::Pelmo::successful(answer) || pelmo::Pelmo::resMessage(answer) != "Downloaded") return;
                     const pelmo::Json path = pelmo::Pelmo::result(answer, "path");
                     if (!path.is_string()) return;
                     QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.get<std::string>()));
                     // The same path may hold a new picture: a fresh address makes the view read it.
                     url.setFragment(QString::number(++self->generation_));
                     self->setSource(url);
                   } catch (const std::exception&) {
                     // A malformed answer keeps what is shown.
                   }
                 });
}

void OneShot::start() {
  if (started_) return;
  started_ = true;
  auto timers = Container::global().find<AppTimers>();
  // A fresh QtTimers is kept alive through the wait by the coroutine's shared_ptr copy.
  if (!timers) timers = std::make_shared<QtTimers>();
  fireLater(QPointer<OneShot>(this), timers, interval_);
}

SharedParts* SharedParts::create(QQmlEngine*, QJSEngine*) { return new SharedParts; }

bool SharedParts::isWebImage(const QString& url) {
  static const QRegularExpression rule(
      QStringLiteral("^(((?i)https?|ftps?)://)?(www.|[a-zA-Z0-9].)[a-zA-Z0-9\\-.]+\\.[a-zA-Z]{2,6}(:[0-9]{1,5})*"
                     "(/($|[a-zA-Z0-9.,;?'\\\\+&%$#=~_\\-]+))*$"));
  return rule.match(url).hasMatch();
}

QStringList SharedParts::introImages(const QVariantMap& kioskSettings) {
  QStringList images;
  for (int n = 1; n <= 10; ++n) {
    const QString value = kioskSettings.value(QStringLiteral("kiosk.imageUrl.intro%1").arg(n)).toString();
    if (isWebImage(value)) images << (value.contains(QLatin1String("://")) ? value : "http://" + value);
  }
  return images;
}

int SharedParts::slideSeconds(const QVariantMap& kioskSettings) {
  const QString text = kioskSettings.value(QStringLiteral("kiosk.slideTime")).toString().trimmed();
  static const QRegularExpression whole(QStringLiteral("^[0-9]{1,6}$"));
  // Allows one to six digits only, so "", "-2", "1.5" and "1234567" all give 3; "0" passes the
  // pattern and is caught by the next check.
  if (!whole.match(text).hasMatch()) return 3;
  const int seconds = text.toInt();
  return seconds > 0 ? seconds : 3;
}

}  // namespace kiosk
