// The kiosk_audio module's entry: makes the real audio player (ModuleAudioPlayer loads it).
#include "QtAudioPlayer.h"

extern "C" __attribute__((visibility("default"))) kiosk::AudioPlayer* kiosk_make_audio_player(
    const QString& assetFolder) {
  return new kiosk::QtAudioPlayer(assetFolder);
}
