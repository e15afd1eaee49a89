/*
 * Exercises the settings OperationBL keeps in database rows: defaults for missing rows and fields,
 * writes that land only in an existing row and only on a change, flag parsing, pager numbering,
 * receipt messages, print templates, printer-model defaults, store and terminal columns, currency
 * names and the admin PIN. Each fixture test builds a SettingsWorld that holds those rows and
 * installs a TestClock through ScopedClock, so the revision stamps that setters write are
 * predictable. The final test empties the database slot and expects reads to throw
 * DatabaseNotOpen.
 */
#include "Database/BusinessLogic/OperationBL.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Util/BuildConfig.h"
#include "Util/Clock.h"
#include "Util/DeploymentConfig.h"

namespace pelmo {
namespace {

using testing::SettingsWorld;
using namespace std::chrono_literals;

class OperationBLTest : public ::testing::Test {
 protected:
  // OperationBL is the process singleton. The world supplies the rows it reads, and the scoped
  // clock fixes the time its setters stamp.
  OperationBL& bl = OperationBL::instance();
  SettingsWorld world;
  TestClock clock{LocalDateTime(std::chrono::sys_days(2026y / 12 / 14).time_since_epoch())};
  ScopedClock scoped{clock};
};

TEST_F(OperationBLTest, MissingRowsAnswerTheirDefaults) {
  // With no rows, each getter answers its own fallback value.
  EXPECT_EQ(bl.getSelfOrderIntroSlideTime(), "3");
  EXPECT_EQ(bl.getSelfOrderIntroReturnTime(), "60");
  EXPECT_EQ(bl.getSelfOrderIntroReturnPopupTime(), "20");
  EXPECT_EQ(bl.getSelfOrderPagerNumber(), "0");
  EXPECT_EQ(bl.getSelfOrderDisplay1(), "0");
  EXPECT_EQ(bl.getSelfOrderDisplay5(), "0");
  EXPECT_EQ(bl.getSelfOrderDisplay7(), "ENG");
  EXPECT_EQ(bl.getSelfOrderImageUrl(1), "0");
  EXPECT_EQ(bl.getSelfOrderImageUrl(14), "0");
  EXPECT_EQ(bl.getSelfOrderTableCode(), "9000");
  EXPECT_EQ(bl.getCoasterPagerModel(), "000");
  EXPECT_EQ(bl.getCoasterPagerRangeStart(), "1");
  EXPECT_EQ(bl.getCoasterPagerRangeEnd(), "9999");
  EXPECT_EQ(bl.getReceiptPrinterModel(), "000");
  EXPECT_EQ(bl.getReceiptPrinterType(), "03");
  EXPECT_EQ(bl.getReceiptPrinterPaperSize(), "01");
  EXPECT_EQ(bl.getReceiptPrinterPort(), "COM1");
  EXPECT_EQ(bl.getReceiptPrinterUsbPortSpeed(), "57600");
  EXPECT_EQ(bl.getReceiptPrinterMaxChar(), "32");
  EXPECT_EQ(bl.getReceiptPrinterMacAddress(), "");
  EXPECT_EQ(bl.getKitchenPrinterModel(), "000");
  EXPECT_EQ(bl.getKitchenPrinterType(), "03");
  EXPECT_EQ(bl.getKitchenPrinterPaperSize(), "01");
  EXPECT_EQ(bl.getKitchenPrinterPort(), "COM1");
  EXPECT_EQ(bl.getKitchenPrinterUsbPortSpeed(), "57600");
  EXPECT_EQ(bl.getKitchenPrinterMaxChar(), "32");
  EXPECT_EQ(bl.getSignPadModel(), "000");
  // Optional getters answer nullopt when the row is missing, not false.
  EXPECT_EQ(bl.isShowItemImage(), std::nullopt);
  EXPECT_FALSE(bl.isAutoClearTable());
  EXPECT_FALSE(bl.getIncludeSrSalesResult());
  EXPECT_EQ(bl.getDefaultWareHouse(), "");
  EXPECT_TRUE(bl.isPrintBill());
  EXPECT_TRUE(bl.printBillChangedItem());
  EXPECT_TRUE(bl.isPrintOrder());
  EXPECT_TRUE(bl.printOrderChangedItem());
  EXPECT_FALSE(bl.isOrderPrintingPoint());
  EXPECT_TRUE(bl.isPrintCardReceiptToCompany());
  EXPECT_TRUE(bl.isPrintCardReceiptToStore());
  EXPECT_EQ(bl.receipt_top_message(), "");
  EXPECT_TRUE(bl.getPrintTemplate("RECEIPT").empty());
  EXPECT_EQ(bl.getLanguage(), "KOR");
  EXPECT_EQ(bl.getReceiptLanguage(), "KOR");
  EXPECT_EQ(bl.getCurrency(), "KR");
  EXPECT_EQ(bl.getPosType(), std::nullopt);
  EXPECT_FALSE(bl.getIsTaxFree());
  EXPECT_EQ(bl.getStoreCeoName(), std::nullopt);
  EXPECT_FALSE(bl.usePager());
  EXPECT_EQ(bl.getPagerNumber(), 0);
}

TEST_F(OperationBLTest, ASetterWritesOnlyIntoADeliveredRowAndOnlyAChangedValue) {
  bl.setSelfOrderIntroReturnTime("90");
  // The row does not exist, so the setter creates nothing and the getter keeps its default.
  EXPECT_FALSE(world.settingRow("SELF", "SELF_ORDER_INTRO"));
  EXPECT_EQ(bl.getSelfOrderIntroReturnTime(), "60");

  // Field 1 holds "5" and field 3 is empty.
  world.setting("SELF", "SELF_ORDER_INTRO", {{1, "5"}, {3, ""}});
  EXPECT_EQ(bl.getSelfOrderIntroReturnTime(), "60");  // an empty field reads as the default
  // The changed value goes into field 3. The row is marked unsynchronised and stamped with the
  // clock's time as a 17-digit revision, reviser EMP1 and state "00".
  bl.setSelfOrderIntroReturnTime("90");
  auto row = world.settingRow("SELF", "SELF_ORDER_INTRO");
  EXPECT_EQ(row->data3, "90");
  EXPECT_EQ(row->synchronizedYn, false);
  EXPECT_EQ(row->lastRevisionDatetime, "20261214000000000");
  EXPECT_EQ(row->lastReviserId, "EMP1");
  EXPECT_EQ(row->stateCode, "00");
  EXPECT_EQ(bl.getSelfOrderIntroReturnTime(), "90");

  // The same value again: nothing written, so nothing to upload.
  world.db().storeTerminalBasicDataItemDao().updateOne([&] {
    auto synced = *row;
    synced.synchronizedYn = true;
    return synced;
  }());
  clock.advance(1h);
  // Field 1 already holds "5", and a null value for field 3 writes nothing either. The row keeps
  // its synchronised flag and its old stamp.
  bl.setSelfOrderIntroSlideTime("5");
  bl.setSelfOrderIntroReturnTime(std::nullopt);
  row = world.settingRow("SELF", "SELF_ORDER_INTRO");
  EXPECT_EQ(row->synchronizedYn, true);
  EXPECT_EQ(row->lastRevisionDatetime, "20261214000000000");

  // Index outside 1 .. 20: the default, and nothing written.
  EXPECT_EQ(bl.getConfiguration("SELF", "SELF_ORDER_INTRO", 0, "d"), "d");
  EXPECT_EQ(bl.getConfiguration("SELF", "SELF_ORDER_INTRO", 21, "d"), "d");
  bl.saveConfiguration("SELF", "SELF_ORDER_INTRO", 21, std::string("x"));
  EXPECT_EQ(world.settingRow("SELF", "SELF_ORDER_INTRO")->synchronizedYn, true);
}

TEST_F(OperationBLTest, FlagSettingsReadTheirOwnRules) {
  // Each flag reads its field by its own rule, so the same text can answer differently. "1" reads
  // false for printBillChangedItem but true for isOrderPrintingPoint, and "x" reads true for
  // isPrintOrder.
  world.setting("PRINT", "BILL_YN", {{1, "0"}, {2, "1"}});
  world.setting("PRINT", "ORDER_SHEET_YN", {{1, "x"}, {2, "0"}, {3, "1"}});
  world.setting("APP", "SHOW_ITEM_IMAGE", {{1, "2"}});
  world.setting("APP", "TABLE_AUTO_CLEAN_YN", {{1, "N"}});
  EXPECT_FALSE(bl.isPrintBill());
  EXPECT_FALSE(bl.printBillChangedItem());
  EXPECT_TRUE(bl.isPrintOrder());
  EXPECT_TRUE(bl.printOrderChangedItem());
  EXPECT_TRUE(bl.isOrderPrintingPoint());
  // "2" reads false for showing item images, and "N" reads true for auto-clearing tables.
  EXPECT_EQ(bl.isShowItemImage(), false);
  EXPECT_TRUE(bl.isAutoClearTable());
  bl.setShowItemImage(true);
  EXPECT_EQ(bl.isShowItemImage(), true);
  bl.setOrderPrintingPoint(false);
  EXPECT_FALSE(bl.isOrderPrintingPoint());

  // IS_ZUVRA is process-wide and is switched back at the end.
  BuildConfig::IS_ZUVRA = true;
  EXPECT_FALSE(bl.isPrintCardReceiptToCompany());
  EXPECT_FALSE(bl.isPrintCardReceiptToStore());
  EXPECT_TRUE(bl.usePager());  // model "000", but the brand always uses pagers
  BuildConfig::IS_ZUVRA = false;
}

TEST_F(OperationBLTest, PagerNumbersAdvanceWithinTheirRange) {
  struct Case {
    std::string start, end, current, next;
  };
  // Each case is start, end, current and expected next. A current value below start, at end, zero
  // or non-numeric restarts at start. Otherwise the number goes up by one: 150 within 100..200
  // gives 151. With neither a usable range nor a number the result is "0".
  const Case cases[] = {
      {"1", "9999", "9999", "1"},   {"1", "9999", "0", "1"},    {"1", "9999", "abc", "1"},
      {"1", "9999", "41", "42"},    {"100", "200", "5", "100"}, {"100", "200", "200", "100"},
      {"100", "200", "150", "151"}, {"", "", "", "0"},
  };
  // Model "001" sits in field 1 and the range in fields 2 and 3. The SELF_ORDER_INTRO row is
  // created to hold the pager number.
  world.setting("DEV", "COASTER_PAGER", {{1, "001"}});
  world.setting("SELF", "SELF_ORDER_INTRO");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + ".." + c.end + " from " + c.current);
    // An empty string in a case is written as "x", which is not a number.
    bl.saveConfiguration("DEV", "COASTER_PAGER", 2, c.start.empty() ? "x" : c.start);
    bl.saveConfiguration("DEV", "COASTER_PAGER", 3, c.end.empty() ? "x" : c.end);
    bl.setSelfOrderPagerNumber(c.current.empty() ? "x" : c.current);
    bl.increasePagerNumber();
    EXPECT_EQ(bl.getSelfOrderPagerNumber(), c.next);
  }
  // Model "001" differs from "000", so pagers are in use.
  EXPECT_TRUE(bl.usePager());
  EXPECT_EQ(bl.getPagerNumber(), 0);
}

