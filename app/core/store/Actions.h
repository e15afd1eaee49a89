// The app's actions: plain values named for what they do. Only the update actions reach
// the reducer; every other one is handled by exactly one middleware.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>
#include <variant>

#include "engine/PelmoApiRes.h"
#include "store/AppState.h"

namespace kiosk {

class AppRouter;

struct UpdatePelmoStateAction {
  std::optional<QList<TenderListPaymentMethodsRes>> paymentMethods;
  std::optional<AppSettingsMd> settings;
};

struct UpdateMenuStateAction {
  std::optional<QList<CategoryMd>> categories;
  std::optional<QList<ItemMd>> items;
};

struct UpdateAdminStateAction {};

// One engine command; answered by a PelmoApiRes whatever happens. Also the home of the
// shared loading and error popups. Without a context the popups use the navigation
// context that the root page registered; without either they log an error line and show
// nothing.
struct RunPelmoApi {
  QString method;
  std::optional<pelmo::Json> params;

  // The loading popup's handle, or none when there was no context.
  static std::optional<int> showLoading(AppRouter* context = nullptr);
  // Closes the open loading popup 200 ms after the call; does nothing (and does not wait)
  // when none is open.
  static QCoro::Task<> closeLoading(AppRouter* context = nullptr);
  static std::optional<int> showErrorPopup(const QString& message, const QString& tag,
                                           AppRouter* context = nullptr);
  // The login-error popup (results 550 and 551 of the login).
  static std::optional<int> _enterFieldsPopup();
  static std::optional<int> _passIncorrectPopup();
};

// The start-up chain: status, engine initialisation, login, loads, event hooks, pause
// check, then the home route (or, with isBack, one route popped).
struct GetInitDeviceAction {
  QPointer<AppRouter> context;
  bool isBack = false;
};

struct GetLoginAction {};

struct SetAuthAction {
  QString loginId;
  QString password;
  QString userType = QStringLiteral("store");
};

struct GetAppSettingsAction {
  bool initAdmin = false;
};

struct SetSettingsAction {
  QString key;
  QString value;
};

struct GetCategoriesAction {};

// No id (or "-1"): all items.
struct GetItemsAction {
  std::optional<QString> menuGroupId;
};

struct ListPaymentMethodsAction {};

struct ApprovePaymentAction {
  QString orderId;
  double amount = 0;
};

struct GetCancelPaymentAction {
  std::optional<QString> receiptNo;
  QString salesId;
  double amount = 0;
};

using Action =
    std::variant<UpdatePelmoStateAction, UpdateMenuStateAction, UpdateAdminStateAction, RunPelmoApi,
                 GetInitDeviceAction, GetLoginAction, SetAuthAction, GetAppSettingsAction,
                 SetSettingsAction, GetCategoriesAction, GetItemsAction, ListPaymentMethodsAction,
                 ApprovePaymentAction, GetCancelPaymentAction>;

// What a dispatch yields: the handler's result, or nothing for a reduced action.
struct NoResult {};
using ActionResult = std::variant<NoResult, PelmoApiRes, QList<CategoryMd>, QList<ItemMd>>;

// The PelmoApiRes of a dispatch, or the preset failure when it yielded none.
PelmoApiRes apiResult(const ActionResult& result);

}  // namespace kiosk
