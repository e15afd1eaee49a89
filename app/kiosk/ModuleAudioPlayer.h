// The kiosk's audio player as the program holds it: the real one (QtAudioPlayer, over Qt
// Multimedia) lives in the kiosk_audio module beside the program, loaded at the first prompt,
// so that the program's start does not load Qt Multimedia and the sound libraries under it.
// A module that cannot be loaded fails that play with SoundError, as a player that does not
// start would.
#pragma once

#include <memory>

#include "platform/AudioPlayer.h"

namespace kiosk {

class ModuleAudioPlayer : public AudioPlayer {
 public:
  ModuleAudioPlayer(QString moduleFile, QString assetFolder);
  QCoro::Task<> play(QString assetPath) override;
  void stop() override;

 private:
  AudioPlayer& player();

  QString moduleFile_;
  QString assetFolder_;
  std::unique_ptr<AudioPlayer> player_;
};

}  // namespace kiosk
