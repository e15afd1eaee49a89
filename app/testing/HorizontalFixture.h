// A small menu and the screen set-ups of the 10-inch screens, shared by their Qt Quick tests
// and the screenshot tool: categories (one empty, one of 500 items); items with and without
// options, recommended, sold out, imageless, priced 0 and long-named; the option groups of
// the coffee (required single choice, required any, optional up to two).
//
// A screen set-up (a screen entry of app/screens.json) may hold:
//   "kiosk":   kiosk settings merged over the defaults ({"kiosk.togo.type": "1", ...});
//   "menu":    the category whose items the grid shows ("-1" all, "G1", "G3" empty, "G4" 500);
//   "options": answers the option loads of the coffee with its three groups ("coffee"), or
//              with one required group that has no options ("emptyGroup");
//   "sound", "points": the admin's sound and points switches;
//   "prices":  prices by item or option id over the menu's own ({"latte": 1000000, ...}), so a
//              screen can show the largest amounts it must draw whole;
//   "lines":   basket lines [itemId, quantity, [optionEntityId...]] put in the cart (after the page);
//   "taps":    object names tapped in order once the screen shows (a name may end in "#N":
//              the Nth match), with the clock moved on 1 s after each.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <map>
#include <string>

#include "controllers/CartController.h"
#include "models/AppSettingsMd.h"
#include "models/JsonRead.h"
#include "store/Models.h"
#include "testing/KioskHarness.h"

