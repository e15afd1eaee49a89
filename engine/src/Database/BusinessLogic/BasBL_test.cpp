/*
 * Exercises BasBL's settings lookups against a SettingsWorld database: the business day from the
 * store's close time, store saves stamped for upload, terminal switches, basic data, payment
 * settings, term texts and store place order. Each test gets a new fixture holding the BasBL
 * singleton and a fresh SettingsWorld, whose helpers write store, terminal, basic data, setting
 * and term rows. Time-dependent calls take an explicit moment built by at, or read a clock
 * installed through ScopedClock.
 */
#include "Database/BusinessLogic/BasBL.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/I18NTermDao.h"
#include "Database/Dao/StorePlaceDao.h"
#include "Util/Clock.h"

namespace pelmo {
namespace {

using testing::SettingsWorld;
using namespace std::chrono;
using namespace std::chrono_literals;

// Counts from the same epoch as sys_days; at(2026y / 3 / 2, 4h, 59min, 59s, 999ms) is one
// millisecond before 05:00 that day.
LocalDateTime at(year_month_day day, hours h, minutes m = 0min, seconds s = 0s,
                 milliseconds ms = 0ms) {
  return LocalDateTime(sys_days(day).time_since_epoch()) + h + m + s + ms;
}

class BasBLTest : public ::testing::Test {
 protected:
  BasBL& bl = BasBL::instance();
  SettingsWorld world;
};

TEST_F(BasBLTest, BusinessDayFollowsTheCloseBusinessTime) {
  EXPECT_EQ(bl.getCommonDate(at(2026y / 3 / 2, 0h, 30min)), "20260302");  // no store row

  struct Case {
    std::optional<std::string> close;
    LocalDateTime moment;
    std::string day;
  };
  // A moment before the HHMM close time belongs to the previous day. With 0500, 04:59:59.999 on
  // March 2 gives March 1 while 05:00 gives March 2. The rollback crosses a year and lands on
  // 2024-02-29. A missing, empty or 0000 close keeps the calendar day.
  const Case cases[] = {
      {std::nullopt, at(2026y / 3 / 2, 0h, 30min), "20260302"},
      {"", at(2026y / 3 / 2, 0h, 30min), "20260302"},
      {"0000", at(2026y / 3 / 2, 0h, 30min), "20260302"},
      {"0500", at(2026y / 3 / 2, 4h, 59min, 59s, 999ms), "20260301"},
      {"0500", at(2026y / 3 / 2, 5h), "20260302"},
      {"0500", at(2026y / 1 / 1, 3h), "20251231"},
      {"0500", at(2024y / 3 / 1, 1h), "20240229"},
      {"2359", at(2026y / 3 / 2, 23h, 58min, 59s), "20260301"},
      {"2359", at(2026y / 3 / 2, 23h, 59min), "20260302"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.close.value_or("(none)") + " -> " + c.day);
    // Each case sets the store's close time before asking.
    auto store = world.store(c.close);
    EXPECT_EQ(bl.getCommonDate(c.moment), c.day);
  }

  // The no-argument form reads the installed clock: 04:00 on December 14 is before 0500, so the
  // day is December 13.
  TestClock clock(at(2026y / 12 / 14, 4h));
  ScopedClock scoped(clock);
  world.store("0500");
  EXPECT_EQ(bl.getCommonDate(), "20261213");
}

TEST_F(BasBLTest, AMalformedCloseBusinessTimeIsAnErrorNotACrash) {
  // Rejected shapes: wrong length (5, 05), non-digits (ab00, 05:0), hour above 23 (2500) and
  // minute above 59 (0560).
  for (const char* close : {"5", "05", "ab00", "2500", "0560", "05:0"}) {
    SCOPED_TRACE(close);
    world.store(close);
    EXPECT_THROW(bl.getCommonDate(at(2026y / 3 / 2, 12h)), std::invalid_argument);
  }
}

TEST_F(BasBLTest, SetStoreStampsTheRowForUpload) {
  // The fixed clock makes the stamp predictable: 09:00 on 2026-12-14 becomes 20261214090000000,
  // the date and time digits followed by three millisecond digits.
  TestClock clock(at(2026y / 12 / 14, 9h));
  ScopedClock scoped(clock);
  entity::Store store = world.store("0500");
  store.telNumber = "02-123";
  bl.setStore(store);
  auto stored = bl.getStore();
  EXPECT_EQ(stored->telNumber, "02-123");
  EXPECT_EQ(stored->synchronizedYn, false);
  EXPECT_EQ(stored->lastRevisionDatetime, "20261214090000000");
  EXPECT_EQ(stored->firstRegistrantId, "EMP1");
  EXPECT_EQ(stored->stateCode, "00");

  // A different id adds a row rather than replacing the first.
  entity::Store second;
  second.storeId = "S2";
  bl.setStore(second);
  EXPECT_EQ(world.db().storeDao().findAll().size(), 2u);
}

TEST_F(BasBLTest, TerminalSwitchesMatchWholeNames) {
  EXPECT_EQ(bl.getStoreTerminalData1("TLOG"), std::nullopt);  // no terminal row
  // Entries split on ';' and match the whole name before any '='. So TLOG finds TLOG, not TLOGX,
  // PING returns the whole PING=1, and the prefix PIN matches nothing.
  world.terminal("KOR", "KR", "TLOGX;PING=1;TLOG");
  EXPECT_EQ(bl.getStoreTerminalData1("TLOG"), "TLOG");
  EXPECT_EQ(bl.getStoreTerminalData1("PING"), "PING=1");
  EXPECT_EQ(bl.getStoreTerminalData1("PIN"), std::nullopt);
  world.terminal("KOR", "KR", "TLOGX");
  EXPECT_EQ(bl.getStoreTerminalData1("TLOG"), std::nullopt);
  // With the slot emptied, the lookup still answers nullopt.
  posDatabaseSlot.set(nullptr);
  EXPECT_EQ(bl.getStoreTerminalData1("TLOG"), std::nullopt);
}

TEST_F(BasBLTest, BasicDataByCodeNameCultureAndAgent) {
  // getBasicDataItemById is given the code name CI100 and returns the item whose id is ID-77.
  // getCultureInfo stays empty until that row's data1 is 1.
  world.basicData("CULTURE", "CI100", {{1, "0"}, {4, "$"}}, "ID-77");
  EXPECT_EQ(bl.getBasicDataItemById("CI100")->basicDataItemId, "ID-77");
  EXPECT_EQ(bl.getCultureInfo(), std::nullopt);
  world.basicData("CULTURE", "CI100", {{1, "1"}, {4, "$"}}, "ID-77");
  EXPECT_EQ(bl.getCultureInfo()->data4, "$");
  EXPECT_EQ(bl.getCashReceiptAgent(), std::nullopt);
  world.basicData("AGENT", "CA100", {{1, "Agent Co"}});
  EXPECT_EQ(bl.getCashReceiptAgent(), "Agent Co");

  // With an ENG terminal, the name by code is the English text of the item's linked term, 5003
  // giving Serial port.
  world.terminal("ENG", "KR");
  world.basicData("PRNTR_TP_CD", "05", {}, "P5", "Bluetooth", "5005");
  world.basicData("PRNTR_TP_CD", "03", {}, "P3", "Serial", "5003");
  world.term("5003", "Serial port", "");
  ASSERT_EQ(bl.getBasicDataItems().size(), 2u);
  EXPECT_EQ(bl.getBasicDataItems()[0].basicDataItemCodeName, "05");
  EXPECT_EQ(bl.getBasicDataItemNameByCode("03"), "Serial port");
  EXPECT_EQ(bl.getBasicDataItemNameByCode("05"), "Bluetooth");  // no term: the item's name
  EXPECT_EQ(bl.getBasicDataItemNameByCode("09"), std::nullopt);
}

TEST_F(BasBLTest, TermTextsFollowTheTerminalLanguage) {
  world.terminal("KOR", "KR");
  world.term("1001", "Hello", "");
  world.term("1002", std::nullopt, "안녕");
  world.term("1003", "Cola", "콜라", "cola!", "00");
  world.term("1004", "Gone", "없음", "gone!", "99");

  EXPECT_EQ(bl.getString("1001", "fb"), "");  // an empty column is not the fallback
  EXPECT_EQ(bl.getString("1002", "fb"), "안녕");
  EXPECT_EQ(bl.getString("9999", "fb"), "fb");
  // A null id, an unknown id or a null column (1002's English) yields the fallback, but an empty
  // column (1001's Korean) is returned as is.
  EXPECT_EQ(bl.getString(std::nullopt, "fb"), "fb");
  EXPECT_EQ(bl.getEngString("1001", "fb"), "Hello");
  EXPECT_EQ(bl.getEngString("1002", "fb"), "fb");
  // The fourth term field is what getUserInputString matches; the state-99 term gives the
  // fallback.
  EXPECT_EQ(bl.getUserInputString("cola!", "fb"), "콜라");
  EXPECT_EQ(bl.getUserInputString("gone!", "fb"), "fb");

  entity::I18NTerm term;
  term.english = "E";
  term.french = "F";
  EXPECT_EQ(BasBL::termColumn(term, "FRA"), "F");
  EXPECT_EQ(BasBL::termColumn(term, "XYZ"), "E");
}

TEST_F(BasBLTest, NumberedTermsForAppAndReceipts) {
  world.term("1001", "Hello", "");
  world.term("1002", "Bye", "잘가");
  world.term("12AB", "Letters", "글자");
  world.term("10001", "Five", "다섯");
  world.term("1003", std::nullopt, "");
  // For KOR, 1001's empty Korean is replaced by its English and 1003 is left out, while 12AB and
  // 10001 are absent from both maps. For ENG, 1003 appears with empty text.
  const auto korean = bl.getI18NTermSparseArrayForApp("KOR");
  EXPECT_EQ(korean, (BaseBL::TermMap{{1001, "Hello"}, {1002, "잘가"}}));
  const auto english = bl.getI18NTermSparseArrayForApp("ENG");
  EXPECT_EQ(english, (BaseBL::TermMap{{1001, "Hello"}, {1002, "Bye"}, {1003, ""}}));
  EXPECT_EQ(bl.getI18NTermList().size(), 5u);
}

TEST_F(BasBLTest, PaymentMethodsNeedBothSwitchesAndFollowTheTerminalOrder) {
  // data2 holds property names and values start at data3, so TID pairs with T9 and PW with pw.
  world.basicData(
      "PAY_MTHD", "KRB209",
      {{1, "1"}, {2, "TID|URL@@|ID|PW"}, {3, "T9"}, {4, "https://x"}, {5, "me"}, {6, "pw"}},
      "PM-CARD", "Card");
  world.basicData("PAY_MTHD", "KRC001", {{1, "1"}}, "PM-CASH", "Cash");
  world.basicData("PAY_MTHD", "KZB201", {{1, "0"}}, "PM-QR", "QR");
  world.basicData("PAY_MTHD", "KRY201", {{1, "1"}}, "PM-OFF", "Own pay");
  // Settings are written CASH, QR, OFF, GONE, CARD, and the expected list keeps that order for the
  // survivors, so CASH precedes CARD although CARD's basic data came first.
  world.setting("PAY", "PM-CASH", {{1, "1"}});
  world.setting("PAY", "PM-QR", {{1, "1"}});    // the method is off for the store
  world.setting("PAY", "PM-OFF", {{1, "0"}});   // the terminal does not offer it
  world.setting("PAY", "PM-GONE", {{1, "1"}});  // names a missing method
  world.setting("PAY", "PM-CARD", {{1, "1"}});

  EXPECT_EQ(bl.getPaymentList(), (std::vector<std::string>{"PM-CASH", "PM-CARD"}));
  // All five settings come back, including the switched-off and dangling ones.
  EXPECT_EQ(bl.getStoreTerminalBasicDataItems().size(), 5u);
  EXPECT_EQ(bl.getStoreTerminalPayment("PM-CARD")->data1, "1");
  EXPECT_EQ(bl.getPaymentType("PM-CARD"), "KRB209");
  EXPECT_EQ(bl.getPaymentType("missing"), std::nullopt);
  EXPECT_EQ(bl.getPaymentPropertyNames("PM-CARD"),
            (std::vector<std::string>{"TID", "URL", "ID", "PW"}));
  EXPECT_TRUE(bl.getPaymentPropertyNames("PM-CASH").empty());
  const auto properties = bl.getPaymentProperties("PM-CARD");
  EXPECT_EQ(properties.size(), 4u);
  EXPECT_EQ(properties.at("URL"), "https://x");
  EXPECT_EQ(properties.at("PW"), "pw");
  EXPECT_TRUE(bl.getPaymentProperties("missing").empty());
}

TEST_F(BasBLTest, PropertyNamesAndValuesPairUpToEighteen) {
  // Empty names are kept, both between bars and after a trailing one, and @@ is dropped.
  EXPECT_EQ(BasBL::propertyNames(std::string("A||B@@|")),
            (std::vector<std::string>{"A", "", "B", ""}));
  std::string names;
  SettingsWorld::Data data{{1, "1"}};
  // Twenty names but eighteen values in data3..data20; only eighteen pairs survive, so N19 is
  // absent.
  for (int i = 1; i <= 20; ++i) {
    names += (i > 1 ? "|N" : "N") + std::to_string(i);
    if (i <= 18) data[i + 2] = "v" + std::to_string(i);
  }
  data[2] = names;
  world.basicData("PAY_MTHD", "MANY", data, "PM-MANY");
  const auto properties = bl.getPaymentProperties("PM-MANY");
  EXPECT_EQ(properties.size(), 18u);
  EXPECT_EQ(properties.at("N18"), "v18");
  EXPECT_FALSE(properties.contains("N19"));

  // X is paired with data3 and again with data5, and the later value wins. This method has no
  // data1 switch, yet its properties are read.
  world.basicData("PAY_MTHD", "TWICE", {{2, "X|Y|X"}, {3, "first"}, {4, "y"}, {5, "later"}},
                  "PM-TWICE");
  EXPECT_EQ(bl.getPaymentProperties("PM-TWICE").at("X"), "later");
}

TEST_F(BasBLTest, StorePlacesDefaultFirstThenNewest) {
  auto place = [&](const char* id, const char* isDefault, const char* revised) {
    entity::StorePlace row;
    row.storePlaceId = id;
    row.isDefault = isDefault;
    row.lastRevisionDatetime = revised;
    world.db().storePlaceDao().insertOne(row);
  };
  place("A", "1", "20260101");
  place("B", "0", "20250101");
  place("C", "0", "20260101");
  const auto places = bl.getStorePlaceList();
  ASSERT_EQ(places.size(), 3u);
  // The non-default rows come first, newer C before older B, and the default A comes last.
  EXPECT_EQ(places[0].storePlaceId, "C");
  EXPECT_EQ(places[1].storePlaceId, "B");
  EXPECT_EQ(places[2].storePlaceId, "A");
}

}  // namespace
}  // namespace pelmo
