// Recording peers of the platform seams (window and audio player), for app tests and the
// screenshot tool.
#pragma once

#include "platform/ProgramExit.h"
#include <QStringList>

#include "platform/AudioPlayer.h"
#include "platform/WindowControl.h"

namespace kiosk::testing {

// Records every window call as text; answers its state questions from its fields.
class RecordingWindowControl : public WindowControl {
 public:
  QStringList calls;
  bool fullScreen = false, maximized = false, minimized = false;
  QSize currentSize{800, 600};
  QSize display{1920, 1080};
  std::optional<QRect> visibleArea;

  QCoro::Task<> ensureInitialized() override { calls << "ensureInitialized"; co_return; }
  QCoro::Task<> waitUntilReadyToShow() override { calls << "waitUntilReadyToShow"; co_return; }
  void setMinimumSize(QSize s) override { calls << QStringLiteral("setMinimumSize %1x%2").arg(s.width()).arg(s.height()); }
  void setMaximumSize(QSize s) override { calls << QStringLiteral("setMaximumSize %1x%2").arg(s.width()).arg(s.height()); }
  bool isFullScreen() override { return fullScreen; }
  void setFullScreen(bool on) override { fullScreen = on; calls << QStringLiteral("setFullScreen %1").arg(on); }
  bool isMaximized() override { return maximized; }
  void unmaximize() override { maximized = false; calls << "unmaximize"; }
  bool isMinimized() override { return minimized; }
  void restore() override { minimized = false; calls << "restore"; }
  QSize size() override { return currentSize; }
  void setSize(QSize s) override { currentSize = s; calls << QStringLiteral("setSize %1x%2").arg(s.width()).arg(s.height()); }
  void setPosition(QPoint p) override { calls << QStringLiteral("setPosition %1,%2").arg(p.x()).arg(p.y()); }
  void setSkipTaskbar(bool skip) override { calls << QStringLiteral("setSkipTaskbar %1").arg(skip); }
  void setTitleBarHidden(bool hidden, bool buttons) override {
    calls << QStringLiteral("setTitleBarHidden %1 %2").arg(hidden).arg(buttons);
  }
  void show() override { calls << "show"; }
  void focus() override { calls << "focus"; }
  QSize displaySize() override { return display; }
  std::optional<QRect> displayVisibleArea() override { return visibleArea; }
};

// Records the assets it was asked to play; fails when told to.
class RecordingAudioPlayer : public AudioPlayer {
 public:
  QStringList played;
  bool failNext = false;
  int stops = 0;

  QCoro::Task<> play(QString assetPath) override {
    if (failNext) throw SoundError("cannot start " + assetPath.toStdString());
    played << assetPath;
    co_return;
  }
  void stop() override { ++stops; }
};

// Counts the program-exit requests instead of ending the test.
class RecordingProgramExit : public ProgramExit {
 public:
  int requests = 0;
  void exitProgram() override { ++requests; }
};

}  // namespace kiosk::testing
