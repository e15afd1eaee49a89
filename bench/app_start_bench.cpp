// Cold start of the kiosk to its first frame, against a minimal Qt Quick window's, both
// offscreen: the time from starting the process until it reports its first frame drawn
// (what follows, the orderly shutdown, is not start-up). Best of five runs each. Prints both
// times and their ratio (goal: at most 2).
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
#include <functional>

namespace {

int minimalWindow(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickView view;
  view.resize(1024, 600);
  QObject::connect(
      &view, &QQuickWindow::frameSwapped, &app,
      [] {
        std::printf("first frame\n");
        std::fflush(stdout);
        QCoreApplication::quit();
      },
      Qt::QueuedConnection);
  view.show();
  return app.exec();
}

// Milliseconds from the start until the program printed "first frame"; -1 when it never did.
qint64 toFirstFrame(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  process.start(program, arguments);
  qint64 elapsed = -1;
  QByteArray out;
  while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
    if (process.waitForReadyRead(50)) out += process.readAllStandardOutput();
    if (out.contains("first frame")) {
      elapsed = clock.elapsed();
      break;
    }
  }
  process.waitForFinished(60000);
  if (process.exitCode() != 0)
    std::fprintf(stderr, "%s exited with %d\n", qPrintable(program), process.exitCode());
  return elapsed;
}

qint64 best(const std::function<qint64()>& run) {
  qint64 fastest = -1;
  for (int i = 0; i < 5; ++i) {
    const qint64 t = run();
    if (t >= 0 && (fastest < 0 || t < fastest)) fastest = t;
  }
  return fastest;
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
  const QString self = QCoreApplication::applicationFilePath();
  const QString program = QString::fromLocal8Bit(argv[1]);
  const qint64 minimal = best([&] { return toFirstFrame(self, {"--minimal"}); });
  const qint64 kiosk = best([&] {
    QTemporaryDir data;  // a cold data folder each time
    return toFirstFrame(program, {"--data", data.path(), "--exit-after-first-frame"});
  });
  const double ratio = minimal > 0 ? double(kiosk) / double(minimal) : 0;
  std::printf("minimal window %lld ms, kiosk %lld ms, ratio %.2f (goal <= 2)\n", static_cast<long long>(minimal),
              static_cast<long long>(kiosk), ratio);
  return 0;
}
