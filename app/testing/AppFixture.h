// The app core on a scripted engine for controller and store tests: the store, the root
// router registered as the navigation context, manual timers, local boxes in a temporary
// folder and the Korean texts, all in the global container as the program has them.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>

#include "boxes/LocalBoxClient.h"
#include "di/AppServices.h"
#include "intl/AppIntl.h"
#include "nav/AppRouter.h"
#include "platform/AppLog.h"
#include "platform/AppTimers.h"
#include "store/Middlewares.h"
#include "testing/Await.h"
#include "testing/ScriptedEngine.h"

namespace kiosk::testing {

// Builds the engine's answer envelope: a "common" block with resCode 200 and "success". The
// "content" key is added only for non-null content, so ok() gives an answer without content.
inline pelmo::Json ok(pelmo::Json content = nullptr) {
  pelmo::Json map = {{"common", {{"resCode", 200}, {"resMessage", "success"}}}};
  if (!content.is_null()) map["content"] = std::move(content);
  return map;
}

// The same envelope with the given code and message and no content. scriptHappyChain answers
// device.isPaused with failure(500, "running"), which keeps the kiosk unpaused.
inline pelmo::Json failure(int code, const char* message) {
  return {{"common", {{"resCode", code}, {"resMessage", message}}}};
}

// The name is derived from the code: paymentMethod("CARD01") gives "name CARD01". The section is
// always CARD.
inline pelmo::Json paymentMethod(const char* code) {
  return {{"paymentMethodCode", code},
          {"paymentMethodName", std::string("name ") + code},
          {"paymentSectionCode", "CARD"},
          {"paymentSectionName", "Card"},
          {"properties", {{"van", "sim"}}}};
}

// A complete flat settings answer as the engine gives it for "all".
inline pelmo::Json validSettings() {
  // Flat dotted keys. store.primaryAddress holds JSON as text inside a string, and the list under
  // "payments" holds two methods.
  pelmo::Json map = {
      {"store.name", "Cafe One"},
      {"store.businessRegistrationNumber", "123-45-67890"},
      {"store.primaryAddress", R"({"primary":"1 Main St","detail":"2F"})"},
      {"store.detailAddress", "2F"},
      {"store.zipCode", "04524"},
      {"store.telNumber", "02-000-0000"},
      {"store.ceoName", "Kim"},
      {"store.isTaxFree", false},
      {"store.taxPercent", 10},
      {"store.loginId", "cafe1"},
      {"webKassa.use", false},
      {"webKassa.autoRegistration", false},
      {"system.debug", false},
      {"system.storage-dir", "/data"},
      {"device.barcodeScannerMode", "HID"},
      {"device.barcodeScannerType", 0},
      {"pos.storeTerminalName", "Kiosk 1"},
      {"pos.posType", "KIOSK"},
      {"pos.defaultWareHouse", "W1"},
      {"locale.language", "KOR"},
      {"locale.receiptLanguage", "KOR"},
      {"locale.currency", "KRW"},
      {"printer.isOrderPrintingPoint", false},
      {"printer.isPrintOrderChangedItem", false},
      {"printer.isPrintOrder", true},
      {"printer.IsPrintBillChangedItem", false},
      {"printer.isPrintBill", true},
      {"printer.isPrintCardReceiptToStore", false},
      {"printer.isPrintCardReceiptToCustomer", true},
      {"printer.isPrintCardReceiptToCompany", false},
      {"printer.receipt.model", "M1"},
      {"printer.receipt.type", "1"},
      {"printer.receipt.typeCode", "S"},
      {"printer.receipt.printerBTAddress", ""},
      {"printer.receipt.paperSize", "80"},
      {"printer.kitchen.model", ""},
      {"printer.kitchen.type", "0"},
      {"printer.kitchen.typeCode", ""},
      {"printer.kitchen.printerBTAddress", ""},
      {"printer.kitchen.paperSize", "80"},
      {"payments", pelmo::Json::array({paymentMethod("CARD01"), paymentMethod("QR02")})},
      {"app.showItemImage", true},
      {"app.syncLastTime", "20261214120000"},
      {"kiosk.pagerNumber.start", "1"},
      {"kiosk.pagerNumber.end", "9999"},
      {"kiosk.pagerNumber.current", "0"},
      {"kiosk.returnTime", "90"},
      {"kiosk.returnPopupTime", "20"},
      {"kiosk.slideTime", "3"},
      {"kiosk.screen.type", "1"},
      {"kiosk.hall.type", "1"},
      {"kiosk.togo.type", "0"},
      {"kiosk.point.type", "1"},
      {"kiosk.sms.type", "0"},
      {"kiosk.adminPin", "1234"},
      {"kiosk.supportedLanguage", "ENG,KOR"},
      {"kiosk.imageUrl.logo1", "0"},
      {"kiosk.imageUrl.logo2", "0"},
      {"kiosk.imageUrl.cart1", "0"},
      {"kiosk.imageUrl.cart2", "0"},
      {"kiosk.tableCode", "T1"},
      {"store.inventoryType", "N"},
      {"pos.useAutoCashierIn", false},
      {"device.isK9", false}};
  // Adds kiosk.imageUrl.intro1 through intro10, each "0" like the logo and cart keys.
  for (int n = 1; n <= 10; ++n) map["kiosk.imageUrl.intro" + std::to_string(n)] = "0";
  return map;
}

inline pelmo::Json category(const char* id, const char* name, int sno) {
  return {{"menuGroupName", name}, {"menuGroupId", id}, {"sno", sno}};
}

inline pelmo::Json menuEntry(const char* itemId, const char* group, double price,
                             bool soldOut = false) {
  // The menu id and the item name come from the item id: menuEntry("latte", "G1", 4500) gives
  // menuId "m-latte" and an item named "latte" in group G1.
  return {{"menuId", std::string("m-") + itemId},
          {"menuGroupId", group},
          {"sno", 1},
          {"item",
           {{"itemId", itemId},
            {"groupId", group},
            {"name", itemId},
            {"price", price},
            {"soldOut", soldOut}}}};
}

class AppFixture {
 public:
  // All members, including boxes, engine and store, are built before this body runs. Resetting the
  // container first drops a previous fixture's services. The router is registered as the
  // navigation context before the navigation service is put in the container. Log lines go to
  // `logs`, and the previous sink is kept for the destructor.
  AppFixture() {
    Container::global().reset();
    registerAppServices(*store, engine);
    navigation->registerContext(&router);
    Container::global().put<NavigationService>(navigation);
    Container::global().put<AppTimers>(timers);
    LocalBoxClient::init(boxes.path());
    AppIntl::loadNow(QStringLiteral("ko"));
    AppLog::setEnabled(false);
    oldSink_ =
        AppLog::setSink([this](AppLog::Level level, const QString& tag, const QString& text) {
          logs.push_back({level, tag, text});
        });
  }
  // Settles first, while the services are still in the container, so detached work can finish
  // against them. Only then are the container reset, the boxes closed and the old log sink
  // restored.
  ~AppFixture() {
    settle();
    Container::global().reset();
    LocalBoxClient::close();
    AppLog::setSink(std::move(oldSink_));
  }

