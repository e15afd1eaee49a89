// Test main of the app's unit tests: a Qt application object for event loops and timers.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "EndThreads.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  kiosk::testing::endThreads();
  return status;
}
