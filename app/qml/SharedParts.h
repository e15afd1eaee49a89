// C++ helpers of the shared screen parts: the item picture source (the one view that asks
// the engine itself), one-shot waits on the app's timer seam, and the rules that read the
// kiosk settings for the slider. Qt thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace kiosk {

class EngineApi;

// The picture of an item key: a web address is used as is; any other key names a file in
// the engine's image folder, shown at once when it exists and refreshed when the engine
// answers "Downloaded". Loads once, when `load` is first called.
class ImageSource : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
  Q_PROPERTY(QString loadedKey READ loadedKey NOTIFY sourceChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY sourceChanged)

 public:
  explicit ImageSource(QObject* parent = nullptr) : QObject(parent) {}

  QUrl source() const { return source_; }
  QString loadedKey() const { return loadedKey_; }
  bool loaded() const { return loaded_; }
  Q_INVOKABLE void load(const QString& key);

  // A key that stays inside the image folder: not empty, relative, no "..", no NUL, no
  // backslash or drive letter.
  static bool isSafeFileKey(const QString& key);
  static bool isWebAddress(const QString& key);

 signals:
  void sourceChanged();

 private:
  void setSource(const QUrl& url);
  QUrl source_;
  QString loadedKey_;
  bool loaded_ = false;
  int generation_ = 0;  // bumps so the view reloads a file rewritten at the same path
};

// A one-shot wait on the app's timer seam (the test clock in tests). `fired` is emitted
// once, and never after the object is gone.
class OneShot : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int interval MEMBER interval_)

 public:
  explicit OneShot(QObject* parent = nullptr) : QObject(parent) {}
  Q_INVOKABLE void start();

 signals:
  void fired();

 private:
  int interval_ = 1000;
  bool started_ = false;
};

// Reading the kiosk settings the way the shared views need them.
class SharedParts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static SharedParts* create(QQmlEngine*, QJSEngine*);

  // "kiosk.imageUrl.intro1" … "intro10", in order, keeping the valid web addresses.
  Q_INVOKABLE static QStringList introImages(const QVariantMap& kioskSettings);
  // "kiosk.slideTime" as whole seconds; anything else than a positive whole number is 3.
  Q_INVOKABLE static int slideSeconds(const QVariantMap& kioskSettings);
  // The settings' address rule: an optional http(s)/ftp(s) scheme, a host name ending in a
  // 2–6 letter domain (so no localhost, no bare IP address), ports, plain path parts.
  Q_INVOKABLE static bool isWebImage(const QString& url);

 private:
  SharedParts() = default;
};

}  // namespace kiosk
