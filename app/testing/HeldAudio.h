// The test's handle on the held audio module (tests/app/HeldAudioModule.cpp), a stand-in for
// the kiosk_audio module whose player's start (and, when armed for it, its making) blocks its
// calling thread until released: the same file that ModuleAudioPlayer loads, opened once more
// to reach the hold. The module is
// never closed, as the player never closes it (a sound thread left behind may still be in it).
#pragma once

#include <dlfcn.h>

namespace kiosk::testing {

class HeldAudio {
 public:
  explicit HeldAudio(const char* moduleFile) : module_(::dlopen(moduleFile, RTLD_NOW | RTLD_LOCAL)) {}
  ~HeldAudio() { release(); }
  HeldAudio(const HeldAudio&) = delete;
  HeldAudio& operator=(const HeldAudio&) = delete;

  bool loaded() const { return module_ != nullptr; }
  // Every later start blocks until `release`, or for `giveUpMs` at most (then the hold is off).
  void arm(int giveUpMs) const { call<void (*)(int)>("kiosk_held_audio_arm")(giveUpMs); }
  // The next makes of a player block until `release`, or for `giveUpMs` at most.
  void armMake(int giveUpMs) const { call<void (*)(int)>("kiosk_held_audio_arm_make")(giveUpMs); }
  void release() const {
    if (module_) call<void (*)()>("kiosk_held_audio_release")();
  }
  // Makes blocked right now.
  int makesInside() const { return call<int (*)()>("kiosk_held_audio_makes_inside")(); }
  // Starts blocked right now.
  int inside() const { return call<int (*)()>("kiosk_held_audio_inside")(); }
  // Starts that reached the player since `arm`.
  int entered() const { return call<int (*)()>("kiosk_held_audio_entered")(); }
  // Blocks that ended by the give-up time instead of a release.
  int gaveUp() const { return call<int (*)()>("kiosk_held_audio_gave_up")(); }
  // The module's players not yet destroyed.
  int livePlayers() const { return call<int (*)()>("kiosk_held_audio_live_players")(); }

 private:
  template <class Function>
  Function call(const char* name) const {
    return reinterpret_cast<Function>(::dlsym(module_, name));
  }
  void* module_;
};

}  // namespace kiosk::testing
