/*
 * Turns the app's actions into engine calls and state updates through the middleware chain that
 * makeAppStore builds. Each middleware's `call` handles its own actions and passes every other one
 * to `next`. Engine commands travel as RunPelmoApi actions dispatched from the top of the store,
 * so a handler in any middleware reaches PelmoMiddleware. There `_fetch` calls the engine, and the
 * readers turn every answer, including thrown or malformed ones, into a PelmoApiRes with code 700
 * as the fallback. Load handlers store a parsed answer through `next`. Settings and payment
 * methods keep their old values when parsing fails, while menu loads store an empty list.
 */
#include "store/Middlewares.h"

#include <exception>

#include "controllers/AdminController.h"
#include "controllers/CartController.h"
#include "controllers/LoginController.h"
#include "controllers/PelmoController.h"
#include "di/AppServices.h"
#include "intl/AppIntl.h"
#include "pelmo/CallLog.h"
#include "pelmo/Pelmo.h"
#include "platform/AppLog.h"
#include "platform/AppTimers.h"

namespace kiosk {
namespace {

// This is the largest number of characters of one JSON value put in a log line.
constexpr int kCutLength = 2000;
const QString kServerError = QStringLiteral("Server Error");

// This has the shape of an engine answer with code 700, so the readers below report a failure with
// the message "Server Error".
pelmo::Json serverErrorMap() {
  return {{"common", {{"resCode", 700}, {"resMessage", "Server Error"}}}};
}

// Any exception gives its what() text, and anything else gives a fixed text.
QString describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

// NoResult and the list results have no PelmoApiRes, so they map to the preset failure from
// `init`.
PelmoApiRes apiResult(const ActionResult& result) {
  if (const auto* answer = std::get_if<PelmoApiRes>(&result)) return *answer;
  return PelmoApiRes::init();
}

// The command is dispatched through the whole store, not called directly, so it passes the chain
// like any other action and PelmoMiddleware answers it.
QCoro::Task<PelmoApiRes> runPelmoApi(Store& store, QString method,
                                     std::optional<pelmo::Json> params) {
  Action command = RunPelmoApi{std::move(method), std::move(params)};
  const ActionResult result = co_await store.dispatch(std::move(command));
  co_return apiResult(result);
}

// ---- menu ----

QCoro::Task<ActionResult> MenuMiddleware::call(Store& store, Action action, Next next) {
  if (std::holds_alternative<GetCategoriesAction>(action)) {
    QList<CategoryMd> list = co_await _getCategoriesAction(store, next);
    co_return ActionResult{std::move(list)};
  }
  if (auto* items = std::get_if<GetItemsAction>(&action)) {
    GetItemsAction load = *items;
    QList<ItemMd> list = co_await _getItemsAction(store, std::move(load), next);
    co_return ActionResult{std::move(list)};
  }
  // The action is not a menu action, so it goes on down the chain.
  co_return co_await next(std::move(action));
}

// The list is always the all-items entry followed by the engine's categories; the all-items
// entry is selected, matching the item load that follows every category load.
QCoro::Task<QList<CategoryMd>> MenuMiddleware::_getCategoriesAction(Store& store, Next next) {
  QList<CategoryMd> list;
  const PelmoApiRes answer = co_await runPelmoApi(store, QStringLiteral("item.menuGroupList"));
  if (answer.isSuccess) {
    try {
      // `listOf` throws on the first malformed entry, so one bad category drops the whole list.
      list = json::listOf<CategoryMd>(answer.value.value_or(pelmo::Json()));
      list.prepend(CategoryMd::all());
      // The all-items entry is selected in the cart controller only when the list parsed.
      CartController::to()._selectQuietly(list.first());
    } catch (const std::exception& failure) {
      // A parse failure leaves an empty list with no all-items entry, and that list is still
      // stored below.
      list.clear();
      const QString why = QString::fromUtf8(failure.what());
      AppLog::error([why] { return QStringLiteral("Category list not read: ") + why; });
    }
  }
  // The update is sent even after an engine failure, so a failed load replaces the previous
  // categories with an empty list.
  UpdateMenuStateAction update;
  update.categories = list;
  co_await next(std::move(update));
  co_return list;
}

QCoro::Task<QList<ItemMd>> MenuMiddleware::_getItemsAction(Store& store, GetItemsAction action,
                                                           Next next) {
  // Each load takes a new number, and only the load that still holds the latest number stores its
  // list. Example: load 1 (G1) and then load 2 (G2) start, and load 1's answer comes last. Then 1
  // != 2, so load 1's list is only returned to its caller.
  const quint64 load = ++itemLoads_;
  UpdateMenuStateAction empty;
  empty.items = QList<ItemMd>();
  // The items are emptied before the pause, so views show an empty list at once.
  co_await next(std::move(empty));
  std::shared_ptr<AppTimers> timers = appTimers();
  // The 200 ms pause goes through appTimers, so tests move it forward with ManualTimers instead of
  // sleeping.
  co_await timers->sleep(std::chrono::milliseconds(200));

  // No id or "-1" sends a null menuGroupId. Any other id is sent as given.
  const bool all = !action.menuGroupId || *action.menuGroupId == QLatin1String("-1");
  pelmo::Json params = {
      {"menuGroupId", all ? pelmo::Json() : pelmo::Json(action.menuGroupId->toStdString())}};
  const PelmoApiRes answer =
      co_await runPelmoApi(store, QStringLiteral("item.menuItemList"), std::move(params));
  QList<ItemMd> list;
  if (answer.isSuccess) {
    try {
      list = json::listOf<ItemMd>(answer.value.value_or(pelmo::Json()));
    } catch (const std::exception& failure) {
      list.clear();
      const QString why = QString::fromUtf8(failure.what());
      AppLog::error([why] { return QStringLiteral("Item list not read: ") + why; });
    }
  }
  // A load that is not the latest, even a failed one, leaves the state alone.
  if (load == itemLoads_) {
    UpdateMenuStateAction update;
    update.items = list;
    co_await next(std::move(update));
  }
  co_return list;
}

// ---- payment and admin ----

QCoro::Task<ActionResult> PayMiddleware::call(Store& store, Action action, Next next) {
  if (auto* approve = std::get_if<ApprovePaymentAction>(&action)) {
    ApprovePaymentAction payment = *approve;
    PelmoApiRes answer = co_await _approvePaymentAction(store, std::move(payment));
    co_return ActionResult{std::move(answer)};
  }
  co_return co_await next(std::move(action));
}

QCoro::Task<PelmoApiRes> PayMiddleware::_approvePaymentAction(Store& store,
                                                              ApprovePaymentAction action) {
  // The default payment method is read at call time. When none is set, the code goes as null.
  const auto& method = AdminController::to().defaultPaymentMethod;
  pelmo::Json params = {
      {"orderId", action.orderId.toStdString()},
      {"paymentMethodCode",
       method ? pelmo::Json(method->paymentMethodCode.toStdString()) : pelmo::Json()},
      {"amount", action.amount},
      {"currency", "KR"}};
  co_return co_await runPelmoApi(store, QStringLiteral("tender.approvePayment"), std::move(params));
}

QCoro::Task<ActionResult> AdminMiddleware::call(Store& store, Action action, Next next) {
  if (auto* cancel = std::get_if<GetCancelPaymentAction>(&action)) {
    GetCancelPaymentAction request = *cancel;
    co_await _getCancelPaymentAction(store, std::move(request));
    co_return ActionResult{NoResult{}};
  }
  co_return co_await next(std::move(action));
}

// Lists the sale of the receipt and logs the answer; nothing is cancelled.
QCoro::Task<> AdminMiddleware::_getCancelPaymentAction(Store& store,
                                                       GetCancelPaymentAction action) {
  // The amount is always 0.0. A missing receipt number goes as null, which the test's expected
  // parameters show.
  TenderCancelPaymentReq request{action.salesId, action.receiptNo, 0.0};
  pelmo::Json params = request.toJson();
  const PelmoApiRes answer =
      co_await runPelmoApi(store, QStringLiteral("tender.listSales"), std::move(params));
  // The whole answer is logged as JSON, whether it succeeded or not.
  logger(QString::fromStdString(answer.toJson().dump()), QStringLiteral("LIST_OF_REPORTS1"));
}

// ---- engine, start-up and settings ----

QCoro::Task<ActionResult> PelmoMiddleware::call(Store& store, Action action, Next next) {
  if (auto* run = std::get_if<RunPelmoApi>(&action)) {
    RunPelmoApi command = *run;
    PelmoApiRes answer = co_await _getRunPelmoApi(store, std::move(command));
    co_return ActionResult{std::move(answer)};
  }
  if (auto* init = std::get_if<GetInitDeviceAction>(&action)) {
    GetInitDeviceAction start = *init;
    PelmoApiRes answer = co_await _getInitDeviceAction(store, std::move(start));
    co_return ActionResult{std::move(answer)};
  }
  if (std::holds_alternative<GetLoginAction>(action)) {
    PelmoApiRes answer = co_await _getLoginAction(store);
    co_return ActionResult{std::move(answer)};
  }
  if (auto* auth = std::get_if<SetAuthAction>(&action)) {
    SetAuthAction credentials = *auth;
    PelmoApiRes answer = co_await _setAuthAction(store, std::move(credentials));
    co_return ActionResult{std::move(answer)};
  }
  if (auto* settings = std::get_if<GetAppSettingsAction>(&action)) {
    GetAppSettingsAction load = *settings;
    PelmoApiRes answer = co_await _getAppSettingsAction(store, load, next);
    co_return ActionResult{std::move(answer)};
  }
  if (auto* write = std::get_if<SetSettingsAction>(&action)) {
    SetSettingsAction entry = *write;
    PelmoApiRes answer = co_await _setSettingsAction(store, std::move(entry));
    co_return ActionResult{std::move(answer)};
  }
  if (std::holds_alternative<ListPaymentMethodsAction>(action)) {
    PelmoApiRes answer = co_await _listPaymentMethodsAction(store, next);
    co_return ActionResult{std::move(answer)};
  }
  co_return co_await next(std::move(action));
}

// A null content, or any throw from reading the map, gives no value.
std::optional<pelmo::Json> PelmoMiddleware::_result(const pelmo::Json& map) {
  try {
    pelmo::Json content = pelmo::Pelmo::result(map);
    if (content.is_null()) return std::nullopt;
    return content;
  } catch (...) {
    return std::nullopt;
  }
}

// A map that cannot be read counts as not successful.
bool PelmoMiddleware::_checkSuccess(const pelmo::Json& map) {
  try {
    return pelmo::Pelmo::successful(map);
  } catch (...) {
    return false;
  }
}

// The fallback message matches the one in serverErrorMap.
QString PelmoMiddleware::_resMessage(const pelmo::Json& map) {
  try {
    return QString::fromStdString(pelmo::Pelmo::resMessage(map));
  } catch (...) {
    return kServerError;
  }
}

// The fallback code 700 matches serverErrorMap.
int PelmoMiddleware::_checkResCode(const pelmo::Json& map) {
  try {
    return static_cast<int>(pelmo::Pelmo::resCode(map));
  } catch (...) {
    return 700;
  }
}

// Secrets are masked through CallLog, and the JSON is indented by two with invalid UTF-8 replaced.
// Longer text is cut at kCutLength code points. Example: 2500 code points become the first 2000
// plus " ...".
QString PelmoMiddleware::_logText(const pelmo::Json& value) {
  const QString text = QString::fromStdString(
      pelmo::CallLog::masked(value).dump(2, ' ', false, pelmo::Json::error_handler_t::replace));
  // Cut by characters, never inside one.
  const QList<uint> points = text.toUcs4();
  if (points.size() <= kCutLength) return text;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), kCutLength) +
         QStringLiteral(" ...");
}

