// The one audio player of the app. `play` completes when the player has started the
// packaged asset (a path below the asset folder) and throws SoundError when it cannot; a
// new play takes the player over from the one before. A player is used on the thread that
// made it: the app's on the Qt thread, which it must never block (ModuleAudioPlayer.h);
// the sound module's on the sound thread.
#pragma once

#include <QString>
#include <QCoro/QCoroTask>
#include <stdexcept>

namespace kiosk {

class SoundError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  virtual QCoro::Task<> play(QString assetPath) = 0;
  virtual void stop() = 0;
};

}  // namespace kiosk
