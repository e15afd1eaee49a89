// The real audio player: QMediaPlayer on the default output, playing prompt files below an
// asset folder. `play` completes once playback has started and throws SoundError when the
// file is missing or the player reports an error or does not start within the time-out.
#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <chrono>

#include "platform/AudioPlayer.h"

namespace kiosk {

class QtAudioPlayer : public AudioPlayer {
 public:
  QtAudioPlayer(QString assetFolder, std::chrono::milliseconds startTimeout = std::chrono::seconds(3));
  QCoro::Task<> play(QString assetPath) override;
  void stop() override { player_.stop(); }

 private:
  QString folder_;
  std::chrono::milliseconds startTimeout_;
  QAudioOutput output_;
  QMediaPlayer player_;
};

}  // namespace kiosk
