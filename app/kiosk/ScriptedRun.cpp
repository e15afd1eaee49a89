/*
 * Drives a QQuickWindow from a JSON script, one step at a time on the event loop. The constructor
 * reads and checks the steps, start schedules runStep, and each runStep either advances `_at`,
 * retries after 50 ms, or ends the run through finish. Items are found by object name with
 * reverse-order tree walks that skip hidden branches. Taps are press and release events sent to
 * the window, and each picture gets a text file of the visible texts.
 */
#include "ScriptedRun.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>
#include <iostream>

namespace kiosk {
namespace {

constexpr int kPollMs = 50;
constexpr int kDefaultTimeoutMs = 20000;

// Milliseconds since the first call, from one monotonic timer. It times the steps and stamps the
// synthesized events.
qint64 now() {
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

// Names of the visible named items in tree order, for the failure message. Unlike the other walks,
// it does not skip transparent items.
void collectVisible(QQuickItem* item, QStringList& names) {
  if (!item || !item->isVisible()) return;
  if (!item->objectName().isEmpty()) names << item->objectName();
  for (QQuickItem* child : item->childItems()) collectVisible(child, names);
}

// The texts drawn on the screen, markup taken out: what a person reads in the picture.
void collectTexts(QQuickItem* item, QStringList& texts) {
  if (!item || !item->isVisible() || item->opacity() <= 0.0) return;
  if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) {
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    // Strips anything between angle brackets and folds the whitespace, so "<b>Pay</b>\n now"
    // becomes "Pay now".
    const QString text = item->property("text").toString().remove(markup).simplified();
    if (!text.isEmpty()) texts << text;
  }
  for (QQuickItem* child : item->childItems()) collectTexts(child, texts);
}

// The top-most visible item of that name: popups are drawn above the pages they cover, and
// the scene's later children are drawn above earlier ones.
QQuickItem* lastVisible(QQuickItem* item, const QString& name) {
  if (!item || !item->isVisible() || item->opacity() <= 0.0) return nullptr;
  const auto children = item->childItems();
  // Children are searched last first and before the item itself, so a named descendant wins over a
  // named ancestor. An item of zero width or height never matches.
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (QQuickItem* found = lastVisible(*child, name)) return found;
  }
  return item->objectName() == name && item->width() > 0 && item->height() > 0 ? item : nullptr;
}

}  // namespace

ScriptedRun::ScriptedRun(QQuickWindow* window, const QString& scriptPath,
                         const QString& shotFolder)
    : _window(window), _shots(shotFolder) {
  QFile file(scriptPath);
  if (!file.open(QIODevice::ReadOnly)) {
    _error = "cannot read the script " + scriptPath;
    return;
  }
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
  if (!document.isArray()) {
    _error = "the script " + scriptPath + " is not a JSON array of steps: " + parse.errorString();
    return;
  }
  _steps = document.array();
  // The check stops at the first step with none of the four keys and numbers steps from 1. A step
  // that is not an object reads as empty and fails here.
  for (int at = 0; at < _steps.size(); ++at) {
    const QJsonObject step = _steps[at].toObject();
    if (!step.contains("wait") && !step.contains("tap") && !step.contains("shot") &&
        !step.contains("sleep")) {
      _error = QString("step %1 of the script has no wait, tap, shot or sleep").arg(at + 1);
      return;
    }
  }
  if (!shotFolder.isEmpty() && !QDir().mkpath(shotFolder))
    _error = "cannot make the picture folder " + shotFolder;
}

void ScriptedRun::start(std::function<void(bool)> done) {
  _done = std::move(done);
  // Even a failed script reports through the event loop, so done is never called from inside
  // start.
  if (!_error.isEmpty()) {
    QTimer::singleShot(0, this, [this] { finish(false, _error); });
    return;
  }
  _stepStarted = now();
  QTimer::singleShot(0, this, [this] { runStep(); });
}