  // Answers for a whole successful start-up chain; the kiosk is not paused.
  void scriptHappyChain() {
    // One scripted answer per method of the start-up chain.
    engine.answer("sync.getStatus",
                  ok({{"networkStatus", true}, {"syncStatus", true}, {"syncLastTime", ""}}));
    engine.answer("device.initDevice", ok());
    engine.answer("sync.login", ok({{"storeId", "S1"}}));
    engine.answer("settings.get", ok(validSettings()));
    engine.answer("settings.set", ok());
    engine.answer("tender.listPaymentMethods", ok(pelmo::Json::array({paymentMethod("CARD01")})));
    engine.answer("item.menuGroupList",
                  ok(pelmo::Json::array({category("G1", "Coffee", 1), category("G2", "Tea", 2)})));
    engine.answer(
        "item.menuItemList",
        ok(pelmo::Json::array({menuEntry("latte", "G1", 4500), menuEntry("green", "G2", 4000)})));
    engine.answer("sync.initNotification", ok());
    engine.answer("sync.listServers", ok(pelmo::Json::array()));
    engine.answer("device.isPaused", failure(500, "running"));
  }

  // Runs the loop until the task completes, moving the manual clock on whenever it waits.
  template <class T>
  T drive(QCoro::Task<T> task) {
    // A driver coroutine awaits the task and records its value or exception before setting done.
    // The local `driver` keeps it alive until spin returns, and any error is rethrown in the
    // caller.
    if constexpr (std::is_void_v<T>) {
      std::exception_ptr error;
      bool done = false;
      auto driver = detail::driveVoid(task, error, done);
      spin(done);
      if (error) std::rethrow_exception(error);
    } else {
      std::optional<T> value;
      std::exception_ptr error;
      bool done = false;
      auto driver = detail::drive(task, value, error, done);
      spin(done);
      if (error) std::rethrow_exception(error);
      // Holds a value here: done was set without an error, so emplace ran.
      return std::move(*value);
    }
  }

