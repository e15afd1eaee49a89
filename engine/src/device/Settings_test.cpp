/*
 * Drives the settings domain through Pelmo::invoke on the engine thread, against a test database
 * world, and checks group sizes, defaults, refusals, partial writes, where values are read from,
 * and the language tables. The fixture swaps the neighbours, the deployment config and the data
 * folder in its constructor and puts them back in its destructor, so each test starts from the
 * same state. Printer set-ups are only counted and never reach a platform.
 */
#include "device/Settings.h"

#include <gtest/gtest.h>

#include <set>

#include "DataFolder.h"
#include "Database/BusinessLogic/TraceBL.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Util/DeploymentConfig.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"

namespace pelmo {
namespace {

using testing::answerOf;
using testing::onEngine;

class SettingsTest : public ::testing::Test {
 protected:
  // The setup runs on the engine thread because the domain is engine-thread only. Saving the
  // neighbours lets the destructor restore whatever paymentMethods and initPrinter held before.
  // The admin pin "1234" is what the kiosk.adminPin checks expect, and the folder carries the
  // process id so separate test processes do not share it.
  SettingsTest() {
    onEngine([this] {
      saved_ = Settings::neighbours();
      Settings::neighbours().initPrinter = [this] { ++printerSetUps_; };
      DeploymentConfig::set("1234", {});
      previousFolder_ = DataFolder::path();
      DataFolder::set(std::filesystem::temp_directory_path() /
                      ("pelmo-settings-" + std::to_string(::getpid())));
    });
  }
  // Undoes the constructor's changes. remove_all takes an error_code so that a folder which was
  // never created does not throw inside a destructor.
  ~SettingsTest() override {
    onEngine([this] {
      Settings::neighbours() = saved_;
      DeploymentConfig::reset();
      std::error_code ignored;
      std::filesystem::remove_all(DataFolder::path(), ignored);
      DataFolder::set(previousFolder_);
    });
  }

  // answerOf waits for the call and gives back the answer as Json, which Pelmo::resCode,
  // resMessage and result then read.
  Json invoke(const std::string& command, Json params = nullptr) {
    return answerOf([&] { return Pelmo::invoke(command, params); });
  }
  Json get(Json params) { return invoke("settings.get", std::move(params)); }
  // Reads a single key and picks its entry out of the result object by name.
  Json value(const std::string& key) { return Pelmo::result(get(Json{{"key", key}}), key); }

