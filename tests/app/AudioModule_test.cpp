// The kiosk's audio player as the program holds it: the module beside the program loads and
// makes the real player (a missing prompt is its SoundError, not a load failure), and a
// module that cannot be loaded fails the play with SoundError.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ModuleAudioPlayer.h"
#include "testing/Await.h"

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

}  // namespace
