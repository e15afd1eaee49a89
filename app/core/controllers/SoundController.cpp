#include "controllers/SoundController.h"

#include "platform/AppLog.h"

namespace kiosk {

QCoro::Task<> SoundController::playPrompt(QString name, QString file) {
  const bool on = soundOn();
  AppLog::debug([&] { return QStringLiteral("play %1, sound %2").arg(name, on ? "on" : "off"); }, "Sound");
  if (!on) co_return;
  QString path = QStringLiteral("sounds/") + locale() + file;
  co_await player->play(std::move(path));
}

QCoro::Task<> SoundController::playSelectMenu() {
  return playPrompt(QStringLiteral("select menu"), QStringLiteral("/1_select_menu.mp3"));
}
QCoro::Task<> SoundController::playInsertCard() {
  return playPrompt(QStringLiteral("insert card"), QStringLiteral("/2_insert_card.mp3"));
}
QCoro::Task<> SoundController::playPayFinish() {
  return playPrompt(QStringLiteral("payment finish"), QStringLiteral("/3_payment_finish.mp3"));
}

}  // namespace kiosk