QCoro::Task<pelmo::Json> PelmoMiddleware::_fetch(Store& store, QString method, pelmo::Json params) {
  pelmo::Json answer;
  try {
    // Any throw from the engine call is logged and becomes serverErrorMap, so callers never see an
    // exception from here.
    answer = co_await engine_.call(method, params, &store);
  } catch (...) {
    const QString why = describe(std::current_exception());
    AppLog::error([why] { return why; });
    co_return serverErrorMap();
  }
  // An answer that is not a JSON object is treated like a thrown call.
  if (!answer.is_object()) {
    AppLog::error([] { return QStringLiteral("The engine's answer is not a map"); });
    co_return serverErrorMap();
  }
  AppLog::debug([&] {
    return QStringLiteral("Request: ") + method + QStringLiteral("\nParameters: ") +
           _logText(params);
  });
  const pelmo::Json common = answer.contains("common") ? answer["common"] : pelmo::Json();
  // Only an integer 200 in common.resCode counts as success here. Any other answer is logged as an
  // error, yet it is returned unchanged, and `_checkSuccess` decides success.
  const bool plainSuccess = common.is_object() && common.contains("resCode") &&
                            common["resCode"].is_number_integer() && common["resCode"] == 200;
  if (plainSuccess) {
    AppLog::info([&] {
      const pelmo::Json content = answer.contains("content") ? answer["content"] : pelmo::Json();
      return QStringLiteral("Response Common: ") + _logText(common) +
             QStringLiteral("\nResponse Content: ") + _logText(content);
    });
  } else {
    AppLog::error([&] { return QStringLiteral("Error Common: ") + _logText(common); });
  }
  co_return answer;
}

