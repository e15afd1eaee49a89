// The `AdminScreens` singleton: what the admin screens read of `AdminController` and the
// operations their taps run (PIN entry, main page, tabs, kiosk settings, horizontal
// returns). It keeps no state of its own besides the clock seam and the order-number pad (which
// field it types into): every property reads the controller and is announced again whenever
// the controller notifies.
//
// The PIN is never handed to QML: the popups ask for its length at each press and hand the
// entry to `confirmPin`, which unlocks through `AdminAccess` (from the global container).
// While `AdminAccess` locks entry after wrong PINs, presses add nothing and confirm refuses;
// `pinLockSeconds` tells the popup how long.
//
// Order-number pad: the kiosk has no system keyboard, so a tap on either order-number field
// opens the numbers-only pad (`orderNumberKeyboard`) on that field's text; each key then
// writes the field. One field at a time.
// Qt thread only; the controller, store and router it reaches must outlive it.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace kiosk {

class AdminController;
class Keyboardk21vController;

class AdminScreens : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // Store information (read-only fields).
  Q_PROPERTY(QString storeName READ storeName NOTIFY changed)
  Q_PROPERTY(QString ceoName READ ceoName NOTIFY changed)
  Q_PROPERTY(QString businessNumber READ businessNumber NOTIFY changed)
  Q_PROPERTY(QString telNumber READ telNumber NOTIFY changed)
  Q_PROPERTY(QString primaryAddress READ primaryAddress NOTIFY changed)
  Q_PROPERTY(QString detailAddress READ detailAddress NOTIFY changed)
  Q_PROPERTY(bool isPointOn READ isPointOn WRITE setPointOn NOTIFY changed)
  Q_PROPERTY(bool isSmsOn READ isSmsOn WRITE setSmsOn NOTIFY changed)
  // Kiosk settings.
  Q_PROPERTY(int returnTime READ returnTime NOTIFY changed)
  Q_PROPERTY(QString orderStartNumber READ orderStartNumber WRITE setOrderStartNumber NOTIFY changed)
  Q_PROPERTY(QString orderLastNumber READ orderLastNumber WRITE setOrderLastNumber NOTIFY changed)
  Q_PROPERTY(QString receiptPrinter READ receiptPrinter NOTIFY changed)
  Q_PROPERTY(QString terminalName READ terminalName NOTIFY changed)
  Q_PROPERTY(QStringList languageFlags READ languageFlags NOTIFY changed)
  Q_PROPERTY(QStringList deviceSizeNames READ deviceSizeNames NOTIFY changed)
  Q_PROPERTY(QString deviceSizeName READ deviceSizeName NOTIFY changed)
  Q_PROPERTY(QStringList paymentMethodNames READ paymentMethodNames NOTIFY changed)
  Q_PROPERTY(QString paymentMethodName READ paymentMethodName NOTIFY changed)
  Q_PROPERTY(bool isSoundOn READ isSoundOn NOTIFY changed)
  Q_PROPERTY(QString portName READ portName NOTIFY changed)
  Q_PROPERTY(QString portSpeed READ portSpeed NOTIFY changed)
  Q_PROPERTY(QStringList ports READ ports CONSTANT)
  Q_PROPERTY(QStringList baudRates READ baudRates CONSTANT)
  // The motion-graphic profiles by text key, the stored name of the chosen one and its index
  // among them (-1 for a name outside the table).
  Q_PROPERTY(QStringList motionGraphicKeys READ motionGraphicKeys CONSTANT)
  Q_PROPERTY(QString motionGraphic READ motionGraphic NOTIFY changed)
  Q_PROPERTY(int motionGraphicIndex READ motionGraphicIndex NOTIFY changed)
  Q_PROPERTY(QString payGifPath READ payGifPath NOTIFY changed)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
  // The order-number pad and the field it types into: "start", "last", or "" while closed.
  Q_PROPERTY(QObject* orderNumberKeyboard READ orderNumberKeyboard CONSTANT)
  Q_PROPERTY(QString orderNumberKeyboardField READ orderNumberKeyboardField NOTIFY changed)
  // Horizontal returns.
  Q_PROPERTY(QString saleSearchMode READ saleSearchMode NOTIFY changed)
  Q_PROPERTY(QStringList selectedSales READ selectedSales NOTIFY changed)

 public:
  explicit AdminScreens(QObject* parent = nullptr);
  static AdminScreens* create(QQmlEngine*, QJSEngine*);

  // The local time the screens show (tests fix it).
  static void setClock(std::function<QDateTime()> clock);
  static QDateTime now();
  // Gives a returns page's refund controller this clock.
  Q_INVOKABLE void adoptClock(QObject* refundController) const;

  // PIN entry: the entry after one key press, capped at the length of the PIN held now.
  Q_INVOKABLE QString pinPress(const QString& entry, const QString& label) const;
  // Exactly the PIN: closes the popup of the handle, opens the admin route; true then.
  Q_INVOKABLE bool confirmPin(const QString& entry, int popupHandle);
  // Whole seconds until PIN entry opens again after too many wrong PINs; 0 when open.
  Q_INVOKABLE int pinLockSeconds() const;

  // Main page.
  Q_INVOKABLE QString today() const;
  // The bundled asset's address, or empty when the program carries no such file.
  Q_INVOKABLE QString assetUrl(const QString& path) const;
  Q_INVOKABLE void exitSetup();
  Q_INVOKABLE void openPage(const QString& component);
  Q_INVOKABLE void closePage();
  Q_INVOKABLE void updateInfo() {}
  Q_INVOKABLE int openConfirmation(const QString& component);
  Q_INVOKABLE void logOut();
  Q_INVOKABLE void exitProgram();

  // Tabs and kiosk settings.
  Q_INVOKABLE void initAdmin();
  Q_INVOKABLE void changeTimeDuration(int seconds);
  Q_INVOKABLE void changeAppSize(int index);
  Q_INVOKABLE void changeLanguage(bool on, const QString& settingsCode);
  Q_INVOKABLE void changePaymentMethod(const QString& name);
  Q_INVOKABLE void changeMotionGraphics(int index);
  Q_INVOKABLE void changeSound(bool on);
  Q_INVOKABLE void changeBaudRate(const QString& rate);
  Q_INVOKABLE void changePort(const QString& port);
  // Ignored while a save runs.
  Q_INVOKABLE void save();
  // Opens the pad on the field ("start" or "last") with its text; closes it.
  Q_INVOKABLE void openOrderNumberKeyboard(const QString& field);
  Q_INVOKABLE void closeOrderNumberKeyboard();

  // Horizontal returns.
  Q_INVOKABLE void onSearchSaleListRadioChanged(const QString& mode);
  Q_INVOKABLE void toggleSale(const QString& index);
  Q_INVOKABLE void cancelOne();
  Q_INVOKABLE void cancelSelected();

  QString storeName() const;
  QString ceoName() const;
  QString businessNumber() const;
  QString telNumber() const;
  QString primaryAddress() const;
  QString detailAddress() const;
  bool isPointOn() const;
  void setPointOn(bool on);
  bool isSmsOn() const;
  void setSmsOn(bool on);
  int returnTime() const;
  QString orderStartNumber() const;
  void setOrderStartNumber(const QString& text);
  QString orderLastNumber() const;
  void setOrderLastNumber(const QString& text);
  QString receiptPrinter() const;
  QString terminalName() const;
  QStringList languageFlags() const;
  QStringList deviceSizeNames() const;
  QString deviceSizeName() const;
  QStringList paymentMethodNames() const;
  QString paymentMethodName() const;
  bool isSoundOn() const;
  QString portName() const;
  QString portSpeed() const;
  QStringList ports() const;
  QStringList baudRates() const;
  QStringList motionGraphicKeys() const;
  QString motionGraphic() const;
  int motionGraphicIndex() const;
  QString payGifPath() const;
  bool isSaving() const;
  QString saleSearchMode() const;
  QStringList selectedSales() const;
  QObject* orderNumberKeyboard() const;
  QString orderNumberKeyboardField() const { return keyboardField_; }

 signals:
  void changed();

 private:
  AdminController* admin() const { return admin_.data(); }

  // The pad typed: its text goes to the open field.
  void onOrderNumberTyped();

  QPointer<AdminController> admin_;
  Keyboardk21vController* keyboard_ = nullptr;
  QString keyboardField_;
};

}  // namespace kiosk
