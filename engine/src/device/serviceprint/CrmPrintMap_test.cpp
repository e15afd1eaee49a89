/*
 * Checks the fiscal ticket and X/Z report maps that PrintMapData builds from a check request and
 * the register's reply, the plain texts CrmPrintMap renders from those maps, and the MapUtils
 * readers. The fixture installs a receipt-term table in which each listed number maps to "T" plus
 * that number, so every rendered term appears as a predictable token. It also inserts one store
 * whose name and registration number head the texts. Expected amounts go through the same currency
 * formatter as the maps, so each assertion follows directly from the request, the reply and that
 * formatter.
 */
#include "device/serviceprint/CrmPrintMap.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Util/CultureManager.h"
#include "device/serviceprint/PrintMapData.h"
#include "order/testing/OrderWorld.h"

namespace pelmo::serviceprint {
namespace {

using namespace webkassa;

// The fixture builds on OrderWorld, which supplies the db_ used to insert the store row.
class FiscalMapsTest : public pelmo::testing::OrderWorld {
 protected:
  FiscalMapsTest() {
    BaseBL::TermMap terms;
    // The header says a required receipt term that is missing throws std::runtime_error, so every
    // term the maps and texts read must appear in this list.
    for (int number : {9703, 9588, 9595, 9872, 5375, 6498, 9404, 9405, 9406, 9407, 1612, 9398,
                       1713, 9421, 9419, 9420, 1584, 5272, 1645, 9873, 9874, 1775, 9875, 9876,
                       9881, 9877, 9878, 9879, 9880, 6235, 9499, 9618, 9617, 9611, 5274, 9600})
      terms[number] = "T" + std::to_string(number);
    // The terms are process-wide, so the destructor clears them again and no other test sees this
    // table.
    BaseBL::setReceiptLang(std::move(terms));
    entity::Store store;
    store.storeId = "S1";
    store.storeName = "Kiosk Cafe";
    store.businessRegistrationNumber = "BRN-7";
    db_->storeDao().insertOne(store);
  }
  ~FiscalMapsTest() override { BaseBL::clearTermMaps(); }

  // Amounts are compared in the formatter's output rather than as literals, which keeps the tests
  // independent of the culture's separators and currency sign.
  static std::string money(double amount) { return CultureManager::instance().currencyFormat(amount); }