TEST_F(OperationBLTest, PagerNumberStaysUnwrittenWithoutItsRow) {
  // No row holds the pager number, so the increase writes nothing and the default "0" stays.
  bl.increasePagerNumber();
  EXPECT_EQ(bl.getSelfOrderPagerNumber(), "0");
}

TEST_F(OperationBLTest, ReceiptMessagesJoinTheNonEmptyFields) {
  // Adjacent non-empty fields get a newline between them. An empty field between two of them
  // leaves them joined, so A and C give "AC". Leading empty fields add nothing.
  EXPECT_EQ(OperationBL::receiptOutputMessage("A", "B", "", "", ""), "A\nB");
  EXPECT_EQ(OperationBL::receiptOutputMessage("A", "", "C", "", ""), "AC");
  EXPECT_EQ(OperationBL::receiptOutputMessage("", "", "", "", ""), "");
  EXPECT_EQ(OperationBL::receiptOutputMessage("", "B", "C", "D", "E"), "B\nC\nD\nE");
  // Fields 1 and 2 form the receipt top message, 6 the receipt lower, 11 the bill top and 20 the
  // bill lower.
  world.setting("PRINT", "RECEIPT_OUTPUT_MESSAGE",
                {{1, "top1"}, {2, "top2"}, {6, "low"}, {11, "bill"}, {20, "end"}});
  EXPECT_EQ(bl.receipt_top_message(), "top1\ntop2");
  EXPECT_EQ(bl.receipt_lower_message(), "low");
  EXPECT_EQ(bl.bill_top_message(), "bill");
  EXPECT_EQ(bl.bill_lower_message(), "end");
}

