#include "QtAudioPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "platform/Pending.h"

namespace kiosk {

QtAudioPlayer::QtAudioPlayer(QString assetFolder, std::chrono::milliseconds startTimeout)
    : folder_(std::move(assetFolder)), startTimeout_(startTimeout) {
  player_.setAudioOutput(&output_);
}

QCoro::Task<> QtAudioPlayer::play(QString assetPath) {
  const QString file = QDir(folder_).filePath(assetPath);
  if (!QFileInfo(file).isFile()) throw SoundError("missing prompt " + file.toStdString());
  Pending<QString> started;  // empty text: playing; else the reason it did not start
  QObject guard;
  QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &guard, [started](QMediaPlayer::PlaybackState state) {
    if (state == QMediaPlayer::PlayingState) started.resolve(QString());
  });
  QObject::connect(&player_, &QMediaPlayer::errorOccurred, &guard,
                   [started](QMediaPlayer::Error, const QString& why) { started.resolve(why); });
  QTimer::singleShot(startTimeout_, &guard, [started] { started.resolve(QStringLiteral("did not start")); });
  player_.stop();
  player_.setSource(QUrl::fromLocalFile(file));
  player_.play();
  const QString problem = co_await started;
  if (!problem.isEmpty()) throw SoundError(problem.toStdString());
}

}  // namespace kiosk
