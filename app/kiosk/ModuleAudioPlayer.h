// The kiosk's audio player as the program holds it: the real one (QtAudioPlayer, over Qt
// Multimedia) lives in the kiosk_audio module beside the program, loaded at the first prompt,
// so that the program's start does not load Qt Multimedia and the sound libraries under it.
//
// The module is loaded and its player made, used and destroyed on a thread of its own, the
// sound thread: Qt Multimedia's backend changes its pipeline's state synchronously on the
// calling thread, and with a slow or absent sound server that call can wait without end. So
// the Qt thread never calls the player:
// - `play` hands the prompt to the sound thread and completes when the player has started
//   it. It throws SoundError when the player cannot (no module, missing file, player error)
//   and when the prompt has not started within the start deadline; such a prompt is skipped:
//   the sound thread drops it if it reaches it later.
// - While the sound thread has not come back from a job older than the deadline (it is
//   stuck), `play` throws SoundError at once and `stop` does nothing: nothing more is queued
//   for it, so one stuck thread is all a wedged backend costs.
// - The destructor ends the sound thread, waiting for it at most `kEndWait`. A thread still
//   stuck then is left to end on its own (it frees the player and itself if it ever comes
//   back), so that the program's exit never hangs on the backend. Plays still waiting end
//   with SoundError.
// Qt thread only, besides the sound thread it owns.
#pragma once

#include <QString>
#include <chrono>
#include <map>
#include <memory>

#include "platform/AudioPlayer.h"
#include "platform/Pending.h"

class QObject;
class QThread;

namespace kiosk {

class ModuleAudioPlayer : public AudioPlayer {
 public:
  static constexpr std::chrono::milliseconds kEndWait{1000};

  ModuleAudioPlayer(QString moduleFile, QString assetFolder,
                    std::chrono::milliseconds startDeadline = std::chrono::seconds(3));
  ~ModuleAudioPlayer() override;
  ModuleAudioPlayer(const ModuleAudioPlayer&) = delete;
  ModuleAudioPlayer& operator=(const ModuleAudioPlayer&) = delete;

  QCoro::Task<> play(QString assetPath) override;
  void stop() override;

  struct Link;  // what the sound thread shares with this side

 private:
  using Clock = std::chrono::steady_clock;

  bool stuck() const;
  struct Job {
    quint64 number;
    Clock::time_point deadline;
  };
  // Numbers a job for the sound thread and starts its deadline, after which a play waiting
  // for it fails and, while unanswered, the thread counts as stuck.
  Job handOver(const QString& what);
  // The sound thread's answer to a job: empty when done (a prompt started), else why not.
  void answered(quint64 job, const QString& problem);
  // Ends the wait of a play, once.
  void settle(quint64 job, const QString& problem);

  std::chrono::milliseconds startDeadline_;
  std::shared_ptr<Link> link_;
  QThread* thread_ = nullptr;
  QObject* worker_ = nullptr;   // lives on the sound thread, which deletes it at its end
  QObject* replies_ = nullptr;  // lives on the Qt thread: receives the answers and deadlines
  quint64 lastJob_ = 0;
  std::map<quint64, bool> outstanding_;          // handed over, not yet answered: overdue?
  std::map<quint64, Pending<QString>> waiting_;  // plays waiting for their start
};

}  // namespace kiosk