QCoro::Task<PelmoApiRes> PelmoMiddleware::_getRunPelmoApi(Store& store, RunPelmoApi action) {
  pelmo::Json params = action.params.value_or(pelmo::Json());
  const pelmo::Json map = co_await _fetch(store, action.method, std::move(params));
  // Each reader catches its own errors, so a malformed map still yields a complete result.
  co_return PelmoApiRes{_result(map), _checkSuccess(map),
                        PelmoApiError{_resMessage(map), _checkResCode(map)}};
}

namespace {

const QString kLoginWrapperRoute = QStringLiteral("LoginWrapperRoute");

// Without a context, the router that the root page registered is used, and it may be null.
AppRouter* routerOf(AppRouter* context) {
  return context ? context : globalRouter();
}

// A list answer of maps, or none.
std::optional<pelmo::Json> mapList(const PelmoApiRes& answer) {
  if (!answer.isSuccess || !answer.value || !answer.value->is_array()) return std::nullopt;
  for (const pelmo::Json& entry : *answer.value) {
    if (!entry.is_object()) return std::nullopt;
  }
  return answer.value;
}

pelmo::Json jsonOf(const pelmo::Json& map, const char* key) {
  // A missing key, or a map that is not an object, gives null.
  return map.is_object() && map.contains(key) ? map[key] : pelmo::Json();
}

}  // namespace

