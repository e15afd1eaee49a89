/*
 * Checks the store bare and with the app's middlewares: update actions reach the root reducer and
 * replace only the fields they carry, each reduction queues one changed signal that arrives only
 * when events are processed, a handled action returns its handler's result without reducing, and
 * middlewares run in the order given.
 */
#include "store/Store.h"

#include <gtest/gtest.h>

#include "testing/Await.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include "store/Middlewares.h"
#include "testing/ScriptedEngine.h"

namespace kiosk {
namespace {

using testing::ScriptedEngine;

CategoryMd category(const char* name) { return CategoryMd{name, name, 1}; }
ItemMd item(const char* name) {
  ItemMd entry;
  entry.menuId = name;
  return entry;
}

class StoreTest : public ::testing::Test {
 protected:
  ScriptedEngine engine;
  // The app's own store over the scripted engine, used where an action must reach the engine.
  std::unique_ptr<Store> store = makeAppStore(engine);

  AppState seeded() {
    AppState state;
    state.menuState.categories = {category("coffee")};
    state.menuState.items = {item("latte")};
    return state;
  }
};

TEST_F(StoreTest, UpdateActionsReplaceOnlyTheGivenFields) {
  struct Case {
    const char* name;
    Action action;
    MenuState expectedMenu;
  };
  const MenuState before = seeded().menuState;
  // An absent optional leaves its field as seeded, while an empty list replaces it; other parts'
  // update actions leave the menu untouched.
  const std::vector<Case> cases = {
      {"only items", UpdateMenuStateAction{std::nullopt, QList<ItemMd>{item("tea")}},
       MenuState{{item("tea")}, before.categories}},
      {"empty categories empty them", UpdateMenuStateAction{QList<CategoryMd>{}, std::nullopt},
       MenuState{before.items, {}}},
      {"pelmo update leaves the menu", UpdatePelmoStateAction{}, before},
      {"admin update copies", UpdateAdminStateAction{}, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With no middlewares, every action goes straight to the reducer; seeding the state lets
    // untouched fields be told apart from defaults.
    Store local(std::vector<std::unique_ptr<Middleware>>{}, seeded());
    QSignalSpy changed(&local, &Store::changed);
    auto result = testing::await(local.dispatch(c.action));
    EXPECT_TRUE(std::holds_alternative<NoResult>(result));
    EXPECT_EQ(local.state().menuState, c.expectedMenu);
    EXPECT_EQ(local.state().pelmoState, PelmoState::initial());
    EXPECT_EQ(changed.count(), 0) << "listeners hear of it later, not inside dispatch";
    // Processing pending events delivers the one changed queued by this dispatch.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
  }
}

TEST_F(StoreTest, HandledActionsNeverReachTheReducerAndYieldTheHandlersResult) {
  engine.answer("item.menuGroupList", {{"common", {{"resCode", 200}, {"resMessage", "OK"}}},
                                       {"content", pelmo::Json::array({1, 2})}});
  QSignalSpy changed(store.get(), &Store::changed);
  RunPelmoApi command{"item.menuGroupList", std::nullopt};
  ActionResult result = testing::await(store->dispatch(command));
  QCoreApplication::processEvents();

  ASSERT_TRUE(std::holds_alternative<PelmoApiRes>(result));
  const auto& answer = std::get<PelmoApiRes>(result);
  EXPECT_TRUE(answer.isSuccess);
  EXPECT_EQ(answer.value, pelmo::Json::array({1, 2}));
  // The engine middleware answered the command, so the reducer never ran and the revision is still
  // 0.
  EXPECT_EQ(store->revision(), 0u);
  EXPECT_EQ(changed.count(), 0);
  ASSERT_EQ(engine.calls().size(), 1u);
  EXPECT_TRUE(engine.calls()[0].params.is_null()) << "absent params reach the engine as none";

  // An action no middleware handles does reach the reducer and so gives one changed.
  testing::await(store->dispatch(UpdateMenuStateAction{}));
  QCoreApplication::processEvents();
  EXPECT_EQ(changed.count(), 1);
}

// A middleware that records what passes it, to show the chain's order and that a handled
// action stops where it is handled.
class Recorder : public Middleware {
 public:
  Recorder(QStringList& log, QString name) : log_(log), name_(std::move(name)) {}
  // Logs before passing the action on, so the log shows the order in which middlewares were
  // entered.
  QCoro::Task<ActionResult> call(Store&, Action action, Next next) override {
    log_ << name_;
    co_return co_await next(std::move(action));
  }

 private:
  QStringList& log_;
  QString name_;
};

TEST_F(StoreTest, MiddlewaresRunInOrderAndTheEngineOneStopsItsActions) {
  QStringList log;
  std::vector<std::unique_ptr<Middleware>> chain;
  chain.push_back(std::make_unique<Recorder>(log, "first"));
  chain.push_back(std::make_unique<PelmoMiddleware>(engine));
  chain.push_back(std::make_unique<Recorder>(log, "last"));
  Store local(std::move(chain));

  testing::await(local.dispatch(UpdateAdminStateAction{}));
  EXPECT_EQ(log, QStringList({"first", "last"}));
  log.clear();
  testing::await(local.dispatch(RunPelmoApi{"sync.getStatus", std::nullopt}));
  // The engine middleware handles the command without calling next, so the last recorder never
  // sees it, and the revision of 1 comes from the first dispatch alone.
  EXPECT_EQ(log, QStringList({"first"}));
  EXPECT_EQ(local.revision(), 1u);
}

}  // namespace
}  // namespace kiosk