TEST_F(OperationBLTest, TemplatesStopAtTheFirstEmptyField) {
  // Field 2 is empty, so T3 beyond it is never read.
  world.setting("TEMPLATE", "RECEIPT", {{1, "T1"}, {3, "T3"}});
  EXPECT_EQ(bl.getPrintTemplate("RECEIPT"), std::vector<std::string>{"T1"});
  // A payment method's template comes from its basic data. PM1 yields TPL9, PM2, whose field 3 is
  // empty, yields nothing, and an unknown method yields nothing.
  world.basicData("PAY_MTHD", "KRB209", {{1, "1"}, {2, "TID|TEMPLATE@@"}, {3, "7"}, {4, "TPL9"}},
                  "PM1");
  world.basicData("PAY_MTHD", "KRC001", {{1, "1"}, {2, "TEMPLATE"}, {3, ""}}, "PM2");
  EXPECT_EQ(bl.getReceiptPrintTemplate("PM1"), std::vector<std::string>{"TPL9"});
  EXPECT_TRUE(bl.getReceiptPrintTemplate("PM2").empty());
  EXPECT_TRUE(bl.getReceiptPrintTemplate("missing").empty());
}

TEST_F(OperationBLTest, ChoosingAPrinterModelCopiesItsDefaults) {
  world.setting("DEV", "RECEIPT_PRINTER");
  world.setting("DEV", "KITCHEN_PRINTER");
  world.basicData("RECEIPT_PRINTER", "P1",
                  {{2, "05"}, {3, "x"}, {6, "COM3"}, {8, "9600"}, {9, "42"}});
  world.basicData("KITCHEN_PRINTER", "K1", {{2, "01"}, {3, "02"}, {6, "COM9"}, {9, "48"}});

  // A model without basic data only sets field 1, and nothing is copied.
  bl.setReceiptPrinterModel("999");
  auto receipt = world.settingRow("DEV", "RECEIPT_PRINTER");
  EXPECT_EQ(receipt->data1, "999");
  EXPECT_EQ(receipt->data2, std::nullopt);

  // For P1, fields 2, 6, 8 and 9 are copied, but field 3 of the receipt printer is not.
  bl.setReceiptPrinterModel("P1");
  receipt = world.settingRow("DEV", "RECEIPT_PRINTER");
  EXPECT_EQ(receipt->data1, "P1");
  EXPECT_EQ(receipt->data2, "05");
  EXPECT_EQ(receipt->data3, std::nullopt);
  EXPECT_EQ(receipt->data6, "COM3");
  EXPECT_EQ(receipt->data8, "9600");
  EXPECT_EQ(receipt->data9, "42");

  // The kitchen printer copies fields 2, 3 and 9 but not field 6.
  bl.setKitchenPrinterModel("K1");
  auto kitchen = world.settingRow("DEV", "KITCHEN_PRINTER");
  EXPECT_EQ(kitchen->data2, "01");
  EXPECT_EQ(kitchen->data3, "02");
  EXPECT_EQ(kitchen->data6, std::nullopt);
  EXPECT_EQ(kitchen->data9, "48");

  // A model the basic data lacks clears the copied fields.
  bl.setKitchenPrinterModel("K2");
  kitchen = world.settingRow("DEV", "KITCHEN_PRINTER");
  EXPECT_EQ(kitchen->data2, "");
  // The cleared type field is empty, which reads as the default "03".
  EXPECT_EQ(bl.getKitchenPrinterType(), "03");
}

