// The kiosk's audio player as the program holds it: the real one (QtAudioPlayer, over Qt
// Multimedia) lives in the kiosk_audio module beside the program, loaded after the start, so
// that the program's start does not load Qt Multimedia and the sound libraries under it.
//
// The module is loaded and its player made (which starts the media backend), used and
// destroyed on a thread of its own, the sound thread: Qt Multimedia's backend changes its
// pipeline's state synchronously on the calling thread, and with a slow or absent sound server
// that call can wait without end. So the Qt thread never calls the player:
// - `load` has the sound thread load the module and make the player; the program calls it once
//   its first frame is drawn, else the first `play` does. Loading counts against its own
//   deadline (`loadDeadline`), not against a prompt's: on a busy machine it takes seconds.
// - `play` hands the prompt to the sound thread and completes when the player has started
//   it. It throws SoundError when the player cannot (no module, missing file, player error),
//   when the prompt has not started within the start deadline, counted from when loading came
//   back (or from the play, if later), and when loading has not come back within its deadline;
//   such a prompt is skipped: the sound thread drops it if it reaches it later.
// - While the sound thread has not come back from a job older than its deadline (it is stuck,
//   loading or starting), `play` throws SoundError at once and `stop` does nothing: nothing
//   more is queued for it, so one stuck thread is all a wedged backend costs.
// - The destructor first ends the plays still waiting, with SoundError (their callers resume
//   inside it, and a play or stop they ask of this player then fails or does nothing at
//   once), then ends the sound thread, waiting for it at most `kEndWait`. A thread still stuck
//   then is left to end on its own (it frees the player and itself if it ever comes back;
//   nothing it does reaches this side) and the process is told so
//   (`OrderlyExit::noteThreadLeftBehind`): Qt Multimedia's exit-time code waits for such a
//   thread, so the program ends without that code (`OrderlyExit::finish`).
// Qt thread only, besides the sound thread it owns.
#pragma once

#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "platform/AudioPlayer.h"
#include "platform/Pending.h"

class QObject;
class QThread;

namespace kiosk {

class ModuleAudioPlayer : public AudioPlayer {
 public:
  static constexpr std::chrono::milliseconds kEndWait{1000};
  static constexpr std::chrono::milliseconds kStartDeadline{3000};
  static constexpr std::chrono::milliseconds kLoadDeadline{15000};

  ModuleAudioPlayer(QString moduleFile, QString assetFolder, std::chrono::milliseconds startDeadline = kStartDeadline,
                    std::chrono::milliseconds loadDeadline = kLoadDeadline);
  ~ModuleAudioPlayer() override;
  ModuleAudioPlayer(const ModuleAudioPlayer&) = delete;
  ModuleAudioPlayer& operator=(const ModuleAudioPlayer&) = delete;

  // Starts loading the module and making its player on the sound thread; later calls do
  // nothing.
  void load();
  QCoro::Task<> play(QString assetPath) override;
  void stop() override;

  struct Link;  // what the sound thread shares with this side

 private:
  using Clock = std::chrono::steady_clock;

  bool stuck() const;
  QString stuckReason() const;
  // Numbers a job for the sound thread. Its deadline (after which a play waiting for it fails
  // and, while unanswered, the thread counts as stuck) starts now, or when loading comes back.
  quint64 handOver(const QString& what);
  void startDeadline(quint64 job, const QString& what);
  // Loading did not come back in time: the jobs behind it fail, the thread counts as stuck.
  void loadOverdue();
  // The sound thread's answer to a job: empty when done (loaded, a prompt started), else why not.
  void answered(quint64 job, const QString& problem);
  // Ends the wait of a play, once.
  void settle(quint64 job, const QString& problem);

  std::chrono::milliseconds startDeadline_;
  std::chrono::milliseconds loadDeadline_;
  std::shared_ptr<Link> link_;
  QThread* thread_ = nullptr;
  QObject* worker_ = nullptr;   // lives on the sound thread, which deletes it at its end
  QObject* replies_ = nullptr;  // lives on the Qt thread: receives the answers and deadlines
  quint64 lastJob_ = 0;
  enum class Loading { NotStarted, Running, Done } loading_ = Loading::NotStarted;
  quint64 loadJob_ = 0;
  Clock::time_point loadLimit_;
  std::vector<std::pair<quint64, QString>> behindLoad_;  // handed over while loading: job, what
  bool closing_ = false;
  std::map<quint64, bool> outstanding_;          // handed over, not yet answered: overdue?
  std::map<quint64, Pending<QString>> waiting_;  // plays waiting for their start
};

}  // namespace kiosk
