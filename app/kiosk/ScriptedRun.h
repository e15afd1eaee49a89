// A scripted customer for the demo run and the end-to-end tests: it taps the running kiosk's
// views by object name, waits for views to show and saves numbered pictures of the window,
// through the same input path a finger takes (mouse events into the window).
//
// The script is a JSON array of steps, run in order:
//   {"wait": NAME}            until a visible item has that object name
//   {"tap": NAME}             waits for it, then taps its centre (enabled items only)
//   {"shot": LABEL}           the window as SHOTS/NN-LABEL.png, its visible texts as
//                             SHOTS/NN-LABEL.txt (one per line)
//   {"sleep": MS}             lets the program run for that long
// A wait or tap may add "in": NAME, to look only inside the top-most visible item of that
// name (rows that repeat their parts' names), and "timeoutMs" (default 20000). The run ends
// with the last step
// or at the first step that fails, with a picture of the failure and the visible names.
#pragma once

#include <QDir>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <functional>

class QQuickItem;
class QQuickWindow;

namespace kiosk {

class ScriptedRun : public QObject {
  Q_OBJECT
 public:
  // Reads the script; an unreadable or malformed one leaves `error()` set.
  ScriptedRun(QQuickWindow* window, const QString& scriptPath, const QString& shotFolder);

  QString error() const { return _error; }

  // Starts at the next turn of the event loop; `done(ok)` is called once at the end.
  void start(std::function<void(bool ok)> done);

 private:
  void runStep();
  void finish(bool ok, const QString& why = {});
  QQuickItem* findVisible(const QString& name, const QString& within = {}) const;
  QStringList visibleNames() const;
  bool shot(const QString& label);
  void tap(QQuickItem* item);

  QQuickWindow* _window;
  QDir _shots;
  QJsonArray _steps;
  int _at = 0;
  int _shotCount = 0;
  qint64 _stepStarted = 0;
  QString _error;
  std::function<void(bool)> _done;
};

}  // namespace kiosk