namespace kiosk::testing::horizontal {

// Prices by item or option id that replace the fixture's own; empty keeps them.
using Prices = std::map<std::string, double>;

inline Prices pricesOf(const QJsonObject& screen) {
  Prices prices;
  const QJsonObject given = screen.value("prices").toObject();
  for (auto at = given.begin(); at != given.end(); ++at) prices[at.key().toStdString()] = at.value().toDouble();
  return prices;
}

inline double priceOf(const std::string& id, double price, const Prices& prices) {
  const auto found = prices.find(id);
  return found == prices.end() ? price : found->second;
}

inline pelmo::Json okAnswer(pelmo::Json content = nullptr) {
  pelmo::Json map = {{"common", {{"resCode", 200}, {"resMessage", "success"}}}};
  if (!content.is_null()) map["content"] = std::move(content);
  return map;
}

inline pelmo::Json failure(int code, const char* message) {
  return {{"common", {{"resCode", code}, {"resMessage", message}}}};
}

inline pelmo::Json entry(const std::string& id, const std::string& group, const std::string& name,
                         double price, pelmo::Json extra = pelmo::Json::object(), const Prices& prices = {}) {
  pelmo::Json item = {{"itemId", id}, {"groupId", group}, {"name", name}, {"price", priceOf(id, price, prices)}};
  for (const auto& [key, value] : extra.items()) {
    if (key != "imageUrl" && key != "comment") item[key] = value;
  }
  pelmo::Json map = {{"menuId", "m-" + id}, {"menuGroupId", group}, {"sno", 1}, {"item", item}};
  if (extra.contains("imageUrl")) map["imageUrl"] = extra["imageUrl"];
  if (extra.contains("comment")) map["comment"] = extra["comment"];
  return map;
}

inline pelmo::Json categories() {
  return pelmo::Json::array({
      {{"menuGroupName", "전체"}, {"menuGroupId", "-1"}, {"sno", 0}},
      {{"menuGroupName", "커피"}, {"menuGroupId", "G1"}, {"sno", 1}},
      {{"menuGroupName", "디저트"}, {"menuGroupId", "G2"}, {"sno", 2}},
      {{"menuGroupName", "시즌 한정"}, {"menuGroupId", "G3"}, {"sno", 3}},
      {{"menuGroupName", "대용량"}, {"menuGroupId", "G4"}, {"sno", 4}},
  });
}

// The items of a category ("-1": the first four categories' items together).
inline pelmo::Json items(const QString& group, const Prices& prices = {}) {
  const pelmo::Json coffee = pelmo::Json::array({
      entry("coffee", "G1", "아메리카노", 4500,
            {{"isRecommended", true}, {"hasItemOptions", true}, {"imageUri", "coffee.png"},
             {"comment", "산미가 적은 원두를 씁니다."}}, prices),
      entry("latte", "G1", "카페라떼", 5000, {{"imageUrl", "latte.png"}}, prices),
      entry("water", "G1", "물", 0, {}, prices),
      entry("long", "G1", "바닐라 빈 크림 콜드브루 위드 시나몬 휘핑과 캐러멜 드리즐 스페셜 에디션", 7000, {}, prices),
  });
  const pelmo::Json dessert = pelmo::Json::array({
      entry("cake", "G2", "딸기 케이크", 6500, {{"soldOut", true}}, prices),
      entry("cookie", "G2", "초코 쿠키", 2500, {{"isRecommended", true}}, prices),
  });
  if (group == "G1") return coffee;
  if (group == "G2") return dessert;
  if (group == "G3") return pelmo::Json::array();
  if (group == "G4") {
    pelmo::Json many = pelmo::Json::array();
    for (int n = 1; n <= 500; ++n) {
      many.push_back(entry("bulk" + std::to_string(n), "G4", "메뉴 " + std::to_string(n), 1000 + n * 10,
                           {{"imageUri", "bulk" + std::to_string(n) + ".png"}}, prices));
    }
    return many;
  }
  pelmo::Json all = coffee;
  for (const auto& item : dessert) all.push_back(item);
  return all;
}

inline pelmo::Json option(const std::string& id, const std::string& group, const std::string& name, double price,
                          const Prices& prices = {}) {
  return {{"itemId", id},  {"groupId", group},    {"name", name},           {"price", priceOf(id, price, prices)},
          {"taxApplied", "Y"}, {"hasItemOptions", false}, {"optionGroupId", group}, {"optionEntityId", id}};
}

inline pelmo::Json coffeeOptions(const Prices& prices = {}) {
  return pelmo::Json::array({option("regular", "size", "레귤러", 0, prices), option("large", "size", "라지", 500, prices),
                             option("extra", "shot", "샷 추가", 500, prices), option("syrup", "shot", "시럽 추가", 300, prices),
                             option("whip", "top", "휘핑", 500, prices), option("cinnamon", "top", "시나몬", 0, prices),
                             option("caramel", "top", "캐러멜", 300, prices)});
}

// Puts one line in the cart: the item of the menu with the options (by entity id) and quantity.
inline void addLine(const std::string& itemId, int quantity, const QStringList& optionIds = {},
                    const Prices& prices = {}) {
  for (const pelmo::Json& map : items("-1", prices)) {
    if (map["item"]["itemId"] != itemId) continue;
    ItemMd line = ItemMd::fromJson(map).copy();
    for (const pelmo::Json& option : coffeeOptions(prices)) {
      if (optionIds.contains(QString::fromStdString(option["optionEntityId"].get<std::string>()))) {
        line.addOption(ItemOptionMd::fromJson(option));
      }
    }
    if (quantity > 1) line.incrementQty(quantity - 1);
    CartController::to().addItemToBasket(line, 1, std::nullopt, true);
  }
}

// Answers for one opening of the coffee's option popup, in load order (at the prices given
// over the fixture's own).
inline void scriptPricedCoffeeOptions(ScriptedEngine& engine, const Prices& prices) {
  engine.answer("item.itemOptionGroupList",
                okAnswer({{"list", pelmo::Json::array({
                    {{"optionGroupId", "size"}, {"optionGroupName", "사이즈"}, {"requiredYn", true}, {"selectionCount", 1}},
                    {{"optionGroupId", "shot"}, {"optionGroupName", "샷"}, {"requiredYn", true}, {"selectionCount", 0}},
                    {{"optionGroupId", "top"}, {"optionGroupName", "토핑"}, {"requiredYn", false}, {"selectionCount", 2}},
                })}}));
  for (const char* group : {"size", "shot", "top"}) {
    pelmo::Json list = pelmo::Json::array();
    for (const pelmo::Json& each : coffeeOptions(prices)) {
      if (each["optionGroupId"] == group) list.push_back(each);
    }
    engine.answer("item.itemOptionItemList", okAnswer({{"list", list}}));
  }
}

inline void scriptCoffeeOptions(ScriptedEngine& engine) { scriptPricedCoffeeOptions(engine, {}); }

// One optional single-choice group of two options (fewer than four options in all).
inline void scriptSmallOptions(ScriptedEngine& engine) {
  engine.answer("item.itemOptionGroupList",
                okAnswer({{"list", pelmo::Json::array({{{"optionGroupId", "milk"}, {"optionGroupName", "우유"},
                                                         {"requiredYn", false}, {"selectionCount", 1}}})}}));
  engine.answer("item.itemOptionItemList",
                okAnswer({{"list", pelmo::Json::array({option("oat", "milk", "귀리 우유", 600), option("soy", "milk", "두유", 0)})}}));
}

// One required single-choice group without options.
inline void scriptEmptyGroup(ScriptedEngine& engine) {
  engine.answer("item.itemOptionGroupList",
                okAnswer({{"list", pelmo::Json::array({{{"optionGroupId", "size"}, {"optionGroupName", "사이즈"},
                                                         {"requiredYn", true}, {"selectionCount", 1}}})}}));
  engine.answer("item.itemOptionItemList", okAnswer({{"list", pelmo::Json::array()}}));
}

inline void setKioskSettings(KioskHarness& kiosk, const pelmo::Json& kioskMap) {
  AppSettingsMd settings = kiosk.store->state().pelmoState.settings;
  pelmo::Json flat = settings.kioskSettings.toJson();
  for (const auto& [key, value] : kioskMap.items()) flat[key] = value;
  settings.kioskSettings = KioskSettings::fromJson(flat);
  QCoro::waitFor(kiosk.store->dispatch(UpdatePelmoStateAction{std::nullopt, settings}));
  kiosk.admin.setOfferedLanguages(settings.kioskSettings.supportedLanguage);  // as the admin's init
  QCoreApplication::processEvents();
}

// Puts the categories and one category's items in the menu state, that category selected.
inline void showMenu(KioskHarness& kiosk, const QString& group, const Prices& prices = {}) {
  QList<CategoryMd> list = json::listOf<CategoryMd>(categories());
  for (const CategoryMd& category : list) {
    if (category.menuGroupId == group) CartController::to()._selectQuietly(category);
  }
  UpdateMenuStateAction update;
  update.categories = list;
  update.items = json::listOf<ItemMd>(items(group, prices));
  QCoro::waitFor(kiosk.store->dispatch(std::move(update)));
  QCoreApplication::processEvents();
}

inline pelmo::Json toJson(const QJsonValue& value) {
  return pelmo::Json::parse(QJsonDocument(QJsonObject{{"v", value}}).toJson(QJsonDocument::Compact).toStdString())["v"];
}

// The set-up that comes before the root view loads. A screen other than the root page opens
// its route at once, so the root page never starts the device (whose unscripted commands
// would end in an error popup over the screen).
inline void applyBefore(KioskHarness& kiosk, const QJsonObject& screen) {
  const QString route = screen.value("route").toString();
  if (!route.isEmpty() && route != "HomeRoute") {
    kiosk.navigation->registerContext(&kiosk.router);  // as the root page's start does
    kiosk.router.replace(route);
  }
  pelmo::Json settings = {{"kiosk.togo.type", "1"}, {"kiosk.hall.type", "1"}, {"kiosk.supportedLanguage", "KOR,ENG,CHN,JPN"}};
  const pelmo::Json given = toJson(screen.value("kiosk"));
  if (given.is_object()) {
    for (const auto& [key, value] : given.items()) settings[key] = value;
  }
  if (screen.contains("kiosk") || screen.contains("menu")) setKioskSettings(kiosk, settings);
  const Prices prices = pricesOf(screen);
  if (screen.contains("menu")) showMenu(kiosk, screen.value("menu").toString(), prices);
  if (screen.value("options").toString() == "coffee") scriptPricedCoffeeOptions(kiosk.engine, prices);
  if (screen.value("options").toString() == "emptyGroup") scriptEmptyGroup(kiosk.engine);
  if (screen.value("options").toString() == "small") scriptSmallOptions(kiosk.engine);
  if (screen.contains("sound")) kiosk.admin.isSoundOn = screen.value("sound").toBool();
  if (screen.contains("points")) kiosk.admin.isPointOn = screen.value("points").toBool();
}

// The n-th (from 1) item of that name in the visual tree, or null.
// Lays out the tree as a frame would, outermost first: lists make their rows and positioners
// place their children when polished, which offscreen happens only when a frame is drawn.
inline void polishTree(QQuickItem* item) {
  if (!item) return;
  item->ensurePolished();
  for (QQuickItem* child : item->childItems()) polishTree(child);
}

inline QQuickItem* findNth(QQuickItem* item, const QString& name, int& n) {
  if (!item) return nullptr;
  if (item->objectName() == name && item->isVisible() && --n == 0) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findNth(child, name, n)) return found;
  }
  return nullptr;
}

