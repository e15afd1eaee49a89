#include "ModuleAudioPlayer.h"

#include <dlfcn.h>

#include <QDeadlineTimer>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <mutex>

#include "platform/AppLog.h"
#include "platform/ProgramExit.h"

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

// The sound thread's side: the module and its player, which is made, used and destroyed on
// the sound thread only.
class SoundWorker : public QObject {
 public:
  SoundWorker(QString moduleFile, QString assetFolder)
      : moduleFile_(std::move(moduleFile)), assetFolder_(std::move(assetFolder)) {}

  AudioPlayer* made() const { return player_.get(); }

  // Loads the module and makes its player, which starts the media backend; what fails is
  // thrown, and tried again by the next prompt.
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

  // When the load job came back, whether it made the player or not.
  Clock::time_point loadEnded;

 private:
  QString moduleFile_;
  QString assetFolder_;
  std::unique_ptr<AudioPlayer> player_;
};

QString problemOf(const std::exception& failure) {
  const QString why = QString::fromUtf8(failure.what());
  return why.isEmpty() ? QStringLiteral("the player failed") : why;
}

// What the sound thread checks a prompt against, so that it drops one the Qt side has
// already failed: the prompt's start deadline counts from its play or from the end of
// loading, whichever is later, and a prompt that waited behind loading fails with it when
// loading overran its own deadline.
struct Limits {
  Clock::time_point handedOver;
  Clock::time_point loadLimit;
  std::chrono::milliseconds startDeadline;

  bool passed(Clock::time_point loadEnded) const {
    if (handedOver < loadEnded && loadEnded > loadLimit) return true;
    return Clock::now() >= std::max(handedOver, loadEnded) + startDeadline;
  }
};

// On the sound thread: starts the prompt unless its deadline has passed while the thread was
// busy, and answers once the player has started it or failed.
QCoro::Task<> playOnSoundThread(SoundWorker* worker, std::shared_ptr<ModuleAudioPlayer::Link> link, quint64 job,
                                QString assetPath, Limits limits) {
  if (limits.passed(worker->loadEnded)) {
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

ModuleAudioPlayer::ModuleAudioPlayer(QString moduleFile, QString assetFolder, std::chrono::milliseconds startDeadline,
                                     std::chrono::milliseconds loadDeadline)
    : startDeadline_(startDeadline), loadDeadline_(loadDeadline), link_(std::make_shared<Link>()) {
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
  // The waiting plays end first, while this player is whole: their callers resume here, and
  // what they ask of it now fails or does nothing at once.
  closing_ = true;
  behindLoad_.clear();
  while (!waiting_.empty()) {
    const auto first = waiting_.begin();
    const Pending<QString> started = first->second;
    waiting_.erase(first);
    started.resolve(QStringLiteral("the sound player closed"));
  }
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
    OrderlyExit::noteThreadLeftBehind();
  }
  delete replies_;
}

bool ModuleAudioPlayer::stuck() const {
  return std::any_of(outstanding_.begin(), outstanding_.end(), [](const auto& job) { return job.second; });
}

QString ModuleAudioPlayer::stuckReason() const {
  const auto load = outstanding_.find(loadJob_);
  if (load != outstanding_.end() && load->second)
    return QStringLiteral("the audio backend did not come up within %1 ms").arg(loadDeadline_.count());
  return QStringLiteral("the sound thread has not come back from an earlier job");
}

void ModuleAudioPlayer::load() {
  if (loading_ != Loading::NotStarted || closing_) return;
  loading_ = Loading::Running;
  loadJob_ = ++lastJob_;
  loadLimit_ = Clock::now() + loadDeadline_;
  outstanding_.emplace(loadJob_, false);
  QTimer::singleShot(loadDeadline_, Qt::PreciseTimer, replies_, [this] { loadOverdue(); });
  auto* worker = static_cast<SoundWorker*>(worker_);
  QMetaObject::invokeMethod(
      worker_,
      [worker, link = link_, number = loadJob_] {
        QString problem;
        try {
          worker->player();
        } catch (const std::exception& failure) {
          problem = problemOf(failure);
        }
        worker->loadEnded = Clock::now();
        link->answer(number, problem);
      },
      Qt::QueuedConnection);
}

void ModuleAudioPlayer::loadOverdue() {
  const auto load = outstanding_.find(loadJob_);
  if (load == outstanding_.end()) return;
  load->second = true;
  const QString why = stuckReason();
  std::vector<std::pair<quint64, QString>> behind;
  behind.swap(behindLoad_);
  for (const auto& [job, what] : behind) {
    outstanding_[job] = true;
    settle(job, QStringLiteral("%1; %2 skipped").arg(why, what));
  }
}

quint64 ModuleAudioPlayer::handOver(const QString& what) {
  const quint64 job = ++lastJob_;
  outstanding_.emplace(job, false);
  if (loading_ == Loading::Done) {
    startDeadline(job, what);
  } else {
    behindLoad_.emplace_back(job, what);
  }
  return job;
}

void ModuleAudioPlayer::startDeadline(quint64 job, const QString& what) {
  const qint64 ms = startDeadline_.count();
  QTimer::singleShot(startDeadline_, Qt::PreciseTimer, replies_, [this, job, ms, what] {
    const auto found = outstanding_.find(job);
    if (found != outstanding_.end()) found->second = true;
    settle(job, QStringLiteral("%1 did not start within %2 ms").arg(what).arg(ms));
  });
}

QCoro::Task<> ModuleAudioPlayer::play(QString assetPath) {
  if (closing_) throw SoundError("the sound player closed; " + assetPath.toStdString() + " skipped");
  if (stuck()) throw SoundError((stuckReason() + QStringLiteral("; %1 skipped").arg(assetPath)).toStdString());
  load();
  const Clock::time_point handedOver = Clock::now();
  const quint64 job = handOver(assetPath);
  Pending<QString> started;
  waiting_.emplace(job, started);
  auto* worker = static_cast<SoundWorker*>(worker_);
  const Limits limits{handedOver, loadLimit_, startDeadline_};
  QMetaObject::invokeMethod(
      worker_, [worker, link = link_, job, assetPath, limits] { playOnSoundThread(worker, link, job, assetPath, limits); },
      Qt::QueuedConnection);
  const QString problem = co_await started;
  if (!problem.isEmpty()) throw SoundError(problem.toStdString());
}

void ModuleAudioPlayer::stop() {
  // Before loading there is nothing to stop.
  if (closing_ || stuck() || loading_ == Loading::NotStarted) return;
  const quint64 job = handOver(QStringLiteral("stop"));
  auto* worker = static_cast<SoundWorker*>(worker_);
  QMetaObject::invokeMethod(
      worker_,
      [worker, link = link_, job] {
        // A module that failed to load made no player: nothing plays.
        QString problem;
        try {
          if (AudioPlayer* player = worker->made()) player->stop();
        } catch (const std::exception& failure) {
          problem = problemOf(failure);
        }
        link->answer(job, problem);
      },
      Qt::QueuedConnection);
}

void ModuleAudioPlayer::answered(quint64 job, const QString& problem) {
  outstanding_.erase(job);
  if (job == loadJob_) {
    // A failed load is no prompt's answer: each prompt tries again and says why it failed.
    loading_ = Loading::Done;
    std::vector<std::pair<quint64, QString>> behind;
    behind.swap(behindLoad_);
    for (const auto& [number, what] : behind) startDeadline(number, what);
    return;
  }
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
