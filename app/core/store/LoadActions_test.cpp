// Settings, menu and payment actions on a scripted engine with the manual clock.
#include <gtest/gtest.h>

#include "controllers/AdminController.h"
#include "controllers/CartController.h"
#include "testing/AppFixture.h"

namespace kiosk {
namespace {

using namespace kiosk::testing;
using namespace std::chrono_literals;

// `dispatch` drives the store until the action completes and takes its PelmoApiRes. Actions that
// yield none give the preset failure.
class LoadActionsTest : public ::testing::Test {
 protected:
  PelmoApiRes dispatch(Action action) {
    return apiResult(app.drive(app.store->dispatch(std::move(action))));
  }
  AppFixture app;
};

// First a valid answer must fill every settings group. Then each broken variant of the answer must
// leave those settings untouched and log exactly one error line. Finally an engine failure must
// change nothing.
TEST_F(LoadActionsTest, SettingsLoadReadsAllGroupsOrKeepsThePreviousSettings) {
  app.engine.answer("settings.get", ok(validSettings()));
  EXPECT_TRUE(dispatch(GetAppSettingsAction{false}).isSuccess);
  // The load asks for all groups at once with a single parameter.
  EXPECT_EQ(app.paramsOf("settings.get"), (pelmo::Json{{"group", "all"}}));
  const AppSettingsMd loaded = app.store->state().pelmoState.settings;
  EXPECT_EQ(loaded.storeSettings.name, "Cafe One");
  // The engine gives the tax as an integer, and it is read into a real.
  EXPECT_EQ(loaded.storeSettings.taxPercent, 10.0) << "an integer widens to a real";
  EXPECT_FALSE(loaded.storeSettings.aspServerUrl.has_value());
  EXPECT_EQ(loaded.systemSettings.storageDir, "/data");
  EXPECT_EQ(loaded.posSettings.storeTerminalName, "Kiosk 1");
  EXPECT_EQ(loaded.localeSettings.language, "KOR");
  EXPECT_TRUE(loaded.printerSettings.isPrintCardReceiptToCustomer);
  EXPECT_EQ(loaded.printerSettings.receiptType, "1");
  ASSERT_EQ(loaded.paymentsSettings.payments.size(), 2);
  EXPECT_EQ(loaded.paymentsSettings.payments[1].paymentMethodCode, "QR02");
  EXPECT_TRUE(loaded.appSettings.showItemImage);
  EXPECT_EQ(loaded.kioskSettings.adminPin, "1234");
  EXPECT_EQ(loaded.toJson()["printerSettings"]["printer.IsPrintBillChangedItem"], false);
  // With initAdmin false, AdminController::init is not run, so its fields keep their defaults.
  EXPECT_EQ(AdminController::to().storeNameField, "") << "no admin init without initAdmin";

  struct Case {
    const char* name;
    const char* key;
    pelmo::Json value;  // discarded: the key is removed
  };
  // Each case breaks one key of an otherwise valid map. A discarded value means the key is removed
  // rather than set.
  const std::vector<Case> cases = {
      {"missing store name", "store.name", pelmo::Json(pelmo::Json::value_t::discarded)},
      {"absent (null) text", "kiosk.returnTime", nullptr},
      {"flag as text", "store.isTaxFree", "true"},
      {"text as number", "kiosk.returnTime", 60},
      {"integer as text", "device.barcodeScannerType", "1"},
      {"integer as real", "device.barcodeScannerType", 1.5},
      {"payment without properties", "payments",
       pelmo::Json::array({{{"paymentMethodCode", "X"}}})},
      {"payments not a list", "payments", pelmo::Json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pelmo::Json broken = validSettings();
    // The name is changed in every case, so if any part of a broken answer were stored, the state
    // would differ from `loaded`.
    broken["store.name"] = "Changed";
    if (c.value.is_discarded()) {
      broken.erase(c.key);
    } else {
      broken[c.key] = c.value;
    }
    app.engine.replace("settings.get", ok(broken));
    app.logs.clear();
    // Logging is on only around the dispatch, so the count sees only the lines of this load.
    AppLog::setEnabled(true);
    const PelmoApiRes result = dispatch(GetAppSettingsAction{true});
    AppLog::setEnabled(false);
    // The parse error is caught inside the handler, so the engine's successful result still comes
    // back.
    EXPECT_TRUE(result.isSuccess) << "the engine's result is returned";
    EXPECT_EQ(app.store->state().pelmoState.settings, loaded);
    int failures = 0;
    for (const auto& line : app.logs)
      failures += line.text.startsWith("GetAppSettingsAction") ? 1 : 0;
    // Only the handler's catch writes a line that starts with the action's name, so exactly one
    // such line means one failed parse.
    EXPECT_EQ(failures, 1);
  }

  // An engine failure skips parsing, and the stored settings stay as they were.
  app.engine.replace("settings.get", failure(404, "unknown group"));
  EXPECT_FALSE(dispatch(GetAppSettingsAction{false}).isSuccess);
  EXPECT_EQ(app.store->state().pelmoState.settings, loaded);
}

TEST_F(LoadActionsTest, KioskGettersAcceptExactlyOneAndIntroListKeepsWebAddresses) {
  const KioskSettings initial = AppSettingsMd::initial().kioskSettings;
  EXPECT_FALSE(initial.isEatIn());
  EXPECT_FALSE(initial.isTakeOut());
  EXPECT_FALSE(initial.isEatInTakeOut());
  EXPECT_TRUE(initial.kioskImageUrlIntroList().isEmpty());

  struct Flags {
    const char *hall, *togo;
    bool eatIn, takeOut, both;
  };
  // Each row gives the hall and take-out flags and the expected getters. Only an exact "1" counts,
  // so " 1" and "01" give false, and the combined getter needs both flags.
  for (const Flags& f : std::vector<Flags>{{"1", "0", true, false, false},
                                           {"1", "1", true, true, true},
                                           {" 1", "01", false, false, false},
                                           {"0", "1", false, true, false}}) {
    SCOPED_TRACE(std::string(f.hall) + "/" + f.togo);
    KioskSettings kiosk;
    kiosk.hallType = f.hall;
    kiosk.togoType = f.togo;
    EXPECT_EQ(kiosk.isEatIn(), f.eatIn);
    EXPECT_EQ(kiosk.isTakeOut(), f.takeOut);
    EXPECT_EQ(kiosk.isEatInTakeOut(), f.both);
  }

  pelmo::Json map = validSettings();
  // Entries go to keys intro1 through intro10 in order. Only those marked true are expected back,
  // in the same order, so the getter filters without reordering.
  const std::vector<std::pair<const char*, bool>> intros = {
      {"0", false},
      {"https://cdn.example.com/ads/a1.png", true},
      {"", false},
      {"http://192.168.0.10/ad.png", false},
      {"www.example.co.kr/slide?id=2&x=%20", true},
      {"https://cdn.example.com/my ad.png", false},
      {"https://cdn.example.com/a@b.png", false},
      {"https://cdn.example.com/a:b.png", false},
      {"FTPS://files.example.org:2121/", true},
      {"example.com", true},
  };
  QStringList expected;
  for (std::size_t n = 0; n < intros.size(); ++n) {
    map["kiosk.imageUrl.intro" + std::to_string(n + 1)] = intros[n].first;
    if (intros[n].second) expected << intros[n].first;
  }
  EXPECT_EQ(KioskSettings::fromJson(map).kioskImageUrlIntroList(), expected);
}

TEST_F(LoadActionsTest, ItemLoadsEmptyAtOnceAskAfter200MsAndOnlyTheLatestIsStored) {
  UpdateMenuStateAction seed;
  // An item is seeded first so that the list being emptied at once is visible.
  seed.items = QList<ItemMd>{ItemMd::fromJson(menuEntry("old", "G0", 1))};
  app.drive(app.store->dispatch(seed));

  struct Case {
    std::optional<QString> id;
    pelmo::Json sent;
  };
  // No id and "-1" both send a null menuGroupId. Any other id is sent as given.
  for (const Case& c : std::vector<Case>{{std::nullopt, nullptr}, {"-1", nullptr}, {"G7", "G7"}}) {
    SCOPED_TRACE(c.id.value_or("none").toStdString());
    app.engine.replace("item.menuItemList",
                       ok(pelmo::Json::array({menuEntry("latte", "G1", 4500)})));
    const std::size_t before = app.engine.calls().size();
    auto load = app.store->dispatch(GetItemsAction{c.id});
    EXPECT_TRUE(app.store->state().menuState.items.isEmpty()) << "emptied at once";
    // At 199 ms the sleep is not yet due. processEvents lets queued work run, yet the engine must
    // still be uncalled.
    app.timers->advance(199ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(app.engine.calls().size(), before) << "not asked before 200 ms";
    // One more millisecond reaches the 200 ms end of the sleep and resumes the load.
    app.timers->advance(1ms);
    const auto result = app.drive(std::move(load));
    ASSERT_EQ(app.engine.calls().size(), before + 1);
    EXPECT_EQ(app.engine.calls().back().params, (pelmo::Json{{"menuGroupId", c.sent}}));
    EXPECT_EQ(std::get<QList<ItemMd>>(result).size(), 1);
    EXPECT_EQ(app.store->state().menuState.items.size(), 1);
  }

  // Two overlapping loads: the first one's answer arrives last and is not stored.
  app.engine.holdAnswers();
  app.engine.replace("item.menuItemList", ok(pelmo::Json::array({menuEntry("coffee", "G1", 1)})));
  auto first = app.store->dispatch(GetItemsAction{"G1"});
  app.timers->advance(200ms);  // G1 asked
  app.engine.replace("item.menuItemList", ok(pelmo::Json::array({menuEntry("tea", "G2", 1)})));
  auto second = app.store->dispatch(GetItemsAction{"G2"});
  app.timers->advance(200ms);
  app.engine.releaseAnswers(/*newestFirst=*/true);
  app.drive(std::move(second));
  app.drive(std::move(first));
  ASSERT_EQ(app.store->state().menuState.items.size(), 1);
  EXPECT_EQ(app.store->state().menuState.items[0].item.itemId, "tea");

  // A failed answer and a list with one malformed entry both leave the items empty, not the seeded
  // or earlier list.
  for (const pelmo::Json& bad :
       {failure(500, "down"),
        ok(pelmo::Json::array({menuEntry("ok", "G1", 1), {{"menuId", "broken"}}}))}) {
    app.engine.replace("item.menuItemList", bad);
    app.drive(app.store->dispatch(GetItemsAction{}));
    EXPECT_TRUE(app.store->state().menuState.items.isEmpty());
  }
}

TEST_F(LoadActionsTest, CategoryLoadsLeadWithAllItemsAndSelectIt) {
  CartController& cart = CartController::to();
  app.engine.answer("item.menuItemList", ok(pelmo::Json::array()));
  // Choosing a category loads that group's items.
  app.drive(cart.setCategory(CategoryMd{"Tea", "G2", 2}));
  EXPECT_EQ(cart.selectedCategory().menuGroupId, "G2");
  EXPECT_EQ(app.paramsOf("item.menuItemList"), (pelmo::Json{{"menuGroupId", "G2"}}));
  // Choosing the already selected category asks the engine nothing.
  app.drive(cart.setCategory(CategoryMd{"Tea", "G2", 2}));
  EXPECT_EQ(app.count("item.menuItemList"), 1) << "the selected category again loads nothing";

  struct Case {
    const char* name;
    pelmo::Json answer;
    QStringList ids;
  };
  // A good list gets the all-items entry "-1" in front. A failed load or a malformed entry stores
  // an empty list with no all-items entry.
  const std::vector<Case> cases = {
      {"engine list",
       ok(pelmo::Json::array({category("G1", "Coffee", 1), category("G2", "Tea", 2)})),
       {"-1", "G1", "G2"}},
      {"failed load", failure(500, "down"), {}},
      {"malformed entry",
       ok(pelmo::Json::array({category("G1", "Coffee", 1), {{"menuGroupId", "G2"}}})),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.engine.replace("item.menuGroupList", c.answer);
    const QList<CategoryMd> list =
        std::get<QList<CategoryMd>>(app.drive(app.store->dispatch(GetCategoriesAction{})));
    QStringList ids;
    for (const CategoryMd& category : app.store->state().menuState.categories)
      ids << category.menuGroupId;
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(list, app.store->state().menuState.categories);
  }
  // The first case selected the all-items entry, and the failing cases do not select anything, so
  // it is still selected.
  EXPECT_EQ(cart.selectedCategory(), CategoryMd::all()) << "the listed all-items entry is selected";
  // The only item load is the one that setCategory made earlier. Category loads add none.
  EXPECT_EQ(app.count("item.menuItemList"), 1)
      << "a category load leaves the item load to its caller";
}

TEST_F(LoadActionsTest, PaymentMethodsApprovalAndReturnsCancel) {
  app.engine.answer("tender.listPaymentMethods", ok(pelmo::Json::array({paymentMethod("CARD01")})));
  EXPECT_TRUE(dispatch(ListPaymentMethodsAction{}).isSuccess);
  ASSERT_EQ(app.store->state().pelmoState.paymentMethods.size(), 1);
  // A failure, or a list with one malformed method, keeps the previous list.
  for (const pelmo::Json& bad :
       {failure(500, "down"),
        ok(pelmo::Json::array({paymentMethod("QR"), {{"paymentMethodCode", "X"}}}))}) {
    app.engine.replace("tender.listPaymentMethods", bad);
    dispatch(ListPaymentMethodsAction{});
    ASSERT_EQ(app.store->state().pelmoState.paymentMethods.size(), 1) << "the old list stays";
    EXPECT_EQ(app.store->state().pelmoState.paymentMethods[0].paymentMethodCode, "CARD01");
  }

  app.engine.answer("tender.approvePayment", ok({{"receiptNo", "R1"}, {"salesId", "S1"}}));
  EXPECT_TRUE(dispatch(ApprovePaymentAction{"O1", 9000}).isSuccess);
  // With no default payment method the code goes as null. The amount is sent as a real and the
  // currency is fixed.
  EXPECT_EQ(app.paramsOf("tender.approvePayment"), (pelmo::Json{{"orderId", "O1"},
                                                                {"paymentMethodCode", nullptr},
                                                                {"amount", 9000.0},
                                                                {"currency", "KR"}}));
  AdminController::to().defaultPaymentMethod =
      TenderListPaymentMethodsRes::fromJson(paymentMethod("CARD01"));
  dispatch(ApprovePaymentAction{"O2", 4500});
  // Index 1 reads the second approval, which was made after the default method was set.
  EXPECT_EQ(app.paramsOf("tender.approvePayment", 1)->at("paymentMethodCode"), "CARD01");

  app.engine.answer("tender.listSales", ok(pelmo::Json::array()));
  // The cancel action lists the sale with amount 0.
  app.drive(app.store->dispatch(GetCancelPaymentAction{"R7", "S7", 12000}));
  AdminController::to().selectSale("S8");
  // The admin's multiple cancel lists the selected sale "S8" without a receipt number, which the
  // second expected call checks.
  AdminController::to().cancelPaymentMultiple();
  app.settle();
  EXPECT_EQ(app.paramsOf("tender.listSales"),
            (pelmo::Json{{"salesId", "S7"}, {"receiptNo", "R7"}, {"amount", 0.0}}));
  EXPECT_EQ(app.paramsOf("tender.listSales", 1),
            (pelmo::Json{{"salesId", "S8"}, {"receiptNo", nullptr}, {"amount", 0.0}}));
  EXPECT_EQ(app.count("tender.cancelPayment"), 0);
  EXPECT_EQ(app.engine.methods().filter("cancel", Qt::CaseInsensitive).size(), 0)
      << "nothing is cancelled";
}

}  // namespace
}  // namespace kiosk