inline void tap(KioskHarness& kiosk, QQuickItem* item) {
  // Positioners place their children when polished, normally just before a frame: place
  // them now, outermost first, so the tap lands where the item is drawn.
  QList<QQuickItem*> chain;
  for (QQuickItem* at = item; at; at = at->parentItem()) chain.prepend(at);
  for (QQuickItem* at : chain) at->ensurePolished();
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  const QPointF global = kiosk.window->mapToGlobal(centre.toPoint());
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(kiosk.window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, {});
  QCoreApplication::sendEvent(kiosk.window, &release);
  QCoreApplication::processEvents();
}

// The set-up that comes once the screen shows; false when a tap found nothing to tap.
// With `settleMotion` the loop also runs 300 ms of real time at the end, so short view
// animations (a radio's dot, a bar's growth) are drawn at their end.
inline bool applyAfter(KioskHarness& kiosk, const QJsonObject& screen, QString* missing = nullptr,
                       bool settleMotion = false) {
  for (const QJsonValue& line : screen.value("lines").toArray()) {
    const QJsonArray parts = line.toArray();
    addLine(parts.at(0).toString().toStdString(), parts.at(1).toInt(1), parts.at(2).toVariant().toStringList(),
            pricesOf(screen));
  }
  QCoreApplication::processEvents();
  for (const QJsonValue& name : screen.value("taps").toArray()) {
    QString target = name.toString();
    int nth = 1;
    if (const int hash = target.indexOf('#'); hash > 0) {
      nth = target.mid(hash + 1).toInt();
      target = target.left(hash);
    }
    QQuickItem* item = nullptr;
    kiosk.until([&] {
      int n = nth;
      item = findNth(kiosk.window->contentItem(), target, n);
      if (!item) kiosk.timers->advance(std::chrono::milliseconds(50));  // loads may wait on the clock
      return item != nullptr;
    }, 3000);
    if (!item) {
      if (missing) *missing = target;
      return false;
    }
    for (int step = 0; step < 10; ++step) {  // loads started by the screen or the last tap end
      kiosk.timers->advance(std::chrono::milliseconds(50));
      QCoreApplication::processEvents();
    }
    tap(kiosk, item);
    for (int step = 0; step < 10; ++step) {
      kiosk.timers->advance(std::chrono::milliseconds(100));
      QCoreApplication::processEvents();
    }
  }
  if (settleMotion) {
    QElapsedTimer clock;
    clock.start();
    kiosk.until([&] { return clock.elapsed() >= 300; }, 1000);
  }
  return true;
}

}  // namespace kiosk::testing::horizontal
