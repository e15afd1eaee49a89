// The real audio player: QMediaPlayer on the default output, playing prompt files below an
// asset folder. Making it starts the media backend (slow: it finds the sound server and its
// devices), so that a prompt's time-out counts its start only. `play` completes once
// playback has started and throws SoundError when the file is missing or the player reports
// an error or does not start within the time-out.
// Its calls into Qt Multimedia, its constructor's included, can block their thread without
// end (a slow or absent sound server), so it is made and used on the program's sound thread
// only (ModuleAudioPlayer.h), which needs an event loop for the time-out and the player's
// signals.
#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <chrono>
#include <memory>

#include "platform/AudioPlayer.h"

namespace kiosk {

class QtAudioPlayer : public AudioPlayer {
 public:
  QtAudioPlayer(QString assetFolder, std::chrono::milliseconds startTimeout = std::chrono::seconds(3));
  QCoro::Task<> play(QString assetPath) override;
  void stop() override { player_->stop(); }

 private:
  QString folder_;
  std::chrono::milliseconds startTimeout_;
  std::unique_ptr<QAudioOutput> output_;
  std::unique_ptr<QMediaPlayer> player_;
};

}  // namespace kiosk