void ScriptedRun::runStep() {
  if (_at >= _steps.size()) {
    finish(true);
    return;
  }
  const QJsonObject step = _steps[_at].toObject();
  const int timeoutMs = step.value("timeoutMs").toInt(kDefaultTimeoutMs);
  // Advancing resets the step clock, so each step's time-out counts from when that step began; a
  // retry leaves the clock running.
  const auto next = [this](int afterMs = 0) {
    ++_at;
    _stepStarted = now();
    QTimer::singleShot(afterMs, this, [this] { runStep(); });
  };
  const auto again = [this] { QTimer::singleShot(kPollMs, this, [this] { runStep(); }); };

  // Keys win in the order sleep, shot, tap, wait, so a step that names several does only the
  // first.
  if (step.contains("sleep")) {
    next(step.value("sleep").toInt());
    return;
  }
  if (step.contains("shot")) {
    if (!shot(step.value("shot").toString())) {
      finish(false, "cannot save the picture " + step.value("shot").toString());
      return;
    }
    next();
    return;
  }
  const bool tapping = step.contains("tap");
  const QString name = step.value(tapping ? "tap" : "wait").toString();
  const QString within = step.value("in").toString();
  QQuickItem* item = findVisible(name, within);
  // A wait accepts a disabled item, while a tap waits until the item is enabled.
  if (item && (!tapping || item->isEnabled())) {
    std::cout << "step " << _at + 1 << ": " << (tapping ? "tap " : "saw ") << name.toStdString()
              << (within.isEmpty() ? "" : " in " + within.toStdString()) << std::endl;
    if (tapping) tap(item);
    next(tapping ? 100 : 0);  // the tap's own animations start before the next look
    return;
  }
  // With the default time-out, the step fails at the first poll more than 20000 ms after it began,
  // after taking a picture labelled failed-NAME.
  if (now() - _stepStarted > timeoutMs) {
    shot("failed-" + name);
    finish(false, QString("step %1: no %2 item \"%3\"%4 within %5 ms; visible: %6")
                      .arg(_at + 1)
                      .arg(tapping ? "enabled" : "visible")
                      .arg(name)
                      .arg(within.isEmpty() ? QString() : " in \"" + within + "\"")
                      .arg(timeoutMs)
                      .arg(visibleNames().join(", ")));
    return;
  }
  again();
}

void ScriptedRun::finish(bool ok, const QString& why) {
  if (!why.isEmpty()) std::cerr << "kiosk: scripted run: " << why.toStdString() << std::endl;
  // Moving the callback out and clearing it before the call means done runs at most once, even if
  // finish runs again.
  if (_done) {
    auto done = std::move(_done);
    _done = nullptr;
    done(ok);
  }
}

QQuickItem* ScriptedRun::findVisible(const QString& name, const QString& within) const {
  if (!_window) return nullptr;
  QQuickItem* scope = _window->contentItem();
  // If no visible item carries the `within` name, nothing is found, rather than the whole window
  // being searched.
  if (!within.isEmpty()) scope = lastVisible(scope, within);
  return scope ? lastVisible(scope, name) : nullptr;
}

QStringList ScriptedRun::visibleNames() const {
  QStringList names;
  if (_window) collectVisible(_window->contentItem(), names);
  return names;
}

bool ScriptedRun::shot(const QString& label) {
  // With no window or no folder, this counts as saved, so shot steps pass without pictures.
  if (!_window || _shots.path().isEmpty()) return true;
  const QString file =
      _shots.filePath(QString("%1-%2.png").arg(++_shotCount, 2, 10, QChar('0')).arg(label));
  const bool saved = _window->grabWindow().save(file);
  if (saved) std::cout << "picture " << file.toStdString() << std::endl;
  // Beside the picture, its texts one per line, so a run can be checked for its language.
  QStringList texts;
  collectTexts(_window->contentItem(), texts);
  QFile words(file.chopped(4) + QStringLiteral(".txt"));
  // The text file is written even when the picture was not saved. Failing to open it fails the
  // step.
  if (!words.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  words.write((texts.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  return saved;
}

void ScriptedRun::tap(QQuickItem* item) {
  const QPointF scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  const QPointF global = _window->mapToGlobal(scene.toPoint());
  const auto* mouse = QPointingDevice::primaryPointingDevice();
  QMouseEvent press(QEvent::MouseButtonPress, scene, scene, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier, mouse);
  press.setTimestamp(static_cast<quint64>(now()));
  // Sent synchronously, press then release, with the release stamped 50 ms later, so the tap is
  // handled before tap returns.
  QGuiApplication::sendEvent(_window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, scene, scene, global, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier, mouse);
  release.setTimestamp(static_cast<quint64>(now()) + 50);
  QGuiApplication::sendEvent(_window, &release);
}

}  // namespace kiosk