QCoro::Task<PelmoApiRes> PelmoMiddleware::_getInitDeviceAction(Store& store,
                                                               GetInitDeviceAction action) {
  // Each failed step shows its popup, closes the loading popup and returns that step's result, so
  // nothing after it runs.
  const PelmoApiRes status = co_await runPelmoApi(store, QStringLiteral("sync.getStatus"));
  if (!status.isSuccess) {
    RunPelmoApi::showErrorPopup(status.error.resMsg,
                                QStringLiteral("GetInitDeviceAction => statusRes"),
                                action.context.data());
    co_await RunPelmoApi::closeLoading(action.context.data());
    co_return status;
  }
  const pelmo::Json network = status.value ? jsonOf(*status.value, "networkStatus") : pelmo::Json();
  // Only an explicit false stops the start-up. A missing or non-boolean networkStatus lets it go
  // on.
  if (network.is_boolean() && !network.get<bool>()) {
    const QString text = AppIntl::text(QStringLiteral("networkError"));
    RunPelmoApi::showErrorPopup(text,
                                QStringLiteral("GetInitDeviceAction => statusRes => networkStatus"),
                                action.context.data());
    co_await RunPelmoApi::closeLoading(action.context.data());
    // There is no engine result to return here, so the preset failure is returned.
    co_return PelmoApiRes::init();
  }
  pelmo::Json device = {{"IS_ZUVRA", true}, {"SERVER_REGION", "ALL"}};
  const PelmoApiRes initialised =
      co_await runPelmoApi(store, QStringLiteral("device.initDevice"), std::move(device));
  if (!initialised.isSuccess) {
    RunPelmoApi::showErrorPopup(initialised.error.resMsg,
                                QStringLiteral("GetInitDeviceAction => initRes"),
                                action.context.data());
    co_await RunPelmoApi::closeLoading(action.context.data());
    co_return initialised;
  }
  // The login is dispatched through the store, so it reaches `_getLoginAction`, which loads
  // everything when the login succeeds.
  Action loginAction = GetLoginAction();
  const PelmoApiRes login = apiResult(co_await store.dispatch(std::move(loginAction)));
  AppRouter* router = routerOf(action.context.data());
  // After a successful login the engine hooks and the terminal check run before the route changes,
  // and only when a router exists.
  if (login.isSuccess) {
    PelmoController& hooks = PelmoController::to();
    hooks.setNotice();
    hooks.setStateChange();
    AdminController::to().checkTerminalState();
    if (router) {
      if (action.isBack) {
        router->pop();
      } else {
        router->replace(QStringLiteral("HomeRouteWrapper"));
      }
    }
  } else if (router && router->currentRouteName() != kLoginWrapperRoute) {
    router->replace(kLoginWrapperRoute);
  }
  co_return login;
}