TEST_F(OperationBLTest, StoreAndTerminalRowSettings) {
  // The terminal row has an empty language and currency US. The empty language reads as KOR.
  world.terminal("", "US");
  EXPECT_EQ(bl.getLanguage(), "KOR");
  EXPECT_EQ(bl.getCurrency(), "US");
  bl.setLanguage("ENG");
  EXPECT_EQ(bl.getLanguage(), "ENG");
  // The receipt language follows the language set on the terminal.
  EXPECT_EQ(bl.getReceiptLanguage(), "ENG");
  bl.setPosType("K");
  EXPECT_EQ(bl.getPosType(), "K");
  auto terminal = world.db().storeTerminalDao().findById("TRM1");
  // Writing the POS type marks the terminal row for upload.
  EXPECT_EQ(terminal->synchronizedYn, false);

  world.store();
  world.db().storeDao().updateOne([] {
    entity::Store s;
    s.storeId = "S1";
    // Tax section "00" reads as tax free.
    s.taxSectionCode = "00";
    s.ceoName = "Kim";
    s.synchronizedYn = true;
    return s;
  }());
  EXPECT_TRUE(bl.getIsTaxFree());
  bl.setStoreCeoName("Kim");  // unchanged: stays synchronised
  EXPECT_EQ(world.db().storeDao().findById("S1")->synchronizedYn, true);
  bl.setStoreCeoName("Lee");
  // A null inventory type is stored as "00", and the changed fields mark the store unsynchronised.
  bl.setInventoryType(std::nullopt);
  auto store = world.db().storeDao().findById("S1");
  EXPECT_EQ(store->ceoName, "Lee");
  EXPECT_EQ(store->inventoryType, "00");
  EXPECT_EQ(store->synchronizedYn, false);
}

