// The `PayFlow` singleton of the QML module: the engine commands the 10-inch pay-flow
// popups send themselves — stopping a running card approval and printing the receipt —
// each through the store's engine-call action, outliving the popup that asked for it.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kiosk {

class PayFlow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit PayFlow(QObject* parent = nullptr) : QObject(parent) {}
  static PayFlow* create(QQmlEngine*, QJSEngine*);

  // "tender.abortPayment" {"paymentMethodCode": the default payment method's code}, or no
  // parameters when there is no default method. Not awaited.
  Q_INVOKABLE void abortPayment();
  // "device.printReceipt" {"receiptNo"}, then — answered, refused or failed — the
  // order-completed popup opens on the root navigator.
  Q_INVOKABLE void printReceiptThenComplete(const QString& receiptNo);
};

}  // namespace kiosk