QCoro::Task<PelmoApiRes> PelmoMiddleware::_getLoginAction(Store& store) {
  const PelmoApiRes login = co_await runPelmoApi(store, QStringLiteral("sync.login"));
  if (login.isSuccess) {
    // Every load finishes before the login result is returned.
    co_await _initAll(store);
    co_return login;
  }
  const int code = login.error.resCode;
  // The loading popup is closed before any error popup is shown.
  co_await RunPelmoApi::closeLoading();
  switch (code) {
    case 500:
      RunPelmoApi::showErrorPopup(
          AppIntl::text(QStringLiteral("kioskTimeMismatch")),
          QStringLiteral("GetLoginAction => login => 500"));
      break;
    case 550:
      RunPelmoApi::_enterFieldsPopup();
      break;
    case 551:
      RunPelmoApi::_passIncorrectPopup();
      break;
    // Code 552 starts pairing. A second login that succeeds replaces the failed one as the result.
    // Otherwise the failed first login is returned.
    case 552: {
      std::optional<PelmoApiRes> second = co_await _pair(store);
      if (second) co_return *second;
      break;
    }
    default:
      co_await RunPelmoApi::closeLoading();
      RunPelmoApi::showErrorPopup(
          login.error.resMsg,
          QStringLiteral("GetLoginAction => login = default ") + QString::number(code));
      break;
  }
  co_return login;
}

