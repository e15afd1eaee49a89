// The `HorizontalParts` singleton of the QML module: what the 10-inch screens need beyond
// the controllers — the engine commands the pay-flow popups send themselves (stopping a
// running card approval, printing the receipt), each through the store's engine-call action
// and outliving the popup that asked for it, and the length of the popups' rise.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kiosk {

class HorizontalParts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Milliseconds of a popup's rise into place (0 while motion is off).
  Q_PROPERTY(int riseDuration READ riseDuration CONSTANT)

 public:
  explicit HorizontalParts(QObject* parent = nullptr) : QObject(parent) {}
  static HorizontalParts* create(QQmlEngine*, QJSEngine*);

  // Tests and the screenshot tool draw the end of every rise at once.
  static void setMotion(bool on);
  int riseDuration() const;

  // "tender.abortPayment" {"paymentMethodCode": the default payment method's code}, or no
  // parameters when there is no default method. Not awaited.
  Q_INVOKABLE void abortPayment();
  // "device.printReceipt" {"receiptNo"}, then — answered, refused or failed — the
  // order-completed popup opens on the root navigator.
  Q_INVOKABLE void printReceiptThenComplete(const QString& receiptNo);
};

}  // namespace kiosk
