// Test main of the app's Qt Quick tests: a GUI application on the offscreen platform with
// the Kiosk module linked in.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include "KioskFonts.h"

Q_IMPORT_QML_PLUGIN(KioskPlugin)

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  kiosk::installFontFallbacks();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
