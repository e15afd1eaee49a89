/*
 * Plays the kiosk's voice prompts. Each play reads the sound switch and the language anew, does
 * nothing with sound off, and otherwise hands the player a path such as
 * sounds/ko/2_insert_card.mp3. startInsertCard starts the insert-card prompt without waiting and
 * wraps it, so a failure becomes a log line under the caller's tag rather than an exception.
 */
#include "controllers/SoundController.h"

#include "platform/AppLog.h"

namespace kiosk {
namespace {

// Catches only std::exception. The log text is the name, then " prompt failed: ", then the
// exception's message.
QCoro::Task<> logFailure(QCoro::Task<> prompt, QString name, QString tag) {
  try {
    co_await prompt;
  } catch (const std::exception& failure) {
    const QString why = QString::fromUtf8(failure.what());
    AppLog::error([name, why] { return name + QStringLiteral(" prompt failed: ") + why; }, tag);
  }
}

}  // namespace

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

void SoundController::startInsertCard(const QString& tag) {
  logFailure(playInsertCard(), QStringLiteral("insert-card"), tag);
}

}  // namespace kiosk