  // A complete reply with its cash box and OFD. Tests copy it and remove one part to reach the
  // refusal paths; OfflineMode true produces the offline note T9881 in the text.
  static CheckOperationResponse reply() {
    CheckOperationResponse response;
    CheckOperationResponseData data;
    data.CheckNumber = "CHK-1";
    data.DateTime = "14.12.2026 10:00:00";
    data.OfflineMode = true;
    data.CheckOrderNumber = 7;
    data.ShiftNumber = 3;
    data.EmployeeName = "Dana";
    data.TicketUrl = "https://check.example/1";
    CashboxParameters cashbox;
    cashbox.UniqueNumber = "U-1";
    cashbox.RegistrationNumber = "R-1";
    cashbox.IdentityNumber = "I-1";
    cashbox.Address = "Almaty, Abai 1";
    OfdInformation ofd;
    ofd.Name = "OFD";
    ofd.Host = "ofd.example";
    ofd.Code = 3;
    cashbox.Ofd = ofd;
    data.Cashbox = cashbox;
    response.Data = data;
    return response;
  }
  // One position of 2 at 500, with discount 100 and tax 90, paid with 3000 in cash and 500 change.
  // The map's line amount is 2 × 500 = 1000, its line total 1000 − 100 = 900, and its TOTAL_AMOUNT
  // 3000 − 500 = 2500.
  static CheckOperationRequest check(std::int64_t operation = 2) {
    CheckOperationRequest request;
    request.OperationType = operation;
    PositionsType position;
    position.PositionName = "Ayran";
    position.Count = 2;
    position.Price = 500;
    position.Discount = 100;
    position.Tax = 90;
    request.Positions.push_back(position);
    PaymentsType cash;
    cash.Sum = 3000;
    cash.PaymentType = 0;
    request.Payments.push_back(cash);
    request.Change = 500;
    return request;
  }
  // Each ticket uses the fixed reply; only the request and the copy flag vary.
  Json ticket(const CheckOperationRequest& request, bool copy = false) {
    return PrintMapData::instance().getWebKassaReceiptMap(request, reply(), copy);
  }
};

TEST_F(FiscalMapsTest, TicketKeysFromTheCheckAndTheReply) {
  Json map = ticket(check());
  ASSERT_EQ(map["ITEM_LIST"].size(), 1u);
  const Json& row = map["ITEM_LIST"][0];
  // A count of 2 comes out in its real-number form "2.0", as MapUtils::getString renders reals.
  EXPECT_EQ(row["ITEM_QTY"], "2.0");
  EXPECT_EQ(row["ITEM_AMOUNT"], money(1000));
  // The discount is shown negative; a position without a markup has no ITEM_MARKUP key at all.
  EXPECT_EQ(row["ITEM_DISCOUNT"], money(-100));
  EXPECT_FALSE(row.contains("ITEM_MARKUP"));
  EXPECT_EQ(row["ITEM_TOTAL_AMOUNT"], money(900));
  EXPECT_EQ(map["PAYMENT_CASH_AMOUNT"], money(3000));
  EXPECT_EQ(map["CHANGED_AMOUNT"], money(500));
  EXPECT_EQ(map["TOTAL_AMOUNT"], money(2500));
  EXPECT_EQ(map["TOTAL_DISCOUNT"], money(100));
  EXPECT_EQ(map["TAX"], money(90));
  // Operation type 2 yields the term T9405, type 3 yields T9407, and type 7 yields no
  // TRANSACTION_TYPE key.
  EXPECT_EQ(map["TRANSACTION_TYPE"], "T9405");
  EXPECT_EQ(map["SHIFT_NO"], "3");
  EXPECT_EQ(map["OFFLINE_MODE"], "true");
  EXPECT_EQ(map["CASHBOX_ADDRESS"], "Almaty, Abai 1");
  // OFD_CODE stays an integer, whereas SHIFT_NO and OFFLINE_MODE become texts.
  EXPECT_EQ(map["OFD_CODE"], 3);
  EXPECT_EQ(map["IS_COPY"], "false");
  EXPECT_EQ(map["START"], "Receipt");

  // Modifiers move the tax; operation types outside the four leave the type unset.
  CheckOperationRequest modified = check(3);
  TicketModifiersType discount;
  discount.Type = 1;
  discount.Text = "Happy hour";
  discount.Sum = 200;
  discount.Tax = 20;
  TicketModifiersType markup;
  markup.Type = 2;
  markup.Text = "Service";
  markup.Sum = 50;
  markup.Tax = 5;
  // A type-1 modifier acts as an order discount and a type-2 modifier as an order markup.
  modified.TicketModifiers = {discount, markup};
  map = ticket(modified);
  EXPECT_EQ(map["TRANSACTION_TYPE"], "T9407");
  EXPECT_EQ(map["ORDER_DISCOUNT"], money(-200));
  EXPECT_EQ(map["ORDER_MARKUP_SUBJECT"], "Service");
  // 75 = the line tax 90, less the discount's tax 20, plus the markup's tax 5.
  EXPECT_EQ(map["TAX"], money(75));
  // 300 = the line discount 100 plus the order discount 200.
  EXPECT_EQ(map["TOTAL_DISCOUNT"], money(300));
  EXPECT_EQ(map["TOTAL_MARKUP"], money(50));
  EXPECT_FALSE(ticket(check(7)).contains("TRANSACTION_TYPE"));

  CheckOperationResponse noAddress = reply();
  // An empty cash-box address makes CASHBOX_ADDRESS fall back to the map's ADDRESS entry.
  noAddress.Data->Cashbox->Address = "";
  map = PrintMapData::instance().getWebKassaReceiptMap(check(), noAddress, false);
  EXPECT_EQ(map["CASHBOX_ADDRESS"], map["ADDRESS"]) << "an empty cash-box address";

  // A reply without its cash box or operator is refused.
  CheckOperationResponse noOfd = reply();
  noOfd.Data->Cashbox->Ofd.reset();
  EXPECT_THROW(PrintMapData::instance().getWebKassaReceiptMap(check(), noOfd, false),
               std::runtime_error);
}

TEST_F(FiscalMapsTest, TicketTextsAreIndependentAndFollowTheirMaps) {
  // A copy's text opens with the T9703 line above the store name.
  const std::string copy = CrmPrintMap::parseTicketMap(ticket(check(), true));
  EXPECT_EQ(copy.rfind("T9703\nKiosk Cafe\n", 0), 0u) << copy;
  const std::string original = CrmPrintMap::parseTicketMap(ticket(check(), false));
  // The original opens directly with the store name, followed by the registration-number line.
  EXPECT_EQ(original.rfind("Kiosk Cafe\nT9588 : BRN-7\n", 0), 0u) << original;
  // Rendering the copy first leaves no trace in the next rendering, because each call starts from
  // an empty text.
  EXPECT_EQ(original.find("T9703"), std::string::npos) << "the second text holds nothing of the first";
  // The cash line is immediately followed by the change line.
  const std::string cashThenChange =
      "T1584 : " + money(3000) + "\nT5272 : " + money(500) + "\n";
  EXPECT_NE(original.find(cashThenChange), std::string::npos) << original;
  // Item row: the count, "x", the unit price and the line amount, separated by fixed runs of
  // spaces.
  EXPECT_NE(original.find("   2.0  x  " + money(500) + "     " + money(1000) + "\n"),
            std::string::npos);
  EXPECT_NE(original.find("T9881\n"), std::string::npos) << "offline note";
  // A missing map renders as an empty text rather than throwing.
  EXPECT_EQ(CrmPrintMap::parseTicketMap(std::nullopt), "");

  Json taxFree = ticket(check());
  taxFree["IS_TAXFREE_STORE"] = "true";
  // A tax-free store prints no tax line.
  EXPECT_EQ(CrmPrintMap::parseTicketMap(taxFree).find("T9873"), std::string::npos);
  taxFree["IS_TAXFREE_STORE"] = "false";
  taxFree["TAX_PERCENT"] = "12.0";
  // Otherwise the tax line carries the TAX_PERCENT text as it is, followed by "%" and the tax
  // amount.
  EXPECT_NE(CrmPrintMap::parseTicketMap(taxFree).find("T9873 12.0% : " + money(90) + "\n"),
            std::string::npos);

  // An empty reply still yields a map, but that map lacks entries the ticket text requires, so
  // rendering throws.
  Json noReply = PrintMapData::instance().getWebKassaReceiptMap(check(), {}, false);
  EXPECT_THROW(CrmPrintMap::parseTicketMap(noReply), std::runtime_error);
}

TEST_F(FiscalMapsTest, ReportMapAndText) {
  ZXReportResponse response;
  // A reply without Data produces a map with no START key.
  EXPECT_FALSE(PrintMapData::instance().getXZReportMap(response).contains("START"));
  ZXReportResponseData d;
  d.ReportNumber = 12;
  d.TaxPayerName = "TOO Kiosk";
  d.CashboxSN = "SN-1";
  d.CashboxIN = 44;
  d.CashboxRN = "RN-600";
  d.StartOn = "14.12.2026 08:00";
  d.CloseOn = "14.12.2026 20:00";
  d.CashierCode = 5;
  d.ShiftNumber = 3;
  d.DocumentCount = 17;
  d.ControlSum = 991;
  d.PutMoneySum = 100;
  d.TakeMoneySum = 0;
  d.SumInCashbox = 3100;
  OperationTypeSummaryApiModel sell;
  sell.Count = 2;
  sell.Taken = 5000;
  sell.Change = 2000;
  // A tare payment of type 3 is listed second and is checked as the row that ends its line.
  PaymentsByTypesApiModel cash, tare;
  cash.Type = 0;
  cash.Sum = 3000;
  tare.Type = 3;
  tare.Sum = 100;
  sell.PaymentsByTypes = {cash, tare};
  d.Sell = sell;
  NonNullableType totals;
  totals.Sell = 10;
  totals.Buy = 0;
  totals.ReturnSell = 0;
  totals.ReturnBuy = 0;
  d.StartNonNullable = totals;
  d.EndNonNullable = totals;
  OfdInformation ofd;
  ofd.Name = "OFD";
  d.Ofd = ofd;
  response.Data = d;
  Json map = PrintMapData::instance().getXZReportMap(response);
  EXPECT_EQ(map["REPORT_NUMBER"], "12");
  EXPECT_EQ(map["CASHBOX_IN"], 44);
  EXPECT_EQ(map["SUM_IN_CASHBOX"], money(3100));
  // The payment list keeps the reply's order, and the type becomes the text "3".
  EXPECT_EQ(map["OPERATION_TYPE_SELL"]["PAYMENT_LIST"][1]["PAYMENT_TYPE"], "3");
  // A missing Buy summary is stored as null, and the text prints it as count 0 and sum 0.
  EXPECT_TRUE(map["OPERATION_TYPE_BUY"].is_null());
  EXPECT_EQ(map["START"], "Receipt");

  const std::string text = CrmPrintMap::parseReportMap(map);
  EXPECT_EQ(text.rfind("TOO Kiosk\nT9588 : BRN-7\n", 0), 0u) << text;
  // Sell row: the term, the count 2 and the taken sum 5000.
  EXPECT_NE(text.find("T9405        2        " + money(5000) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("   T9420 : " + money(100) + "\n"), std::string::npos) << "a tare row ends its line";
  EXPECT_NE(text.find("T9404        0        0\n"), std::string::npos) << "no Buy summary";
  EXPECT_NE(text.find("Количество документов сформированных за смену : 17\n"), std::string::npos);
  // Non-nullable totals are printed in real form, so 10 appears as "10.0".
  EXPECT_NE(text.find("   T9405 : 10.0\n"), std::string::npos);

  map["OPERATION_TYPE_SELL"]["PAYMENT_LIST"][0]["PAYMENT_TYPE"] = "cash";
  // A PAYMENT_TYPE that is not a number makes the report text throw.
  EXPECT_THROW(CrmPrintMap::parseReportMap(map), std::runtime_error);
  // A report map built from an empty reply lacks required entries and throws.
  EXPECT_THROW(CrmPrintMap::parseReportMap(PrintMapData::instance().getXZReportMap({})),
               std::runtime_error);
}

TEST(MapUtilsTest, FlagsAndTexts) {
  struct Case {
    Json value;
    std::optional<bool> flag;
  };
  // 0.7 has whole part 0 and reads as false, while 2 reads as true; "yes" is a text other than "1"
  // or "true" and reads as false; an array is of another kind and gives none.
  const std::vector<Case> cases = {{true, true},   {0.7, false}, {2, true},     {"1", true},
                                   {"true", true}, {"yes", false}, {Json::array(), std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(MapUtils::getbool(Json{{"IS_COPY", c.value}}), c.flag) << c.value.dump();
  EXPECT_EQ(MapUtils::getbool(Json::object()), std::nullopt);
  // The reader keeps the real/integer distinction: 2.0 gives "2.0", 2 gives "2", and null gives
  // none.
  EXPECT_EQ(MapUtils::getString(Json{{"A", 2.0}}, "A"), "2.0");
  EXPECT_EQ(MapUtils::getString(Json{{"A", 2}}, "A"), "2");
  EXPECT_EQ(MapUtils::getString(Json{{"A", nullptr}}, "A"), std::nullopt);
}

}  // namespace
}  // namespace pelmo::serviceprint