// The server asks for the kiosk to be paired with a store terminal: offer the stores (and
// the chosen store's terminals); once a terminal is chosen, register and log in again.
// Answers the second login when it succeeded.
QCoro::Task<std::optional<PelmoApiRes>> PelmoMiddleware::_pair(Store& store) {
  LoginController& login = LoginController::to();
  const PelmoApiRes auth = co_await runPelmoApi(store, QStringLiteral("sync.getAuth"));
  if (!auth.isSuccess) {
    co_await RunPelmoApi::closeLoading();
    RunPelmoApi::showErrorPopup(AppIntl::text(QStringLiteral("loginError")),
                                QStringLiteral("GetLoginAction => login => 552 getAuth"));
    co_return std::nullopt;
  }
  const PelmoApiRes stores = co_await runPelmoApi(store, QStringLiteral("sync.getAvailableStores"));
  // A failed store list ends pairing with no popup.
  if (!stores.isSuccess) co_return std::nullopt;
  const std::optional<pelmo::Json> storeList = mapList(stores);
  if (!storeList) {
    AppLog::error([] { return QStringLiteral("The store list is not a list of maps"); });
    co_return std::nullopt;
  }
  // The selection is read right after onShowStores with no await between them, so only a store
  // chosen by then counts.
  login.onShowStores(*storeList);
  if (login.hasSelectedStore()) {
    pelmo::Json params = {{"storeId", jsonOf(login.selectedStore, "storeId")}};
    const PelmoApiRes terminals = co_await runPelmoApi(
        store, QStringLiteral("sync.getAvailableTerminals"), std::move(params));
    if (terminals.isSuccess) {
      const std::optional<pelmo::Json> terminalList = mapList(terminals);
      if (!terminalList) {
        AppLog::error([] { return QStringLiteral("The terminal list is not a list of maps"); });
        co_return std::nullopt;
      }
      login.onShowTerminals(*terminalList);
    }
  }
  // Without a chosen terminal, nothing is registered and the first login's failure stands.
  if (!login.hasSelectedTerminal()) co_return std::nullopt;
  pelmo::Json registration = {{"storeId", jsonOf(login.selectedTerminal, "storeId")},
                              {"storeTerminalId", jsonOf(login.selectedTerminal, "terminalId")}};
  const PelmoApiRes registered =
      co_await runPelmoApi(store, QStringLiteral("sync.registerApp"), std::move(registration));
  if (!registered.isSuccess) co_return std::nullopt;
  // A loading popup covers the second login, and both of its outcomes below close it.
  RunPelmoApi::showLoading();
  const PelmoApiRes second = co_await runPelmoApi(store, QStringLiteral("sync.login"));
  if (second.isSuccess) {
    co_await _initAll(store);
    co_await RunPelmoApi::closeLoading();
    co_return second;
  }
  co_await RunPelmoApi::closeLoading();
  RunPelmoApi::showErrorPopup(AppIntl::text(QStringLiteral("loginError")), QStringLiteral("GetLoginAction => login1"));
  co_return std::nullopt;
}

// The steps run in order, each through the whole store: settings with the admin init, payment
// methods, categories, then all items, which matches the all-items entry that the category load
// selects. Results are not checked, so a failed step does not stop the later ones.
QCoro::Task<> PelmoMiddleware::_initAll(Store& store) {
  Action settings = GetAppSettingsAction{true};
  co_await store.dispatch(std::move(settings));
  Action payments = ListPaymentMethodsAction();
  co_await store.dispatch(std::move(payments));
  Action categories = GetCategoriesAction();
  co_await store.dispatch(std::move(categories));
  GetItemsAction allItems;
  allItems.menuGroupId = QStringLiteral("-1");
  Action items = std::move(allItems);
  co_await store.dispatch(std::move(items));
  // These two commands send an empty object as parameters instead of null.
  co_await runPelmoApi(store, QStringLiteral("sync.initNotification"), pelmo::Json::object());
  co_await runPelmoApi(store, QStringLiteral("sync.listServers"), pelmo::Json::object());
}

QCoro::Task<PelmoApiRes> PelmoMiddleware::_setAuthAction(Store& store, SetAuthAction action) {
  // A throw before the engine answers returns this preset failure.
  PelmoApiRes result = PelmoApiRes::init();
  try {
    RunPelmoApi::showLoading();
    pelmo::Json params = {{"loginId", action.loginId.toStdString()},
                          {"password", action.password.toStdString()},
                          {"userType", "store"},
                          {"serverIndex", 0}};
    result = co_await runPelmoApi(store, QStringLiteral("sync.setAuth"), std::move(params));
    if (result.isSuccess) {
      // On success the start-up chain runs without a context, so its popups and routes use the
      // registered router.
      Action chain = GetInitDeviceAction();
      co_await store.dispatch(std::move(chain));
    } else {
      // On failure only the loading popup is closed, and no error popup is shown here.
      co_await RunPelmoApi::closeLoading();
    }
  } catch (...) {
    const QString why = describe(std::current_exception());
    AppLog::error([why] { return QStringLiteral("SetAuthAction: ") + why; });
  }
  co_return result;
}

