#include "QtAudioPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "platform/Pending.h"

namespace kiosk {

QtAudioPlayer::QtAudioPlayer(QString assetFolder, std::chrono::milliseconds startTimeout)
    : folder_(std::move(assetFolder)), startTimeout_(startTimeout) {}

QMediaPlayer& QtAudioPlayer::player() {
  if (!player_) {
    output_ = std::make_unique<QAudioOutput>();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setAudioOutput(output_.get());
  }
  return *player_;
}

QCoro::Task<> QtAudioPlayer::play(QString assetPath) {
  const QString file = QDir(folder_).filePath(assetPath);
  if (!QFileInfo(file).isFile()) throw SoundError("missing prompt " + file.toStdString());
  Pending<QString> started;  // empty text: playing; else the reason it did not start
  QObject guard;
  QMediaPlayer& media = player();
  QObject::connect(&media, &QMediaPlayer::playbackStateChanged, &guard, [started](QMediaPlayer::PlaybackState state) {
    if (state == QMediaPlayer::PlayingState) started.resolve(QString());
  });
  QObject::connect(&media, &QMediaPlayer::errorOccurred, &guard,
                   [started](QMediaPlayer::Error, const QString& why) { started.resolve(why); });
  QTimer::singleShot(startTimeout_, &guard, [started] { started.resolve(QStringLiteral("did not start")); });
  media.stop();
  media.setSource(QUrl::fromLocalFile(file));
  media.play();
  const QString problem = co_await started;
  if (!problem.isEmpty()) throw SoundError(problem.toStdString());
}

}  // namespace kiosk
