// A stand-in for the kiosk_audio module whose player starts a prompt the way a wedged sound
// backend does: `play` blocks its calling thread, and returns only when the test releases it
// (or, so that a run where the Qt thread itself is held still ends, after a give-up time).
// Making the player can be held the same way, as a slow or wedged backend holds its start.
// Loaded by ModuleAudioPlayer exactly as the real module is; the test reaches the hold through
// the functions below, from its own dlopen of the same file.
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/AudioPlayer.h"

namespace {

struct Hold {
  std::mutex lock;
  std::condition_variable changed;
  bool armed = false;
  std::chrono::milliseconds giveUp{0};
  int inside = 0;   // starts blocked right now
  int entered = 0;  // starts since armed
  int gaveUp = 0;   // starts that ended by the give-up time, not by a release
  bool makeArmed = false;
  std::chrono::milliseconds makeGiveUp{0};
  int makesInside = 0;  // makes blocked right now
};

Hold& hold() {
  static Hold* shared = new Hold;  // outlives any sound thread left behind
  return *shared;
}

std::atomic<int> livePlayers{0};

class HeldPlayer : public kiosk::AudioPlayer {
 public:
  HeldPlayer() { ++livePlayers; }
  ~HeldPlayer() override { --livePlayers; }

  QCoro::Task<> play(QString) override {
    Hold& h = hold();
    std::unique_lock<std::mutex> locked(h.lock);
    ++h.entered;
    if (h.armed) {
      ++h.inside;
      if (!h.changed.wait_for(locked, h.giveUp, [&h] { return !h.armed; })) {
        ++h.gaveUp;
        h.armed = false;  // the rest of that run goes on unheld
      }
      --h.inside;
    }
    co_return;
  }
  void stop() override {}
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) kiosk::AudioPlayer* kiosk_make_audio_player(const QString&) {
  Hold& h = hold();
  std::unique_lock<std::mutex> locked(h.lock);
  if (h.makeArmed) {
    ++h.makesInside;
    if (!h.changed.wait_for(locked, h.makeGiveUp, [&h] { return !h.makeArmed; })) h.makeArmed = false;
    --h.makesInside;
  }
  return new HeldPlayer;
}

// The next makes block until `kiosk_held_audio_release` or `giveUpMs` passes.
__attribute__((visibility("default"))) void kiosk_held_audio_arm_make(int giveUpMs) {
  Hold& h = hold();
  std::lock_guard<std::mutex> locked(h.lock);
  h.makeArmed = true;
  h.makeGiveUp = std::chrono::milliseconds(giveUpMs);
}

__attribute__((visibility("default"))) int kiosk_held_audio_makes_inside() {
  Hold& h = hold();
  std::lock_guard<std::mutex> locked(h.lock);
  return h.makesInside;
}

// From now on every start blocks until `kiosk_held_audio_release` or `giveUpMs` passes.
__attribute__((visibility("default"))) void kiosk_held_audio_arm(int giveUpMs) {
  Hold& h = hold();
  std::lock_guard<std::mutex> locked(h.lock);
  h.armed = true;
  h.giveUp = std::chrono::milliseconds(giveUpMs);
  h.entered = 0;
  h.gaveUp = 0;
}

// Ends every block; later starts and makes return at once.
__attribute__((visibility("default"))) void kiosk_held_audio_release() {
  Hold& h = hold();
  std::lock_guard<std::mutex> locked(h.lock);
  h.armed = false;
  h.makeArmed = false;
  h.changed.notify_all();
}

__attribute__((visibility("default"))) int kiosk_held_audio_inside() {
  Hold& h = hold();
  std::lock_guard<std::mutex> locked(h.lock);
  return h.inside;
}

__attribute__((visibility("default"))) int kiosk_held_audio_entered() {
  Hold& h = hold();
  std::lock_guard<std::mutex> locked(h.lock);
  return h.entered;
}

__attribute__((visibility("default"))) int kiosk_held_audio_gave_up() {
  Hold& h = hold();
  std::lock_guard<std::mutex> locked(h.lock);
  return h.gaveUp;
}

__attribute__((visibility("default"))) int kiosk_held_audio_live_players() { return livePlayers.load(); }

}  // extern "C"