QCoro::Task<PelmoApiRes> PelmoMiddleware::_getAppSettingsAction(Store& store,
                                                                GetAppSettingsAction action,
                                                                Next next) {
  PelmoApiRes result = PelmoApiRes::init();
  try {
    pelmo::Json params = {{"group", "all"}};
    result = co_await runPelmoApi(store, QStringLiteral("settings.get"), std::move(params));
    if (result.isSuccess) {
      // Every group reads its keys from the same flat map.
      const pelmo::Json flat = result.value.value_or(pelmo::Json());
      // Any `fromJson` throw skips the update below, so the previous settings stay and the catch
      // logs one line.
      AppSettingsMd settings{StoreSettings::fromJson(flat),   WebKassaSettings::fromJson(flat),
                             SystemSettings::fromJson(flat),  DeviceSettings::fromJson(flat),
                             PosSettings::fromJson(flat),     LocaleSettings::fromJson(flat),
                             PrinterSettings::fromJson(flat), PaymentsSettings::fromJson(flat),
                             APPSettings::fromJson(flat),     KioskSettings::fromJson(flat)};
      UpdatePelmoStateAction update;
      update.settings = std::move(settings);
      co_await next(std::move(update));
      // The admin init runs only after the new settings are in the state.
      if (action.initAdmin) co_await AdminController::to().init();
    }
  } catch (...) {
    const QString why = describe(std::current_exception());
    AppLog::error([why] { return QStringLiteral("GetAppSettingsAction: ") + why; });
  }
  co_return result;
}

QCoro::Task<PelmoApiRes> PelmoMiddleware::_setSettingsAction(Store& store,
                                                             SetSettingsAction action) {
  // One key-value pair is sent, with the value always a string.
  pelmo::Json params = {{action.key.toStdString(), action.value.toStdString()}};
  co_return co_await runPelmoApi(store, QStringLiteral("settings.set"), std::move(params));
}

QCoro::Task<PelmoApiRes> PelmoMiddleware::_listPaymentMethodsAction(Store& store, Next next) {
  const PelmoApiRes answer =
      co_await runPelmoApi(store, QStringLiteral("tender.listPaymentMethods"));
  if (answer.isSuccess) {
    try {
      UpdatePelmoStateAction update;
      // A malformed entry throws before `next`, so the old list stays while the successful answer
      // is still returned.
      update.paymentMethods =
          json::listOf<TenderListPaymentMethodsRes>(answer.value.value_or(pelmo::Json()));
      co_await next(std::move(update));
    } catch (const std::exception& failure) {
      const QString why = QString::fromUtf8(failure.what());
      AppLog::error(
          [why] { return QStringLiteral("Payment methods not read; the old ones stay: ") + why; });
    }
  }
  co_return answer;
}

// Order matters: MenuMiddleware sees each action first, and actions that no middleware handles
// leave AdminMiddleware for the reducer. Engine commands from any handler start again at the top
// and are answered by PelmoMiddleware.
std::unique_ptr<Store> makeAppStore(EngineApi& engine, QObject* parent) {
  std::vector<std::unique_ptr<Middleware>> chain;
  chain.push_back(std::make_unique<MenuMiddleware>());
  chain.push_back(std::make_unique<PelmoMiddleware>(engine));
  chain.push_back(std::make_unique<PayMiddleware>());
  chain.push_back(std::make_unique<AdminMiddleware>());
  return std::make_unique<Store>(std::move(chain), AppState::initial(), parent);
}

}  // namespace kiosk