  testing::SettingsWorld world_;
  // Registers the settings singleton under "settings" so that Pelmo::invoke routes the settings.*
  // commands of these tests to it.
  testing::ScopedDomain domain_{"settings", Settings::instance()};
  Settings::Neighbours saved_;
  std::filesystem::path previousFolder_;
  // Counts calls to the initPrinter neighbour that the constructor installs.
  int printerSetUps_ = 0;
};

TEST_F(SettingsTest, GroupsListTheirKeysAndEveryKeyIsReadable) {
  struct Case {
    const char* group;
    std::size_t size;
  };
  // "all" answers 75 entries while allKeys has 79; the four port keys checked just below are among
  // the ones it leaves out.
  for (const Case& c : {Case{"store", 24}, Case{"printer", 18}, Case{"receiptPrinter", 5},
                        Case{"kitchenPrinter", 5}, Case{"payment", 1}, Case{"application", 4},
                        Case{"kiosk", 28}, Case{"all", 75}}) {
    Json answer = get(Json{{"group", c.group}});
    ASSERT_EQ(Pelmo::resCode(answer), 200) << c.group << answer.dump();
    EXPECT_EQ(Pelmo::result(answer).size(), c.size) << c.group;
  }
  Json all = Pelmo::result(get(Json{{"group", "all"}}));
  for (const char* port : {"printer.receipt.portName", "printer.receipt.portSpeed",
                           "printer.kitchen.portName", "printer.kitchen.portSpeed"}) {
    EXPECT_FALSE(all.contains(port)) << port;
  }
  EXPECT_EQ(all["payments"], Json::array());
  EXPECT_EQ(all["device.isK9"], false);
  EXPECT_EQ(all["app.syncLastTime"], "");
  EXPECT_EQ(all["printer.isPrintCardReceiptToCustomer"], true);
  EXPECT_EQ(all["kiosk.returnTime"], "60");
  EXPECT_EQ(all["system.debug"], false);
  EXPECT_EQ(all["kiosk.adminPin"], "1234");

  // Each of the 79 keys reads on its own; a value of no kind at all tells the 58 writable
  // keys (wrong kind, 500) from the read-only ones (400).
  auto keys = Settings::allKeys();
  ASSERT_EQ(keys.size(), 79u);
  int writable = 0;
  for (const auto& key : keys) {
    EXPECT_EQ(Pelmo::resCode(get(Json{{"key", key}})), 200) << key;
    Json set = invoke("settings.set", Json{{key, Json::array()}});
    // A 500 marks a writable key. Any other answer must carry the unknown-key text, because
    // read-only keys refuse a write exactly like unknown ones.
    if (Pelmo::resCode(set) == 500)
      ++writable;
    else
      EXPECT_EQ(Pelmo::resMessage(set), "No key: " + key);
  }
  EXPECT_EQ(writable, 58);
}

TEST_F(SettingsTest, WithoutAnyAdminPinTheOtherSettingsStillLoad) {
  // With no admin pin at all, the kiosk group and "all" still answer their full sizes, and the pin
  // reads as an empty string instead of failing the group.
  onEngine([] { DeploymentConfig::set(std::nullopt, {}); });
  for (const auto& [group, size] : {std::pair{"kiosk", 28u}, std::pair{"all", 75u}}) {
    Json answer = get(Json{{"group", group}});
    ASSERT_EQ(Pelmo::resCode(answer), 200) << group << answer.dump();
    const Json settings = Pelmo::result(answer);
    EXPECT_EQ(settings.size(), size) << group;
    EXPECT_EQ(settings["kiosk.adminPin"], "") << group;
    EXPECT_EQ(settings["kiosk.returnTime"], "60") << group;
  }
  EXPECT_EQ(value("kiosk.adminPin"), "");
}

TEST_F(SettingsTest, RequestsThatNameNothingKnownAreRefused) {
  struct Case {
    const char* command;
    Json params;
    std::int64_t code;
    std::string message;
  };
  // store.name can be read but not written, so setting it answers 400 like an unknown key. A
  // writable flag key given a string fails on its kind with 500, and a method the domain lacks
  // answers 501.
  const Case cases[] = {
      {"settings.get", Json{{"group", "printers"}}, 404, "group (printers) not found"},
      {"settings.get", Json{{"key", "kiosk.color"}}, 400, "No key: kiosk.color"},
      {"settings.get", Json{{"keys", {"store.name", "kiosk.color"}}}, 400, "No key: kiosk.color"},
      {"settings.set", Json{{"store.name", "Cafe"}}, 400, "No key: store.name"},
      {"settings.set", Json{{"pos.useAutoCashierIn", "yes"}}, 500,
       "The value of pos.useAutoCashierIn must be a flag"},
      {"settings.remove", nullptr, 501, "Not implemented"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Json answer = invoke(c.command, c.params);
    EXPECT_EQ(Pelmo::resCode(answer), c.code);
    EXPECT_EQ(Pelmo::resMessage(answer), c.message);
  }
  // A request with no parameters is not an error: it reads nothing and answers an empty object.
  Json empty = get(nullptr);
  EXPECT_EQ(Pelmo::resCode(empty), 200);
  EXPECT_EQ(Pelmo::result(empty), Json::object());
  // The key is read first and then again by its group, and the result still holds 28 entries, so a
  // repeated key does not add an entry.
  Json twice = get(Json{{"keys", {"kiosk.returnTime"}}, {"group", "kiosk"}});
  EXPECT_EQ(Pelmo::result(twice).size(), 28u);
}

TEST_F(SettingsTest, SetWritesKeyByKeyAndStopsAtTheFirstFailure) {
  // Seeds the rows so that kiosk.slideTime starts at "3"; finding "3" afterwards proves that the
  // entry after the failing key was never written.
  world_.setting("SELF", "SELF_ORDER_INTRO", {{1, "3"}, {3, "60"}});
  world_.setting("DEV", "KITCHEN_PRINTER", {{1, "K1"}, {8, "57600"}});
  Json stopped =
      invoke("settings.set",
             Json{{"kiosk.returnTime", "90"}, {"kiosk.color", "red"}, {"kiosk.slideTime", "5"}});
  EXPECT_EQ(Pelmo::resCode(stopped), 400);
  EXPECT_EQ(Pelmo::resMessage(stopped), "No key: kiosk.color");
  EXPECT_EQ(value("kiosk.returnTime"), "90");
  EXPECT_EQ(value("kiosk.slideTime"), "3");

  // Of these three keys only the port speed touches the printer configuration, which is why
  // initPrinter is expected to run exactly once.
  Json ok = invoke("settings.set", Json{{"printer.kitchen.portSpeed", "9600"},
                                        {"printer.isPrintCardReceiptToCustomer", false},
                                        {"kiosk.slideTime", "5"}});
  EXPECT_EQ(Pelmo::resCode(ok), 200);
  EXPECT_EQ(Pelmo::result(ok), Json::object());
  EXPECT_EQ(value("printer.kitchen.portSpeed"), "9600");
  EXPECT_EQ(value("printer.isPrintCardReceiptToCustomer"), true);
  EXPECT_EQ(value("kiosk.slideTime"), "5");
  EXPECT_EQ(printerSetUps_, 1);
}

TEST_F(SettingsTest, ValuesComeFromWhereTheyLive) {
  struct Case {
    std::optional<std::string> data2;
    Json expected;
  };
  // store.taxPercent follows the TAX/CF101 basic-data row: with no row it reads 0.0, "10.5" reads
  // 10.5, and text that is not a number reads null.
  for (const Case& c : {Case{std::nullopt, 0.0}, Case{"10.5", 10.5}, Case{"ten", nullptr}}) {
    world_.db().database().exec("DELETE FROM BA1_BAS_DAT_ITM");
    if (c.data2) world_.basicData("TAX", "CF101", {{2, *c.data2}});
    EXPECT_EQ(value("store.taxPercent"), c.expected) << c.data2.value_or("none");
  }
  // Before any store row exists, store.name reads null; after world_.store() and the update, the
  // name and telephone follow the ST1_STR columns.
  EXPECT_TRUE(value("store.name").is_null());
  world_.store();
  world_.db().database().exec("UPDATE ST1_STR SET STR_NM = 'Cafe', TEL_NO = '02-1'");
  EXPECT_EQ(value("store.name"), "Cafe");
  EXPECT_EQ(value("store.telNumber"), "02-1");

  // The neighbour is replaced on the engine thread, and "payments" passes its list through
  // unchanged.
  onEngine([] {
    Settings::neighbours().paymentMethods = []() -> asio::awaitable<Json> {
      co_return Json::array({Json{{"paymentMethodCode", "PM-1"}}});
    };
  });
  EXPECT_EQ(value("payments"), Json::array({Json{{"paymentMethodCode", "PM-1"}}}));

  EXPECT_EQ(Pelmo::resCode(invoke("settings.set", Json{{"system.debug", true}})), 200);
  EXPECT_EQ(value("system.debug"), true);
  // Setting system.debug to null leaves the earlier true in place; only false turns it off.
  invoke("settings.set", Json{{"system.debug", nullptr}});
  EXPECT_EQ(value("system.debug"), true);
  invoke("settings.set", Json{{"system.debug", false}});
  EXPECT_EQ(value("system.debug"), false);
  // The storage directory is always the "documents" folder inside the current data folder.
  EXPECT_EQ(value("system.storage-dir"), (DataFolder::path() / "documents").string());
}

TEST_F(SettingsTest, LanguageTablesSkipTermsWithoutAUserKey) {
  // Term 2 has an empty user key and is absent from every table. Term 3 has no second text, so its
  // entry in the "ko" table is empty. Terms 1 and 4 share "greet", and the "en" table keeps term
  // 4's "Hi".
  world_.term("1", "Hello", "안녕", "greet");
  world_.term("2", "Ignored", "무시", "");
  world_.term("3", "Bye", std::nullopt, "bye");
  world_.term("4", "Hi", "하이", "greet");
  Json answer = invoke("settings.langCode");
  ASSERT_EQ(Pelmo::resCode(answer), 200);
  Json tables = Pelmo::result(answer);
  EXPECT_EQ(tables["en"], (Json{{"greet", "Hi"}, {"bye", "Bye"}}));
  EXPECT_EQ(tables["ko"]["bye"], "");
  EXPECT_EQ(tables["ru"]["greet"], "");
  // The "kk" table holds one entry per user key, "greet" and "bye", whatever texts it has.
  EXPECT_EQ(tables["kk"].size(), 2u);
}

}  // namespace
}  // namespace pelmo
