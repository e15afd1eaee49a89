// The kiosk's audio player as the program holds it: the module beside the program loads and
// makes the real player (a missing prompt is its SoundError, not a load failure), and a
// module that cannot be loaded fails the play with SoundError. A player whose start or loading
// does not come back holds neither the Qt thread nor the player's end; loading is not counted
// against a prompt's start; a play ended by the player's end may call it again.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "ModuleAudioPlayer.h"
#include "testing/Await.h"
#include "testing/HeldAudio.h"

// The leak checker's built-in suppressions for this program, testing/lsan.supp's that apply:
// discovered tests do not receive LSAN_OPTIONS from the test properties, and Qt Multimedia
// keeps its PulseAudio context and GStreamer its registry until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpulse.so\nleak:libgstreamer-1.0.so\n"; }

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

// Loading the module and starting its backend is slow on a busy machine: the time it takes
// is not the prompt's. Here making the player is held past the start deadline, then let go.
TEST(ModuleAudioPlayer, TheStartDeadlineCountsFromTheEndOfLoading) {
  kiosk::testing::HeldAudio held(KIOSK_HELD_AUDIO_MODULE);
  ASSERT_TRUE(held.loaded());
  held.armMake(15000);
  constexpr std::chrono::milliseconds startDeadline{300};
  kiosk::ModuleAudioPlayer player(QStringLiteral(KIOSK_HELD_AUDIO_MODULE), QString(), startDeadline);
  QElapsedTimer waited;
  waited.start();
  QCoro::Task<> play = player.play(QStringLiteral("sounds/ko/1_select_menu.mp3"));
  ASSERT_TRUE(until([&] { return held.makesInside() == 1; })) << "loading began";
  ASSERT_FALSE(until([&] { return play.isReady(); }, 3 * startDeadline.count()))
      << "the prompt failed while the backend was still loading";
  held.release();
  EXPECT_EQ(failureOf(std::move(play)), "played");
  EXPECT_GT(waited.elapsed(), startDeadline.count());
}

// Loading that never comes back: the prompts behind it and after it fail with the reason, the
// Qt thread is never held, and the player's end does not wait for the loading thread.
TEST(ModuleAudioPlayer, LoadingThatNeverComesBackFailsThePromptsWithTheReason) {
  kiosk::testing::HeldAudio held(KIOSK_HELD_AUDIO_MODULE);
  ASSERT_TRUE(held.loaded());
  held.armMake(15000);
  auto player = std::make_unique<kiosk::ModuleAudioPlayer>(QStringLiteral(KIOSK_HELD_AUDIO_MODULE), QString(),
                                                           std::chrono::milliseconds(300),
                                                           std::chrono::milliseconds(600));
  const std::string first = failureOf(player->play(QStringLiteral("sounds/ko/1_select_menu.mp3")));
  EXPECT_NE(first.find("did not come up within 600 ms"), std::string::npos) << first;
  EXPECT_EQ(held.makesInside(), 1);

  QCoro::Task<> second = player->play(QStringLiteral("sounds/ko/2_insert_card.mp3"));
  EXPECT_TRUE(second.isReady()) << "skipped at once";
  const std::string skipped = failureOf(std::move(second));
  EXPECT_NE(skipped.find("did not come up within 600 ms; sounds/ko/2_insert_card.mp3 skipped"), std::string::npos)
      << skipped;
  player->stop();

  QElapsedTimer ending;
  ending.start();
  player.reset();
  EXPECT_LT(ending.elapsed(), kiosk::ModuleAudioPlayer::kEndWait.count() + 2000);
  held.release();
  EXPECT_TRUE(until([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return held.livePlayers() == 0 && held.makesInside() == 0;
  }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A play still waiting when the player goes ends first, and whatever its caller then asks of
// the player (again a play, a stop) fails or does nothing at once: nothing resumes into the
// player's parts already taken down, and nothing is handed to the stuck thread.
TEST(ModuleAudioPlayer, APlayEndedByThePlayersEndCanStillCallIt) {
  kiosk::testing::HeldAudio held(KIOSK_HELD_AUDIO_MODULE);
  ASSERT_TRUE(held.loaded());
  held.arm(15000);
  auto player = std::make_unique<kiosk::ModuleAudioPlayer>(QStringLiteral(KIOSK_HELD_AUDIO_MODULE), QString(),
                                                           std::chrono::seconds(20));
  kiosk::ModuleAudioPlayer* const raw = player.get();  // the caller's pointer, as a controller holds it
  std::string first, second;
  bool againAtOnce = false, ended = false;
  auto caller = [&]() -> QCoro::Task<> {
    try {
      co_await raw->play(QStringLiteral("sounds/ko/1_select_menu.mp3"));
      first = "played";
    } catch (const kiosk::SoundError& error) {
      first = error.what();
    }
    QCoro::Task<> again = raw->play(QStringLiteral("sounds/ko/2_insert_card.mp3"));
    againAtOnce = again.isReady();
    try {
      co_await std::move(again);
      second = "played";
    } catch (const kiosk::SoundError& error) {
      second = error.what();
    }
    raw->stop();
    ended = true;
  };
  QCoro::Task<> running = caller();
  ASSERT_TRUE(until([&] { return held.inside() == 1; })) << "the first start is held";

  player.reset();  // the sound thread is left behind, the first play still waiting
  EXPECT_TRUE(ended);
  EXPECT_NE(first.find("the sound player closed"), std::string::npos) << first;
  EXPECT_TRUE(againAtOnce);
  EXPECT_NE(second.find("closed"), std::string::npos) << second;
  EXPECT_EQ(held.entered(), 1) << "nothing more reached the stuck thread";
  held.release();
  EXPECT_TRUE(until([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return held.livePlayers() == 0;
  }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
