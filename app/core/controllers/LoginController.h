// The first-run login pages' controller: the login id and password typed on the on-screen
// keyboards, the store and terminal choice that the login action offers while the kiosk is
// paired with a store terminal, the login press, and the log-out of the admin home.
//
// Made on first use; `onInit` (run at construction) makes the keyboard pair of the layout
// in force. The password lives in memory only: it is never logged and never written to a
// file. The lists hold the engine's maps as offered; a choice is one of those maps (empty:
// none). Reaches the store, the router, the admin controller and the local boxes through
// the global container. Qt thread only.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include "controllers/KeyboardController.h"
#include "controllers/Keyboardk21vController.h"
#include "pelmo/Json.h"

namespace kiosk {

class LoginController : public QObject {
  Q_OBJECT
  Q_PROPERTY(kiosk::Keyboardk21vController* idKeyboardV READ idKeyboardVObject NOTIFY changed)
  Q_PROPERTY(kiosk::Keyboardk21vController* passwordKeyboardV READ passwordKeyboardVObject NOTIFY changed)
  Q_PROPERTY(kiosk::KeyboardController* idKeyboardH READ idKeyboardHObject NOTIFY changed)
  Q_PROPERTY(kiosk::KeyboardController* passwordKeyboardH READ passwordKeyboardHObject NOTIFY changed)
  Q_PROPERTY(QString loginId READ loginIdValue NOTIFY changed)
  Q_PROPERTY(QString password READ passwordValue NOTIFY changed)
  Q_PROPERTY(QObject* formKey READ formKeyObject WRITE setFormKey NOTIFY changed)
  Q_PROPERTY(int openKeyboardIndex READ openKeyboardIndexValue WRITE setOpenKeyboardIndex NOTIFY changed)
  Q_PROPERTY(bool showStores READ showStoresValue NOTIFY changed)
  Q_PROPERTY(QVariantList stores READ storesValue NOTIFY changed)
  Q_PROPERTY(QVariantMap selectedStore READ selectedStoreValue NOTIFY changed)
  Q_PROPERTY(bool showTerminals READ showTerminalsValue NOTIFY changed)
  Q_PROPERTY(QVariantList terminals READ terminalsValue NOTIFY changed)
  Q_PROPERTY(QVariantMap selectedTerminal READ selectedTerminalValue NOTIFY changed)

 public:
  explicit LoginController(QObject* parent = nullptr);
  static LoginController& to();

  // The local file's name inside the documents folder.
  static constexpr const char* kLocalFileName = "update.ini.json";

  Keyboardk21vController* idKeyboardV = nullptr;
  Keyboardk21vController* passwordKeyboardV = nullptr;
  KeyboardController* idKeyboardH = nullptr;
  KeyboardController* passwordKeyboardH = nullptr;
  QString loginId;
  QString password;
  // The page's login form: an object whose `validate()` checks its fields and answers
  // whether they passed. Without one the two fields must not be empty.
  QPointer<QObject> formKey;
  int openKeyboardIndex = -1;
  bool showStores = false;
  pelmo::Json stores = pelmo::Json::array();
  pelmo::Json selectedStore = pelmo::Json::object();
  bool showTerminals = false;
  pelmo::Json terminals = pelmo::Json::array();
  pelmo::Json selectedTerminal = pelmo::Json::object();

  // Makes the keyboard pair of the layout in force (the other pair stays none).
  Q_INVOKABLE void onInit();
  // A login page starting: makes its layout's keyboard pair when the controller was made
  // under the other layout; the keyboards already made stay as they are.
  Q_INVOKABLE void ensureKeyboards();

  void onShowStores(const pelmo::Json& list);
  void onShowTerminals(const pelmo::Json& list);
  void onSelectedStore(const pelmo::Json& store);
  void onSelectedTerminal(const pelmo::Json& terminal);
  Q_INVOKABLE void onSelectedStore(const QVariantMap& store);
  Q_INVOKABLE void onSelectedTerminal(const QVariantMap& terminal);

  // The login button: sends the credentials when the form is valid (not awaited) and, valid
  // or not, writes the chosen store and terminal to the local file.
  Q_INVOKABLE void onLogin();
  // Writes the text, encoded as a JSON string, as the local file's whole content. A file
  // that cannot be written is logged, not reported.
  void storeJsonData(const QString& text);
  // The local file's path in the documents folder (empty when the folder is unknown).
  QString _getLocalFile() const;

  // Log-out of the admin home, started without waiting; see `logOutTask`.
  Q_INVOKABLE void logOut();
  // Clears the engine's credentials; when that succeeded, empties this controller, the
  // vertical keyboards, the admin payment methods and the five local boxes, sends empty
  // credentials (awaited) and replaces the current route with the login route. A failed
  // clear changes nothing. No folder is deleted.
  QCoro::Task<> logOutTask();

  bool hasSelectedStore() const { return selectedStore.is_object() && !selectedStore.empty(); }
  bool hasSelectedTerminal() const {
    return selectedTerminal.is_object() && !selectedTerminal.empty();
  }

  Keyboardk21vController* idKeyboardVObject() const { return idKeyboardV; }
  Keyboardk21vController* passwordKeyboardVObject() const { return passwordKeyboardV; }
  KeyboardController* idKeyboardHObject() const { return idKeyboardH; }
  KeyboardController* passwordKeyboardHObject() const { return passwordKeyboardH; }
  QString loginIdValue() const { return loginId; }
  QString passwordValue() const { return password; }
  QObject* formKeyObject() const { return formKey.data(); }
  void setFormKey(QObject* form);
  int openKeyboardIndexValue() const { return openKeyboardIndex; }
  void setOpenKeyboardIndex(int index);
  bool showStoresValue() const { return showStores; }
  QVariantList storesValue() const;
  QVariantMap selectedStoreValue() const;
  bool showTerminalsValue() const { return showTerminals; }
  QVariantList terminalsValue() const;
  QVariantMap selectedTerminalValue() const;

 signals:
  void changed();

 private:
  bool validateForm() const;
  void makeKeyboards(bool horizontal);
};

}  // namespace kiosk
