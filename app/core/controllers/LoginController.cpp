/*
 * Holds the login pages' state and turns it into engine calls and a local file. Each layout's
 * keyboard pair is made on demand, and the pair's callbacks copy the typed text into loginId or
 * password and emit changed, which every QML property listens to. The login press validates
 * through the page form or the two fields, dispatches the credentials and writes the store and
 * terminal choice. The log-out task waits for the engine to clear its auth before it empties the
 * state and routes to the login page.
 */
#include "controllers/LoginController.h"

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QSaveFile>

#include "DataFolder.h"
#include "boxes/LocalBoxClient.h"
#include "controllers/AdminController.h"
#include "di/AppServices.h"
#include "models/VariantJson.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"
#include "store/Middlewares.h"

namespace kiosk {
namespace {

const QString kLoginRoute = QStringLiteral("LoginRouteWrapper");

// Gives null when the value is not an object or lacks the key, so an empty choice writes {storeId:
// null} to the local file.
pelmo::Json valueOr(const pelmo::Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  auto at = map.find(key);
  return at == map.end() ? pelmo::Json() : *at;
}

// Compact JSON text with no indentation; the replace error handler is chosen so that bad text is
// replaced rather than making the dump fail.
QString shown(const pelmo::Json& value) {
  return QString::fromStdString(value.dump(-1, ' ', false, pelmo::Json::error_handler_t::replace));
}

// Anything but an object becomes the empty object, which hasSelectedStore and hasSelectedTerminal
// read as no choice.
pelmo::Json mapOrEmpty(const pelmo::Json& value) {
  return value.is_object() ? value : pelmo::Json::object();
}

}  // namespace

LoginController::LoginController(QObject* parent) : QObject(parent) { onInit(); }

LoginController& LoginController::to() {
  return controller<LoginController>();
}

void LoginController::onInit() {
  makeKeyboards(AppLayout::isHorizontalLayout());
  emit changed();
}

void LoginController::ensureKeyboards() {
  const bool horizontal = AppLayout::isHorizontalLayout();
  // Only the id keyboard is checked, because makeKeyboards makes each pair together.
  if (horizontal ? idKeyboardH != nullptr : idKeyboardV != nullptr) return;
  makeKeyboards(horizontal);
  emit changed();
}

// The keyboards are children of this controller and are deleted with it. The early returns keep a
// second call from replacing a pair already made.
void LoginController::makeKeyboards(bool horizontal) {
  if (horizontal) {
    if (idKeyboardH) return;
    idKeyboardH = new KeyboardController(
        [this] {
          // Each callback copies the keyboard's whole typed text rather than tracking edits, so
          // loginId follows the id keyboard after each change.
          loginId = idKeyboardH->typedText;
          emit changed();
        },
        this);
    passwordKeyboardH = new KeyboardController(
        [this] {
          password = passwordKeyboardH->typedText;
          emit changed();
        },
        this);
  } else {
    if (idKeyboardV) return;
    idKeyboardV = new Keyboardk21vController(
        [this] {
          loginId = idKeyboardV->typedText;
          emit changed();
        },
        false, this);
    passwordKeyboardV = new Keyboardk21vController(
        [this] {
          password = passwordKeyboardV->typedText;
          emit changed();
        },
        false, this);
  }
}

void LoginController::onShowStores(const pelmo::Json& list) {
  stores = list;
  showStores = true;
  emit changed();
}

void LoginController::onShowTerminals(const pelmo::Json& list) {
  terminals = list;
  showTerminals = true;
  emit changed();
}

void LoginController::onSelectedStore(const pelmo::Json& store) {
  selectedStore = mapOrEmpty(store);
  emit changed();
}

void LoginController::onSelectedTerminal(const pelmo::Json& terminal) {
  selectedTerminal = mapOrEmpty(terminal);
  emit changed();
}

void LoginController::onSelectedStore(const QVariantMap& store) { onSelectedStore(fromVariant(store)); }

void LoginController::onSelectedTerminal(const QVariantMap& terminal) {
  onSelectedTerminal(fromVariant(terminal));
}

// Without a form, the rule is that both fields are filled. With a form, validate() is looked up by
// name at run time, so a form that lacks it is logged and fails.
bool LoginController::validateForm() const {
  QObject* form = formKey.data();
  if (!form) return !loginId.isEmpty() && !password.isEmpty();
  const QMetaObject* meta = form->metaObject();
  const int at = meta->indexOfMethod("validate()");
  if (at < 0) {
    AppLog::error([] { return QStringLiteral("The login form has no validate()"); }, "Login");
    return false;
  }
  const QMetaMethod validate = meta->method(at);
  // A C++ invokable declares bool and is read directly; any other return type is taken as a QML
  // function's variant. A failed invoke counts as not passed.
  if (validate.returnMetaType() == QMetaType::fromType<bool>()) {
    bool passed = false;
    return validate.invoke(form, Qt::DirectConnection, Q_RETURN_ARG(bool, passed)) && passed;
  }
  // A QML function answers a variant.
  QVariant answer;
  return validate.invoke(form, Qt::DirectConnection, Q_RETURN_ARG(QVariant, answer)) &&
         answer.toBool();
}

void LoginController::onLogin() {
  if (validateForm()) {
    // The dispatch is not awaited, so the file below is written while the credentials are still
    // being sent.
    SetAuthAction credentials{loginId, password, QStringLiteral("store")};
    Container::global().get<Store>().dispatch(std::move(credentials));
  }
  const pelmo::Json storeId = valueOr(selectedStore, "storeId");
  const pelmo::Json terminalId = valueOr(selectedTerminal, "terminalId");
  // Only the store id and the terminal map are logged here; the password is not.
  logger(shown(storeId), QStringLiteral("selectedStore"));
  logger(shown(selectedTerminal), QStringLiteral("selectedTerminal"));
  // Example: store {storeId: S7} and terminal {terminalId: 42} give
  // {"storeId":"S7","terminalId":42}.
  const pelmo::Json choice = {{"storeId", storeId}, {"terminalId", terminalId}};
  storeJsonData(shown(choice));
}

void LoginController::storeJsonData(const QString& text) {
  const QString path = _getLocalFile();
  // The choice text is wrapped as one JSON string, so the file holds a quoted string that must be
  // parsed twice to reach the object.
  const QByteArray content = QByteArray::fromStdString(pelmo::Json(text.toStdString()).dump());
  if (path.isEmpty()) {
    AppLog::error([] { return QStringLiteral("No documents folder for the login choice"); }, "Login");
    return;
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any earlier file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
    const QString why = file.errorString();
    AppLog::error([path, why] { return QStringLiteral("Could not write %1: %2").arg(path, why); },
                  "Login");
    return;
  }
  logger(QString::fromUtf8(content), QStringLiteral("storeJsonData"));
}

QString LoginController::_getLocalFile() const {
  const QString folder = QString::fromStdString(pelmo::DataFolder::path().string());
  logger(folder, QStringLiteral("documents"));
  if (folder.isEmpty()) return {};
  return QDir(folder).filePath(QString::fromLatin1(kLocalFileName));
}

void LoginController::logOut() { logOutTask(); }

QCoro::Task<> LoginController::logOutTask() {
  // The controller may be destroyed while the coroutine waits; self then turns null, and each
  // resume checks it before touching members.
  QPointer<LoginController> self(this);
  Store& store = Container::global().get<Store>();
  const PelmoApiRes cleared =
      co_await runPelmoApi(store, QStringLiteral("sync.clearAuth"), pelmo::Json::object());
  if (!self) co_return;
  logger(cleared.isSuccess ? QStringLiteral("true") : QStringLiteral("false"),
         QStringLiteral("sync.clearAuth"));
  // On failure nothing is cleared; the result is only logged, and changed is emitted at the end.
  if (cleared.isSuccess) {
    loginId.clear();
    password.clear();
    selectedTerminal = pelmo::Json::object();
    selectedStore = pelmo::Json::object();
    terminals = pelmo::Json::array();
    stores = pelmo::Json::array();
    showTerminals = false;
    showStores = false;
    // clear skips a keyboard that is already empty; otherwise its callback copies the empty text
    // into loginId or password again.
    if (idKeyboardV) idKeyboardV->clear();
    if (passwordKeyboardV) passwordKeyboardV->clear();
    if (auto admin = Container::global().find<AdminController>()) {
      admin->paymentMethods.clear();
      admin->update();
    }
    LocalBoxClient::clearAll();
    SetAuthAction empty{QString(), QString(), QStringLiteral("store")};
    // This dispatch is awaited, but its outcome is not checked: the route still changes when the
    // engine refuses the empty credentials.
    co_await store.dispatch(std::move(empty));
    if (!self) co_return;
    emit changed();
    // Nothing of the logged-out store stays below the login page (the next login's home page
    // would sit on the old one).
    if (AppRouter* router = globalRouter()) router->replaceAll(kLoginRoute);
  }
  emit changed();
}

void LoginController::setFormKey(QObject* form) {
  if (formKey == form) return;
  formKey = form;
  emit changed();
}

void LoginController::setOpenKeyboardIndex(int index) {
  if (openKeyboardIndex == index) return;
  openKeyboardIndex = index;
  emit changed();
}

QVariantList LoginController::storesValue() const { return toVariant(stores).toList(); }
QVariantMap LoginController::selectedStoreValue() const { return toVariant(selectedStore).toMap(); }
QVariantList LoginController::terminalsValue() const { return toVariant(terminals).toList(); }
QVariantMap LoginController::selectedTerminalValue() const {
  return toVariant(selectedTerminal).toMap();
}

}  // namespace kiosk
