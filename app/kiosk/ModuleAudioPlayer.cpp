#include "ModuleAudioPlayer.h"

#include <dlfcn.h>

namespace kiosk {

ModuleAudioPlayer::ModuleAudioPlayer(QString moduleFile, QString assetFolder)
    : moduleFile_(std::move(moduleFile)), assetFolder_(std::move(assetFolder)) {}

AudioPlayer& ModuleAudioPlayer::player() {
  if (player_) return *player_;
  // Local: Qt Multimedia's libraries stay out of the program's own symbol lookups. The
  // module stays loaded for the life of the process.
  void* module = ::dlopen(moduleFile_.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  using Make = AudioPlayer* (*)(const QString&);
  auto make = module ? reinterpret_cast<Make>(::dlsym(module, "kiosk_make_audio_player")) : nullptr;
  if (!make) throw SoundError(std::string("cannot load the audio module: ") + ::dlerror());
  player_.reset(make(assetFolder_));
  return *player_;
}

QCoro::Task<> ModuleAudioPlayer::play(QString assetPath) {
  AudioPlayer& real = player();
  co_await real.play(std::move(assetPath));
}

void ModuleAudioPlayer::stop() {
  if (player_) player_->stop();
}

}  // namespace kiosk
