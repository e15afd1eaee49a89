// The four middlewares of the store, in their order in the chain. Each tests the action's
// exact type against the actions it handles and otherwise passes it on unchanged.
//
// `PelmoMiddleware` runs engine commands (`RunPelmoApi`) and the device initialisation.
// The menu, payment and admin middlewares handle no action yet: their loads arrive with the
// menu, payment and refund work and are added to these classes.
#pragma once

#include "engine/EngineApi.h"
#include "store/Store.h"

namespace kiosk {

class MenuMiddleware : public Middleware {
 public:
  QCoro::Task<ActionResult> call(Store& store, Action action, Next next) override;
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

  EngineApi& engine_;
};

class PayMiddleware : public Middleware {
 public:
  QCoro::Task<ActionResult> call(Store& store, Action action, Next next) override;
};

class AdminMiddleware : public Middleware {
 public:
  QCoro::Task<ActionResult> call(Store& store, Action action, Next next) override;
};

// The app's store with the four middlewares in order over the given engine.
std::unique_ptr<Store> makeAppStore(EngineApi& engine, QObject* parent = nullptr);

}  // namespace kiosk
