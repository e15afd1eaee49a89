#include "ModuleAudioPlayer.h"

#include <dlfcn.h>

#include <QDeadlineTimer>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <mutex>

#include "platform/AppLog.h"

namespace kiosk {

// The answers of the sound thread go to `replies` on the Qt thread while the player lives;
// the lock keeps the player from going between the check and the post.
struct ModuleAudioPlayer::Link {
  std::mutex lock;
  QObject* replies = nullptr;
  ModuleAudioPlayer* owner = nullptr;

  void answer(quint64 job, QString problem) {
    std::lock_guard<std::mutex> hold(lock);
    if (!replies) return;
    ModuleAudioPlayer* to = owner;
    QMetaObject::invokeMethod(
        replies, [to, job, problem = std::move(problem)] { to->answered(job, problem); }, Qt::QueuedConnection);
  }
};

namespace {

using Clock = std::chrono::steady_clock;

// The sound thread's side: the module, loaded at the first prompt, and its player, which is
// made, used and destroyed on the sound thread only.
class SoundWorker : public QObject {
 public:
  SoundWorker(QString moduleFile, QString assetFolder)
      : moduleFile_(std::move(moduleFile)), assetFolder_(std::move(assetFolder)) {}

  AudioPlayer* made() const { return player_.get(); }

  AudioPlayer& player() {
    if (player_) return *player_;
    // Local: Qt Multimedia's libraries stay out of the program's own symbol lookups. The
    // module stays loaded for the life of the process.
    void* module = ::dlopen(moduleFile_.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    using Make = AudioPlayer* (*)(const QString&);
    auto make = module ? reinterpret_cast<Make>(::dlsym(module, "kiosk_make_audio_player")) : nullptr;
    if (!make) {
      const char* why = ::dlerror();
      throw SoundError(std::string("cannot load the audio module: ") + (why ? why : "no player maker"));
    }
    player_.reset(make(assetFolder_));
    return *player_;
  }

 private:
  QString moduleFile_;
  QString assetFolder_;
  std::unique_ptr<AudioPlayer> player_;
};

QString problemOf(const std::exception& failure) {
  const QString why = QString::fromUtf8(failure.what());
  return why.isEmpty() ? QStringLiteral("the player failed") : why;
}

// On the sound thread: starts the prompt unless its deadline has passed while the thread was
// busy, and answers once the player has started it or failed.
QCoro::Task<> playOnSoundThread(SoundWorker* worker, std::shared_ptr<ModuleAudioPlayer::Link> link, quint64 job,
                                QString assetPath, Clock::time_point deadline) {
  if (Clock::now() >= deadline) {
    link->answer(job, QStringLiteral("%1 dropped: the sound thread reached it after its deadline").arg(assetPath));
    co_return;
  }
  QString problem;
  try {
    QCoro::Task<> started = worker->player().play(assetPath);
    co_await started;
  } catch (const std::exception& failure) {
    problem = problemOf(failure);
  } catch (...) {
    problem = QStringLiteral("the player failed");
  }
  link->answer(job, problem);
}

}  // namespace

ModuleAudioPlayer::ModuleAudioPlayer(QString moduleFile, QString assetFolder,
                                     std::chrono::milliseconds startDeadline)
    : startDeadline_(startDeadline), link_(std::make_shared<Link>()) {
  replies_ = new QObject;
  link_->replies = replies_;
  link_->owner = this;
  thread_ = new QThread;
  thread_->setObjectName(QStringLiteral("sound"));
  auto* worker = new SoundWorker(std::move(moduleFile), std::move(assetFolder));
  worker->moveToThread(thread_);
  worker_ = worker;
  // Both end with the thread, whether this side still waits for it or has left it behind.
  QObject::connect(thread_, &QThread::finished, worker, &QObject::deleteLater);
  QObject::connect(thread_, &QThread::finished, thread_, &QObject::deleteLater, Qt::DirectConnection);
  thread_->start();
}

ModuleAudioPlayer::~ModuleAudioPlayer() {
  {
    std::lock_guard<std::mutex> hold(link_->lock);
    link_->replies = nullptr;
  }
  thread_->quit();
  if (thread_->wait(QDeadlineTimer(kEndWait))) {
    delete thread_;
  } else {
    const qint64 ms = kEndWait.count();
    AppLog::error([ms] { return QStringLiteral("The sound thread did not end within %1 ms; it is left behind").arg(ms); },
                  QStringLiteral("Sound"));
  }
  delete replies_;
  std::map<quint64, Pending<QString>> left;
  left.swap(waiting_);
  for (auto& [job, started] : left) started.resolve(QStringLiteral("the sound player closed"));
}

bool ModuleAudioPlayer::stuck() const {
  return std::any_of(outstanding_.begin(), outstanding_.end(), [](const auto& job) { return job.second; });
}

ModuleAudioPlayer::Job ModuleAudioPlayer::handOver(const QString& what) {
  const Job job{++lastJob_, Clock::now() + startDeadline_};
  outstanding_.emplace(job.number, false);
  const qint64 ms = startDeadline_.count();
  QTimer::singleShot(startDeadline_, Qt::PreciseTimer, replies_, [this, number = job.number, ms, what] {
    const auto found = outstanding_.find(number);
    if (found != outstanding_.end()) found->second = true;
    settle(number, QStringLiteral("%1 did not start within %2 ms").arg(what).arg(ms));
  });
  return job;
}

QCoro::Task<> ModuleAudioPlayer::play(QString assetPath) {
  if (stuck()) {
    throw SoundError("the sound thread has not come back from an earlier job; " + assetPath.toStdString() +
                     " skipped");
  }
  const Job job = handOver(assetPath);
  Pending<QString> started;
  waiting_.emplace(job.number, started);
  auto* worker = static_cast<SoundWorker*>(worker_);
  QMetaObject::invokeMethod(
      worker_,
      [worker, link = link_, job, assetPath] { playOnSoundThread(worker, link, job.number, assetPath, job.deadline); },
      Qt::QueuedConnection);
  const QString problem = co_await started;
  if (!problem.isEmpty()) throw SoundError(problem.toStdString());
}

void ModuleAudioPlayer::stop() {
  if (stuck()) return;
  const Job job = handOver(QStringLiteral("stop"));
  auto* worker = static_cast<SoundWorker*>(worker_);
  QMetaObject::invokeMethod(
      worker_,
      [worker, link = link_, number = job.number] {
        // Before the first prompt there is nothing to stop, and no module is loaded for it.
        QString problem;
        try {
          if (AudioPlayer* player = worker->made()) player->stop();
        } catch (const std::exception& failure) {
          problem = problemOf(failure);
        }
        link->answer(number, problem);
      },
      Qt::QueuedConnection);
}

void ModuleAudioPlayer::answered(quint64 job, const QString& problem) {
  outstanding_.erase(job);
  settle(job, problem);
}

void ModuleAudioPlayer::settle(quint64 job, const QString& problem) {
  const auto found = waiting_.find(job);
  if (found == waiting_.end()) return;
  const Pending<QString> started = found->second;
  waiting_.erase(found);
  started.resolve(problem);
}

}  // namespace kiosk
