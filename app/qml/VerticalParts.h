// C++ helpers of the vertical customer screens: engine commands sent through the store's
// engine action (answers delivered only while the view that asked lives) and the pictures
// of the chosen motion-graphic set. Qt thread only.
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kiosk {

// One engine command of a view, sent through the state store's `RunPelmoApi` action.
// `answered(ok, resCode)` arrives only while this object lives; `outstanding` counts the
// sends not yet answered.
class EngineCommand : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString method MEMBER method_)
  Q_PROPERTY(int outstanding READ outstanding NOTIFY outstandingChanged)
  Q_PROPERTY(int sent READ sent NOTIFY outstandingChanged)

 public:
  explicit EngineCommand(QObject* parent = nullptr) : QObject(parent) {}
  int outstanding() const { return outstanding_; }
  int sent() const { return sent_; }
  // Sends the command with the given parameters; a null value is sent as JSON null.
  Q_INVOKABLE void send(const QVariantMap& params = {});

 signals:
  void answered(bool ok, int resCode);
  void outstandingChanged();

 private:
  friend struct EngineCommandAccess;
  QString method_;
  int outstanding_ = 0;
  int sent_ = 0;
};

class VerticalParts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static VerticalParts* create(QQmlEngine*, QJSEngine*);

  // The picture address of an asset path such as "assets/gif/…".
  Q_INVOKABLE static QString assetUrl(const QString& path);
  // The pay and order-completed pictures of the motion-graphic set chosen in the admin
  // settings; the first set when none is chosen.
  Q_INVOKABLE static QString payImage();
  Q_INVOKABLE static QString orderCompleteImage();
  // The code of the admin controller's default payment method; empty when there is none.
  Q_INVOKABLE static QString defaultPaymentMethodCode();
  // The menu card's picture key: the entry's "imageUrl" when present and not empty, else
  // the item's "imageUri".
  Q_INVOKABLE static QString cardImageKey(const QVariantMap& entry);
  // Number text without decimals (quantities).
  Q_INVOKABLE static QString wholeNumber(const QVariant& value);
  Q_INVOKABLE static void log(const QString& line);
  // Stops the voice prompt playing (the payment-finished prompt is `App.playPayFinish`).
  Q_INVOKABLE static void stopPrompt();

 private:
  VerticalParts() = default;
};

}  // namespace kiosk
