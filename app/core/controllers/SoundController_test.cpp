/*
 * Checks the prompt paths for each language and the two ways a play ends without sound. Each case
 * uses a recording player and a fresh admin controller.
 */
#include "controllers/SoundController.h"

#include <gtest/gtest.h>

#include "testing/Await.h"

#include "testing/TestPeers.h"

namespace kiosk {
namespace {

using testing::RecordingAudioPlayer;

// Each language puts all three prompts under sounds/ followed by its code, in the order they are
// played.
TEST(SoundController, PlaysEachPromptFromTheFolderOfTheLanguage) {
  struct Case {
    Languages language;
    QStringList paths;
  };
  const std::vector<Case> cases = {
      {Languages::ko, {"sounds/ko/1_select_menu.mp3", "sounds/ko/2_insert_card.mp3", "sounds/ko/3_payment_finish.mp3"}},
      {Languages::ja, {"sounds/ja/1_select_menu.mp3", "sounds/ja/2_insert_card.mp3", "sounds/ja/3_payment_finish.mp3"}},
      {Languages::en, {"sounds/en/1_select_menu.mp3", "sounds/en/2_insert_card.mp3", "sounds/en/3_payment_finish.mp3"}},
      {Languages::zh, {"sounds/zh/1_select_menu.mp3", "sounds/zh/2_insert_card.mp3", "sounds/zh/3_payment_finish.mp3"}},
  };
  for (const Case& c : cases) {
    AdminController admin;
    admin.language = c.language;
    auto player = std::make_shared<RecordingAudioPlayer>();
    SoundController sound(player, admin);
    testing::await(sound.playSelectMenu());
    testing::await(sound.playInsertCard());
    testing::await(sound.playPayFinish());
    EXPECT_EQ(player->played, c.paths);
  }
}

// With sound off, the returned task is already complete and nothing is recorded. With the next
// start set to fail, awaiting the play throws SoundError, and again nothing is recorded.
TEST(SoundController, SoundOffPlaysNothingAndAFailedStartFailsTheCall) {
  AdminController admin;
  auto player = std::make_shared<RecordingAudioPlayer>();
  SoundController sound(player, admin);
  admin.isSoundOn = false;
  auto off = sound.playInsertCard();
  EXPECT_TRUE(off.isReady());
  EXPECT_TRUE(player->played.isEmpty());

  admin.isSoundOn = true;
  player->failNext = true;
  EXPECT_THROW(testing::await(sound.playSelectMenu()), SoundError);
  EXPECT_TRUE(player->played.isEmpty());
}

}  // namespace
}  // namespace kiosk
