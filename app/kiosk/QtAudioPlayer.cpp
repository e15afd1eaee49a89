#include "QtAudioPlayer.h"

#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "platform/Pending.h"

namespace kiosk {

QtAudioPlayer::QtAudioPlayer(QString assetFolder, std::chrono::milliseconds startTimeout)
    : folder_(std::move(assetFolder)),
      startTimeout_(startTimeout),
      output_(std::make_unique<QAudioOutput>()),
      player_(std::make_unique<QMediaPlayer>()) {
  player_->setAudioOutput(output_.get());
  // Without a sound server Qt Multimedia finds no output device and plays to whatever sink
  // the media framework falls back to (none audible, on most machines): the log says so once.
  if (output_->device().isNull())
    qWarning("Sound: no sound output device (the sound server cannot be reached); prompts may not be heard");
}

QCoro::Task<> QtAudioPlayer::play(QString assetPath) {
  const QString file = QDir(folder_).filePath(assetPath);
  if (!QFileInfo(file).isFile()) throw SoundError("missing prompt " + file.toStdString());
  Pending<QString> started;  // empty text: playing; else the reason it did not start
  QObject guard;
  QMediaPlayer& media = *player_;
  // Playing is reported as soon as it is asked for, before the file is read: a prompt has
  // started once its media is buffered while playing (a file that cannot be played ends in an
  // error instead).
  QObject::connect(&media, &QMediaPlayer::mediaStatusChanged, &guard, [started, &media](QMediaPlayer::MediaStatus status) {
    const bool buffered = status == QMediaPlayer::BufferedMedia && media.playbackState() != QMediaPlayer::StoppedState;
    if (buffered || status == QMediaPlayer::EndOfMedia) started.resolve(QString());
  });
  QObject::connect(&media, &QMediaPlayer::errorOccurred, &guard, [started, file](QMediaPlayer::Error, const QString& why) {
    started.resolve(QStringLiteral("cannot play %1: %2").arg(file, why));
  });
  QTimer::singleShot(startTimeout_, &guard, [started] { started.resolve(QStringLiteral("did not start")); });
  media.stop();
  media.setSource(QUrl::fromLocalFile(file));
  media.play();
  const QString problem = co_await started;
  if (!problem.isEmpty()) throw SoundError(problem.toStdString());
}

}  // namespace kiosk
