// The three voice prompts in the customer's language, on the app's one audio player.
//
// The sound switch and the language are read from the admin controller at every play.
// With sound off a play does nothing and completes at once; a play the player cannot
// start throws SoundError. Qt thread only; the player and the admin controller must outlive
// the controller.
#pragma once

#include <QString>
#include <QCoro/QCoroTask>
#include <memory>

#include "controllers/AdminController.h"
#include "platform/AudioPlayer.h"

namespace kiosk {

class SoundController {
 public:
  SoundController(std::shared_ptr<AudioPlayer> audioPlayer, AdminController& admin)
      : player(std::move(audioPlayer)), admin_(admin) {}

  bool soundOn() const { return admin_.isSoundOn; }
  QString locale() const { return localeCode(admin_.language); }

  QCoro::Task<> playSelectMenu();
  QCoro::Task<> playInsertCard();
  QCoro::Task<> playPayFinish();
  // The insert-card prompt for a payment that goes on at once: started, never waited for; a
  // prompt that cannot start is logged under the caller's tag.
  void startInsertCard(const QString& tag);

  std::shared_ptr<AudioPlayer> player;

 private:
  QCoro::Task<> playPrompt(QString name, QString file);
  AdminController& admin_;
};

}  // namespace kiosk