  // Lets detached work finish: the loop runs and the clock moves on by at most `limit`.
  void settle(std::chrono::milliseconds limit = std::chrono::milliseconds(1000)) {
    // Always makes 60 rounds of event processing. The manual clock moves only while some timer
    // waits and less than `limit` has passed. With the default 1000 ms and steps of 100 ms, that
    // is at most 10 advances. It never throws, and work still pending after the rounds is simply
    // left.
    std::chrono::milliseconds moved{0};
    for (int round = 0; round < 60; ++round) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (timers->waiting() > 0 && moved < limit) {
        timers->advance(kStep);
        moved += kStep;
      }
    }
  }

  // Component names of the router's Popup entries, in router order.
  QStringList popups() const {
    QStringList names;
    for (const auto& entry : router.entries()) {
      if (entry.kind == AppRouter::Kind::Popup) names << entry.component;
    }
    return names;
  }
  // Takes the first entry of any kind with that component. Returns "" when no entry matches or it
  // has no "message" prop.
  QString popupMessage(const QString& component) const {
    for (const auto& entry : router.entries()) {
      if (entry.component == component)
        return entry.props.value(QStringLiteral("message")).toString();
    }
    return {};
  }
  // How many recorded engine calls used this method.
  int count(const QString& method) const {
    return static_cast<int>(engine.methods().count(method));
  }
  // nth counts from zero: `nth-- == 0` compares before decrementing, so nth = 1 skips the first
  // matching call and returns the second. Returns nullopt when there are fewer matches.
  std::optional<pelmo::Json> paramsOf(const QString& method, int nth = 0) const {
    for (const auto& call : engine.calls()) {
      if (call.method == method && nth-- == 0) return call.params;
    }
    return std::nullopt;
  }

  // The manual-clock step used by both settle and spin.
  static constexpr std::chrono::milliseconds kStep{100};

  struct LogLine {
    AppLog::Level level;
    QString tag, text;
  };
  std::vector<LogLine> logs;
  // Counts only the captured lines logged at Error level.
  int errorLines() const {
    int n = 0;
    for (const LogLine& line : logs) n += line.level == AppLog::Level::Error ? 1 : 0;
    return n;
  }

  // Declared first so the temporary folder exists before the constructor calls
  // LocalBoxClient::init with its path.
  QTemporaryDir boxes;
  ScriptedEngine engine;
  // Made during member initialisation from the engine declared just above, so this declaration
  // order is required.
  std::unique_ptr<Store> store = makeAppStore(engine);
  // The routes get an admin access whose function always returns an empty QString.
  AppRouter router{AppRouter::appRoutes(std::make_shared<AdminAccess>([] { return QString(); }))};
  std::shared_ptr<NavigationService> navigation = std::make_shared<NavigationService>();
  std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();

 private:
  AppLog::Sink oldSink_;
  // Checks done again right after processing events, so the clock is not moved once the task has
  // ended. Unlike Await's spin, it advances the manual timers whenever any wait. It throws
  // runtime_error after 5000 ms of real time.
  void spin(const bool& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (done) break;
      if (timers->waiting() > 0) timers->advance(kStep);
      if (clock.elapsed() > 5000) throw std::runtime_error("the task never completed");
    }
  }
};

}  // namespace kiosk::testing
