// The program's end over the real audio module and Qt Multimedia's real backend, whatever the
// sound server does: app_exit_driver (ExitDriver.cpp) runs the real engine and the program's
// audio player, starts a prompt, and is asked to end by SIGTERM once the prompt's fate is in
// its log. Each case needs one line in the log saying why, the process gone within a few
// seconds of the request with code 0, and the trace lines and the engine's write in the
// database. The silent server is a listener of the test's own that accepts and never answers:
// Qt Multimedia's device monitor then waits inside the player's making for the server's
// answer, and its exit-time code waits for that thread.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "ModuleAudioPlayer.h"

namespace {

// A sound server on a Unix socket at `path`. Silent: it accepts every connection and holds it
// without a byte in reply. Refusing: the socket is bound but never listens.
class SoundServer {
 public:
  enum Kind { Silent, Refusing };

  SoundServer(const QString& path, Kind kind) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", bytes.constData());
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (kind == Silent && bound_ && ::listen(fd_, 16) == 0) {
      acceptor_ = std::thread([this] {
        for (;;) {
          const int client = ::accept(fd_, nullptr, nullptr);
          if (client < 0) return;
          held_.push_back(client);
          ++accepted_;
        }
      });
    }
  }
  ~SoundServer() {
    ::shutdown(fd_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    ::close(fd_);
    for (int client : held_) ::close(client);
  }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool bound() const { return bound_; }
  int accepted() const { return accepted_; }

 private:
  int fd_;
  bool bound_ = false;
  std::thread acceptor_;
  std::vector<int> held_;  // the acceptor's own until it is joined
  std::atomic<int> accepted_{0};
};

struct Case {
  const char* name;
  enum Server { None, Refusing, Silent } server;
  const char* module;  // empty: the real one
  const char* assets;  // "real", "empty" or "broken"
  const char* why;     // the line of the log that says why
};

const Case kCases[] = {
    {"a silent sound server", Case::Silent, "", "real", "prompt failed: the audio backend did not come up within"},
    {"a sound server that refuses", Case::Refusing, "", "real", "no sound output device"},
    {"no sound server", Case::None, "", "real", "no sound output device"},
    {"a missing prompt file", Case::None, "", "empty", "prompt failed: missing prompt"},
    {"a broken prompt file", Case::None, "", "broken", "prompt failed: cannot play"},
    {"a missing audio module", Case::None, "/nonexistent/libkiosk_audio.so", "real",
     "prompt failed: cannot load the audio module"},
};

// The bound on loading given to the program here: shorter than the sound server's time-out,
// so the silent server's prompt fails while the backend still waits.
constexpr int kLoadMs = 2000;
// From the request to the process's end: the player's wait for its thread and a margin for
// the engine's orderly stop on a loaded machine.
constexpr qint64 kEndBoundMs = kiosk::ModuleAudioPlayer::kEndWait.count() + 4000;
// For the start-up and the prompt's fate, on a loaded machine under the sanitizer.
constexpr int kStartBoundMs = 60000;

QString assetsFor(const QString& kind, const QTemporaryDir& work) {
  if (kind == "real") return QStringLiteral(KIOSK_ASSETS);
  const QString folder = work.filePath(kind);
  QDir().mkpath(folder + "/sounds/ko");
  if (kind == "broken") {
    QFile prompt(folder + "/sounds/ko/2_insert_card.mp3");
    prompt.open(QIODevice::WriteOnly);
    prompt.write(QByteArray(4096, '\x5a'));
  }
  return folder;
}

TEST(SoundExit, TheProgramEndsOnTimeWhateverTheSoundServerDoes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString socket = work.filePath("pulse");
    std::optional<SoundServer> server;
    if (c.server != Case::None) {
      server.emplace(socket, c.server == Case::Silent ? SoundServer::Silent : SoundServer::Refusing);
      ASSERT_TRUE(server->bound());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", "unix:" + socket);
    // Qt Multimedia keeps its sound server context to the end: no leak hunt in the program.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setReadChannel(QProcess::StandardError);
    const QString data = work.filePath("data");
    const QString module = *c.module ? QString::fromUtf8(c.module) : QStringLiteral(KIOSK_AUDIO_MODULE);
    program.start(QStringLiteral(KIOSK_EXIT_DRIVER),
                  {"sound", data, module, assetsFor(c.assets, work), QString::number(kLoadMs)});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The prompt's fate is in the log (and the silent server holds the backend's connection).
    QByteArray log;
    QElapsedTimer clock;
    clock.start();
    const auto ready = [&] {
      return log.contains(c.why) && (c.server != Case::Silent || server->accepted() > 0);
    };
    while (!ready() && program.state() == QProcess::Running && clock.elapsed() < kStartBoundMs) {
      program.waitForReadyRead(200);
      log += program.readAllStandardError();
    }
    if (!ready()) {
      program.kill();
      program.waitForFinished(10000);
      FAIL() << "no \"" << c.why << "\" in the log:\n" << (log + program.readAllStandardError()).toStdString();
    }

    clock.restart();
    program.terminate();  // SIGTERM, as a service manager asks
    const bool ended = program.waitForFinished(static_cast<int>(kEndBoundMs));
    const qint64 took = clock.elapsed();
    if (!ended) {
      program.kill();
      program.waitForFinished(10000);
    }
    log += program.readAllStandardError();
    EXPECT_TRUE(ended) << "still running " << took << " ms after SIGTERM";
    if (!ended) continue;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << log.right(2000).toStdString();
    EXPECT_EQ(log.count(c.why), 1) << log.right(2000).toStdString();
    EXPECT_FALSE(log.contains("CRITICAL")) << log.right(2000).toStdString();

    QProcess check;
    check.start(QStringLiteral(KIOSK_EXIT_DRIVER), {"check", data});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.readAllStandardOutput().trimmed().toStdString(), "probe=1 trace=3");
  }
}

}  // namespace
