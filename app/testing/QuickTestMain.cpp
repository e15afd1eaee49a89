// Test main of the app's Qt Quick tests: a GUI application on the offscreen platform with
// the Kiosk module linked in.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include "EndThreads.h"

#include "KioskFonts.h"

Q_IMPORT_QML_PLUGIN(KioskPlugin)

// The leak checker's built-in suppressions for this program, the same as testing/lsan.supp:
// discovered tests do not receive LSAN_OPTIONS from the test properties, and Qt keeps
// one-time allocations (fonts, scene-graph textures of pictures) until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libQt6Gui.so\nleak:libQt6Qml.so\nleak:libQt6Quick.so\n"
         "leak:libglib-2.0.so\nleak:libgstreamer-1.0.so\n";
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The build lists the tests without the tests' environment; Qt would then make its runtime
  // folder in the system's temporary folder and leave it there.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", KIOSK_TEST_RUNTIME_DIR);
  QGuiApplication app(argc, argv);
  kiosk::installFontFallbacks();
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  kiosk::testing::endThreads();
  return status;
}
