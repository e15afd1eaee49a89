// The kiosk's audio player as the program holds it: the module beside the program loads and
// makes the real player (a missing prompt is its SoundError, not a load failure), and a
// module that cannot be loaded fails the play with SoundError. A player whose start does not
// come back holds neither the Qt thread nor the player's end.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "ModuleAudioPlayer.h"
#include "testing/Await.h"
#include "testing/HeldAudio.h"

namespace {

struct Case {
  const char* module;
  const char* error;
};

TEST(ModuleAudioPlayer, PlayFailsWithTheCauseAsSoundError) {
  const QTemporaryDir assets;
  for (const Case& c : {Case{KIOSK_AUDIO_MODULE, "missing prompt"},
                        Case{"/nonexistent/libkiosk_audio.so", "cannot load the audio module"}}) {
    SCOPED_TRACE(c.module);
    kiosk::ModuleAudioPlayer player(QString::fromUtf8(c.module), assets.path());
    try {
      kiosk::testing::await(player.play(QStringLiteral("sounds/ko/1_select_menu.mp3")));
      ADD_FAILURE() << "played";
    } catch (const kiosk::SoundError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
    player.stop();
  }
}

// Runs the loop until the predicate holds; false when it never did within the bound.
template <class Predicate>
bool until(Predicate done, int boundMs = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > boundMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

std::string failureOf(QCoro::Task<> play) {
  try {
    kiosk::testing::await(std::move(play));
  } catch (const kiosk::SoundError& error) {
    return error.what();
  }
  return "played";
}

// The backend's start blocks its thread as Qt Multimedia's does over a wedged sound server.
TEST(ModuleAudioPlayer, AStartThatDoesNotComeBackHoldsNeitherTheQtThreadNorTheEnd) {
  kiosk::testing::HeldAudio held(KIOSK_HELD_AUDIO_MODULE);
  ASSERT_TRUE(held.loaded());
  held.arm(15000);
  auto player = std::make_unique<kiosk::ModuleAudioPlayer>(QStringLiteral(KIOSK_HELD_AUDIO_MODULE), QString());

  // The Qt thread keeps turning while the start is held, and the play ends by its deadline.
  int ticks = 0;
  QTimer ticker;
  ticker.callOnTimeout([&ticks] { ++ticks; });
  ticker.start(20);
  const std::string first = failureOf(player->play(QStringLiteral("sounds/ko/1_select_menu.mp3")));
  EXPECT_NE(first.find("did not start within"), std::string::npos) << first;
  EXPECT_GT(ticks, 10) << "the Qt thread waited on the start";
  ASSERT_TRUE(until([&] { return held.inside() == 1; })) << "the start is still held";

  // The stuck sound thread gets nothing more: a play is skipped at once, a stop dropped.
  QCoro::Task<> second = player->play(QStringLiteral("sounds/ko/2_insert_card.mp3"));
  EXPECT_TRUE(second.isReady()) << "skipped at once";
  const std::string skipped = failureOf(std::move(second));
  EXPECT_NE(skipped.find("skipped"), std::string::npos) << skipped;
  player->stop();

  // The end does not wait for the held thread, which frees its player once it comes back.
  player.reset();
  EXPECT_EQ(held.inside(), 1);
  EXPECT_EQ(held.gaveUp(), 0);
  EXPECT_EQ(held.entered(), 1) << "only the first start reached the backend";
  held.release();
  EXPECT_TRUE(until([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return held.livePlayers() == 0;
  }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
