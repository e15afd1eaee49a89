// Cold start of the kiosk to its first frame, against a minimal Qt Quick window's, both
// offscreen, one run each. Prints both times and their ratio (goal: at most 2).
//
//   app_start_bench KIOSK_BINARY
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

int minimalWindow(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickView view;
  view.resize(1024, 600);
  QObject::connect(&view, &QQuickWindow::frameSwapped, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  view.show();
  return app.exec();
}

qint64 timeRun(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer clock;
  clock.start();
  process.start(program, arguments);
  process.waitForFinished(60000);
  const qint64 elapsed = clock.elapsed();
  if (process.exitCode() != 0) std::fprintf(stderr, "%s exited with %d\n", qPrintable(program), process.exitCode());
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 2 && QByteArray(argv[1]) == "--minimal") return minimalWindow(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: app_start_bench KIOSK_BINARY\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  QTemporaryDir data;
  const qint64 minimal = timeRun(QCoreApplication::applicationFilePath(), {"--minimal"});
  const qint64 kiosk = timeRun(QString::fromLocal8Bit(argv[1]), {"--data", data.path(), "--exit-after-first-frame"});
  const double ratio = minimal > 0 ? double(kiosk) / double(minimal) : 0;
  std::printf("minimal window %lld ms, kiosk %lld ms, ratio %.2f (goal <= 2)\n", static_cast<long long>(minimal),
              static_cast<long long>(kiosk), ratio);
  return 0;
}