TEST_F(OperationBLTest, CurrencyNamesComeFromTheCurrencyCodeTable) {
  world.terminal("KOR", "KZ");
  // The CLI_CUR_CD row for KZ names term T1, whose two texts give the currency code and the
  // currency name.
  world.basicData("CLI_CUR_CD", "KZ", {}, {}, "tenge", "T1");
  world.term("T1", "Tenge", "텡게");
  EXPECT_EQ(bl.getCurrencyCode(), "Tenge");
  EXPECT_EQ(bl.getCurrencyName(), "텡게");
  // Index 0, index 21 and an unknown code each give an empty string.
  EXPECT_EQ(bl.getBaseConfiguration("CLI_CUR_CD", "US", 0), "");
  EXPECT_EQ(bl.getBaseConfiguration("CLI_CUR_CD", "KZ", 21), "");
  EXPECT_EQ(bl.getBaseConfigurationForUniqueItem("US"), "");
}

TEST_F(OperationBLTest, BluetoothAddressGoesOnlyIntoAnEmptyBluetoothPrinter) {
  world.setting("DEV", "RECEIPT_PRINTER", {{1, "P1"}, {2, "05"}});
  world.setting("DEV", "KITCHEN_PRINTER", {{1, "K1"}, {2, "05"}, {11, "AA:BB"}});
  // The paired address lives in the preferences, which the engine never writes; with none
  // paired the empty address is what there is to copy.
  bl.updateSettings();
  // The receipt row had no field 11, so it takes the preference's address. The kitchen row already
  // holds "AA:BB" and keeps it.
  EXPECT_EQ(world.settingRow("DEV", "RECEIPT_PRINTER")->data11, bl.getBtPrinterAddress());
  EXPECT_EQ(world.settingRow("DEV", "KITCHEN_PRINTER")->data11, "AA:BB");
}

TEST_F(OperationBLTest, TheDefaultAdminPinIsADeploymentValue) {
  // The deployment's first value is the default admin PIN, used while field 6 of
  // SELF_ORDER_SETTING is missing or empty.
  DeploymentConfig::set("7", {});
  EXPECT_EQ(bl.getSelfOrderDisplay6(), "7");
  world.setting("SELF", "SELF_ORDER_SETTING", {{6, "4321"}});
  EXPECT_EQ(bl.getSelfOrderDisplay6(), "4321");
  bl.setSelfOrderDisplay6("");
  EXPECT_EQ(bl.getSelfOrderDisplay6(), "7");
  // Neither the setting nor the deployment holds a PIN: empty, which admits nobody.
  DeploymentConfig::set(std::nullopt, {});
  EXPECT_EQ(bl.getSelfOrderDisplay6(), "");
  DeploymentConfig::set("", {});
  EXPECT_EQ(bl.getSelfOrderDisplay6(), "");
  DeploymentConfig::reset();
}

TEST(OperationBLNoDatabaseTest, SettingsFailWithAnErrorWithoutTheDatabase) {
  // With no database in the slot, a setting read throws DatabaseNotOpen instead of answering a
  // default.
  posDatabaseSlot.set(nullptr);
  EXPECT_THROW(OperationBL::instance().getSelfOrderIntroReturnTime(), DatabaseNotOpen);
}

}  // namespace
}  // namespace pelmo
