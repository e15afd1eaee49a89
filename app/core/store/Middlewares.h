// The four middlewares of the store, in their order in the chain. Each tests the action's
// exact type against the actions it handles and otherwise passes it on unchanged.
//
// `MenuMiddleware`: category and item loads. `PelmoMiddleware`: engine commands
// (`RunPelmoApi`), the start-up chain, login and set-auth, settings and payment-method loads,
// settings writes. `PayMiddleware`: the card approval. `AdminMiddleware`: the returns page's
// cancel. Controllers are reached through the global container.
#pragma once

#include "engine/EngineApi.h"
#include "store/Store.h"

namespace kiosk {

class MenuMiddleware : public Middleware {
 public:
  QCoro::Task<ActionResult> call(Store& store, Action action, Next next) override;

 private:
  QCoro::Task<QList<CategoryMd>> _getCategoriesAction(Store& store, Next next);
  QCoro::Task<QList<ItemMd>> _getItemsAction(Store& store, GetItemsAction action, Next next);

  // Only the latest item load stores its answer.
  quint64 itemLoads_ = 0;
};

class PelmoMiddleware : public Middleware {
 public:
  // The engine must outlive the middleware.
  explicit PelmoMiddleware(EngineApi& engine) : engine_(engine) {}
  QCoro::Task<ActionResult> call(Store& store, Action action, Next next) override;

  // The four readers of a response map, each with its fixed value when reading fails.
  static std::optional<pelmo::Json> _result(const pelmo::Json& map);
  static bool _checkSuccess(const pelmo::Json& map);
  static QString _resMessage(const pelmo::Json& map);
  static int _checkResCode(const pelmo::Json& map);
  // The log text of a map: two-space JSON with secrets masked, cut after 2000 characters.
  static QString _logText(const pelmo::Json& value);

 private:
  QCoro::Task<PelmoApiRes> _getRunPelmoApi(Store& store, RunPelmoApi action);
  QCoro::Task<pelmo::Json> _fetch(Store& store, QString method, pelmo::Json params);
  QCoro::Task<PelmoApiRes> _getInitDeviceAction(Store& store, GetInitDeviceAction action);
  QCoro::Task<PelmoApiRes> _getLoginAction(Store& store);
  QCoro::Task<std::optional<PelmoApiRes>> _pair(Store& store);
  QCoro::Task<> _initAll(Store& store);
  QCoro::Task<PelmoApiRes> _setAuthAction(Store& store, SetAuthAction action);
  QCoro::Task<PelmoApiRes> _getAppSettingsAction(Store& store, GetAppSettingsAction action,
                                                 Next next);
  QCoro::Task<PelmoApiRes> _setSettingsAction(Store& store, SetSettingsAction action);
  QCoro::Task<PelmoApiRes> _listPaymentMethodsAction(Store& store, Next next);

  EngineApi& engine_;
};

class PayMiddleware : public Middleware {
 public:
  QCoro::Task<ActionResult> call(Store& store, Action action, Next next) override;

 private:
  QCoro::Task<PelmoApiRes> _approvePaymentAction(Store& store, ApprovePaymentAction action);
};

class AdminMiddleware : public Middleware {
 public:
  QCoro::Task<ActionResult> call(Store& store, Action action, Next next) override;

 private:
  QCoro::Task<> _getCancelPaymentAction(Store& store, GetCancelPaymentAction action);
};

// Sends one engine command through the store (loading and error popups are the caller's).
QCoro::Task<PelmoApiRes> runPelmoApi(Store& store, QString method,
                                     std::optional<pelmo::Json> params = std::nullopt);

// The app's store with the four middlewares in order over the given engine.
std::unique_ptr<Store> makeAppStore(EngineApi& engine, QObject* parent = nullptr);

}  // namespace kiosk
