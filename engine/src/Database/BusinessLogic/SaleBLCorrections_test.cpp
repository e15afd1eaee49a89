// Voids and refunds: rows are only ever added beside the ones they correct.
#include <gtest/gtest.h>

#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/BusinessLogic/testing/SalesWorld.h"

namespace pelmo {
namespace {

class SaleVoidTest : public testing::SalesWorld {
 protected:
  entity::SalesHistoryDiscount discount(const Sale& owner, std::int64_t serial, double amount) {
    entity::SalesHistoryDiscount row;
    row.commonDate = owner.commonDate;
    row.saleSerialNumber = owner.saleSerialNumber;
    row.discountSerialNumber = serial;
    row.createId();
    row.discountAmount = amount;
    row.discountRate = 10;
    row.discountName = "ten";
    db_->salesHistoryDiscountDao().insertOne(row);
    return row;
  }
};

// Voids one payment per case and checks both rows: the cancel row takes the next payment number (2
// after 1), negated amounts, the given approval type and receipt number. The voided row keeps its
// amounts but gains a link to the cancel row's key.
TEST_F(SaleVoidTest, CancelRowLinksTheVoidedPaymentAndNegatesItsDetail) {
  struct Case {
    const char* name;
    std::string section;
    std::optional<std::string> data3;
    std::optional<std::string> data4;
    std::string expected3;
    std::string expected4;
  };
  // Amounts are compared as text in the detail style with a trailing ".0". The cash case has no
  // data4 and expects "0.0". The card case expects data4 negated to "-909.0".
  const std::vector<Case> cases = {
      {"cash detail negated", "001", "9091.0", std::nullopt, "-9091.0", "0.0"},
      {"card detail from the result", "002", "9091.0", "909.0", "-9091.0", "-909.0"},
  };
  // Each case raises the sale number, so its header, payments and detail sit under a key of their
  // own.
  std::int64_t number = 140509104;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sale header = sale(number, 10000);
    Payment voided = salePayment(header, 1, 10000, 909, c.section);
    Detail original = sales.getNewSaleACDetail(kDay, number, 1);
    original.data3 = c.data3;
    original.data4 = c.data4;
    original.data10 = "000";
    original.data18 = "0007";
    db_->salesAccountHistoryDetailsDao().insertOne(original);

    ResVan van = card(9091, 909);
    // The arguments are approval type "2", cash receipt type "1" and receipt number "R-1".
    auto cancel = sales.insertNewSaleAcForVoid(van, voided, "2", "1", "R-1");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->salesAccountSerialNumber, 2);
    EXPECT_EQ(cancel->totalAmount, -10000);
    EXPECT_EQ(cancel->taxAmount, -909);
    EXPECT_EQ(cancel->approvalTypeCode, "2");
    EXPECT_EQ(cancel->cancelSerialNumber, "");
    EXPECT_EQ(cancel->cancelEmployeeId, "EMP1");
    EXPECT_EQ(cancel->receiptNumber, "R-1");
    EXPECT_EQ(van.appNo, "") << "the result record is reset";
    auto stored = db_->salesAccountHistoryDao().findById(*voided.id);
    // The link is day, sale number and the cancel row's payment number 2, joined by "_". For the
    // first case that is kDay + "_140509104_2".
    EXPECT_EQ(stored->cancelSerialNumber, std::string(kDay) + "_" + std::to_string(number) + "_2");
    EXPECT_EQ(stored->totalAmount, 10000) << "the voided row keeps its amounts";
    auto detail = detailOf(*cancel->id);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->data3, c.expected3);
    EXPECT_EQ(detail->data4, c.expected4);
    // Fields other than the amounts, such as data18, are copied from the original detail
    // unchanged.
    EXPECT_EQ(detail->data18, "0007");
    ++number;
  }
}

TEST_F(SaleVoidTest, NegatedLinesTakeFreeNumbersAndLinkTheirOriginals) {
  // Lines 1..5, line 2 cancelled earlier by copy 8: candidates 1, 3, 4, 5 with offset 6.
  Sale header = sale(140509104, 10000);
  for (std::int64_t n : {1, 3, 4, 5}) saleLine(header, n, 1000);
  saleLine(header, 2, 1000, 8);
  saleLine(header, 8, -1000);
  // The same header is passed as the voided sale and the target, so the negated copies go under
  // the sale they correct.
  auto copies = sales.insertNewSaleItemForVoid(header, header, "EMP2");
  std::vector<std::int64_t> numbers;
  for (const auto& copy : copies) numbers.push_back(*copy.itemSerialNumber);
  // With the offset of 6, the candidates 1, 3, 4, 5 give 7, 9, 10 and 11. None of these is stored,
  // so each keeps its number; only 8 was taken.
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{7, 9, 10, 11}));
  auto first = *db_->salesHistoryItemDao().findByKey(kDay, 140509104, 1);
  EXPECT_EQ(first.cancelSerialNumber, 7);
  EXPECT_EQ(first.cancelEmployeeId, "EMP2");
  auto copy7 = *db_->salesHistoryItemDao().findByKey(kDay, 140509104, 7);
  EXPECT_EQ(copy7.quantity, -1);
  EXPECT_EQ(copy7.supplyAmount, -1000);

  // The highest lines already cancelled: the rule would give a taken number; the copies go
  // above the key's highest and nothing stored is replaced.
  Sale other = sale(140509105, 3000);
  saleLine(other, 1, 1000);
  saleLine(other, 2, 1000);
  saleLine(other, 3, 1000, 4);
  saleLine(other, 4, -1000);
  // Both wanted numbers are taken here, so the next number above the key's highest is used. The
  // highest is 4, which gives 5; 5 then joins the taken numbers, so the second copy gets 6.
  copies = sales.insertNewSaleItemForVoid(other, other, "EMP2");
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].itemSerialNumber, 5);
  EXPECT_EQ(copies[1].itemSerialNumber, 6);
  // The stored copy 4 still holds -1000, which shows no row was overwritten.
  EXPECT_EQ(db_->salesHistoryItemDao().findByKey(kDay, 140509105, 4)->supplyAmount, -1000);
  EXPECT_EQ(db_->salesHistoryItemDao().findByKey(kDay, 140509105, 1)->cancelSerialNumber, 5);

  // After the first void every line is cancelled or is itself a copy, so a second void finds
  // nothing to negate and returns no lines.
  EXPECT_TRUE(sales.insertNewSaleItemForVoid(header, header, std::nullopt).empty());
}

TEST_F(SaleVoidTest, LinesOfOnePaymentAndTheDiscountsAreNegated) {
  Sale header = sale(140509104, 5000);
  for (std::int64_t n = 1; n <= 5; ++n) saleLine(header, n, 1000, std::nullopt, n == 2 || n == 3);
  Payment voided = salePayment(header, 1, 2000, 0);
  Payment cancel = salePayment(header, 2, -2000, 0, "002", "2");
  auto copies = sales.insertNewSaleItemForVoid2(voided, cancel, "EMP2");
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].itemSerialNumber, 8);
  EXPECT_EQ(copies[1].itemSerialNumber, 9);
  EXPECT_EQ(copies[0].menuPaymentSerialNumber, 2);
  EXPECT_EQ(db_->salesHistoryItemDao().findByKey(kDay, 140509104, 3)->cancelSerialNumber, 9);

  discount(header, 0, 500);
  discount(header, 1, 300);
  // Discounts 0 and 1 get negated copies 2 and 3, with the amount and the rate both negated. Each
  // copy's cancel serial is the sale's own number, and each original is stamped with the
  // cancelling employee.
  sales.insertNewSaleDiscountForVoid(header, "EMP2");
  auto discounts = db_->salesHistoryDiscountDao().findAllBySale(kDay, 140509104);
  ASSERT_EQ(discounts.size(), 4u);
  auto two = *db_->salesHistoryDiscountDao().findByKey(kDay, 140509104, 2);
  EXPECT_EQ(two.discountAmount, -500);
  EXPECT_EQ(two.discountRate, -10);
  EXPECT_EQ(two.cancelSerialNumber, 140509104);
  EXPECT_EQ(db_->salesHistoryDiscountDao().findByKey(kDay, 140509104, 3)->discountAmount, -300);
  EXPECT_EQ(db_->salesHistoryDiscountDao().findByKey(kDay, 140509104, 0)->cancelEmployeeId,
            "EMP2");
}

// A full void needs the linked sale to exist with the same total: 10000 against 10000 passes. A
// total of 9000, no link, or a link to an id with no stored sale all fail.
TEST_F(SaleVoidTest, FullVoidComparesWithTheLinkedSale) {
  Sale refunded = sale(1001, 10000);
  Sale refund = sale(1002, 10000);
  refund.cancelLink = refunded.id;
  EXPECT_TRUE(sales._checkFullVoid(refund));
  refund.totalAmount = 9000;
  EXPECT_FALSE(sales._checkFullVoid(refund));
  refund.cancelLink.reset();
  EXPECT_FALSE(sales._checkFullVoid(refund));
  refund.cancelLink = "no such sale";
  EXPECT_FALSE(sales._checkFullVoid(refund));
}

// Refund fixture: paidSale builds a fully paid sale, and stored rereads a line from the database.
class SaleRefundTest : public SaleVoidTest {
 protected:
  // A sale of 10000 with lines 3000 and 7000 and one card payment.
  Sale paidSale(std::int64_t number = 140509104) {
    Sale header = sale(number, 10000);
    saleLine(header, 1, 3000);
    saleLine(header, 2, 7000);
    salePayment(header, 1, 10000, 909);
    return header;
  }
  // Rereads the line each time, so a test passes the stored cancel link rather than the value
  // built before an earlier refund.
  SaleLine stored(const Sale& owner, std::int64_t serial) {
    return *db_->salesHistoryItemDao().findByKey(*owner.commonDate, *owner.saleSerialNumber,
                                                 serial);
  }
};

// The first preparation makes an unpaid refund sale, "U", linked both ways with the refunded sale,
// which becomes "R". The line's copy is numbered 1 under the refund sale, and the original line is
// linked to it.
TEST_F(SaleRefundTest, PreparationCreatesThenReusesTheUnpaidRefundSale) {
  Sale refunded = paidSale();
  Sale refund = sales.refundPreparation(refunded, {stored(refunded, 1)});
  EXPECT_EQ(refund.cancelTypeCode, "U");
  EXPECT_EQ(refund.cancelLink, refunded.id);
  EXPECT_EQ(refund.totalAmount, -3000);
  EXPECT_EQ(refund.checkLink, refunded.checkLink);
  auto storedRefunded = *db_->salesHistoryDao().findById(*refunded.id);
  EXPECT_EQ(storedRefunded.cancelTypeCode, "R");
  EXPECT_EQ(storedRefunded.cancelLink, refund.id);
  EXPECT_EQ(numbersOf(*refund.commonDate, *refund.saleSerialNumber),
            (std::vector<std::int64_t>{1}));
  EXPECT_EQ(stored(refunded, 1).cancelSerialNumber, 1);

  // Again before any payment: the same refund sale, now "R", lowered again. The line
  // refunded a second time takes a free number under it.
  Sale again = sales.refundPreparation(refunded, {stored(refunded, 1)});
  EXPECT_EQ(again.id, refund.id);
  EXPECT_EQ(again.cancelTypeCode, "R");
  // The total falls by another 3000, from -3000 to -6000. The second copy is numbered 2 because 1
  // is taken under the refund sale.
  EXPECT_EQ(again.totalAmount, -6000);
  EXPECT_EQ(numbersOf(*refund.commonDate, *refund.saleSerialNumber),
            (std::vector<std::int64_t>{1, 2}));

  // Given up: deleted with everything under it, and never reused.
  sales.deleteSaleData(*refund.commonDate, *refund.saleSerialNumber);
  EXPECT_EQ(db_->salesHistoryDao().findById(*refund.id)->stateCode, "99");
  for (const auto& line : linesOf(*refund.commonDate, *refund.saleSerialNumber))
    EXPECT_EQ(line.stateCode, "99");
  clock_.advance(std::chrono::seconds(1));
  // The deleted refund sale is not reused: a new one is made and the refunded sale's link moves to
  // it. The lookup still finds both refund sales, the deleted one included.
  Sale fresh = sales.refundPreparation(refunded, {stored(refunded, 2)});
  EXPECT_NE(fresh.id, refund.id);
  EXPECT_EQ(fresh.totalAmount, -7000);
  EXPECT_EQ(db_->salesHistoryDao().findById(*refunded.id)->cancelLink, fresh.id);
  EXPECT_EQ(sales.findRefundSubSalesHistory(refunded).size(), 2u);
  // A sale with no fields set has no refund sales.
  EXPECT_TRUE(sales.findRefundSubSalesHistory(Sale{}).empty());
}

// Writes a refund payment for each section and checks the approval type: "2" for card, "5" for
// cash and cash receipt. It also checks the purchase name, and whether the detail row carries
// amounts, which only the cash receipt case lacks.
TEST_F(SaleRefundTest, RefundPaymentRowsBySection) {
  struct Case {
    const char* name;
    std::string section;
    std::string approvalType;
    std::optional<std::string> purchaseName;
    bool detailHasAmounts;
  };
  const std::vector<Case> cases = {
      {"card", "002", "2", "Acquirer", true},
      {"cash", "001", "5", "simple_receipt", true},
      {"cash receipt", "KRC101", "5", std::nullopt, false},
  };
  std::int64_t number = 140509104;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sale refunded = sale(number, 11000);
    saleLine(refunded, 1, 11000);
    Payment original = salePayment(refunded, 1, 11000, 1000, c.section);
    // The reset is made only on the local copy that is passed in, so the expected purchase name
    // cannot come from that field of the original.
    original.cardPurchaseCompanyName.reset();
    Sale refund = sales.refundPreparation(refunded, {stored(refunded, 1)});
    ResVan van = card(10000, 1000);
    auto payment =
        sales.insertNewSaleAcForRefund(van, original, 11000, 0, *refund.id, "RCPT-9");
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->commonDate, refund.commonDate);
    EXPECT_EQ(payment->saleSerialNumber, refund.saleSerialNumber);
    EXPECT_EQ(payment->approvalTypeCode, c.approvalType);
    EXPECT_EQ(payment->totalAmount, -11000);
    EXPECT_EQ(payment->taxAmount, -1000);
    EXPECT_EQ(payment->transactionTypeCode, "2");
    EXPECT_EQ(payment->receiptNumber, "RCPT-9");
    if (c.section == "KRC101")
      EXPECT_EQ(payment->cardPurchaseCompanyName.value_or(""), "");
    else
      EXPECT_EQ(payment->cardPurchaseCompanyName, c.purchaseName);
    if (c.section == "001") EXPECT_EQ(payment->takenAmount, -11000);
    auto detail = detailOf(*payment->id);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->data3.has_value(), c.detailHasAmounts);
    EXPECT_EQ(van.appNo, "");
    // Each case gets its own sale number, and the clock moves on before the next case.
    number += 1000;
    clock_.advance(std::chrono::seconds(1));
  }
  ResVan van;
  // No refund sale has the id "no such sale", so no payment row comes back.
  EXPECT_FALSE(sales.insertNewSaleAcForRefund(van, Payment{}, 1, 0, "no such sale", "R"));
}

// A cash write-off in one call: a refund sale, a negated line and a cash payment. The original
// payment is linked to the new payment's complex id.
TEST_F(SaleRefundTest, CashWriteOffInOneStep) {
  Sale refunded = paidSale();
  const std::string day = *refunded.commonDate;
  const auto before = salesCounts();
  Payment payment = sales.doRefund(refunded, {stored(refunded, 1)});
  EXPECT_EQ(payment.paymentSectionCode, "001");
  EXPECT_EQ(payment.approvalTypeCode, "5");
  EXPECT_EQ(payment.totalAmount, -3000);
  EXPECT_EQ(payment.paymentOption, "01");
  const std::int64_t refundNumber = *payment.saleSerialNumber;
  EXPECT_EQ(payment.receiptNumber,
            day + entity::RecordId::padded(refundNumber * 100 + 1, 11));
  EXPECT_EQ(paymentsOf(day, 140509104).front().cancelSerialNumber, payment.getComplexId());
  auto refundSale = *db_->salesHistoryDao().findByKey(day, refundNumber);
  EXPECT_EQ(refundSale.cancelTypeCode, "R");
  EXPECT_EQ(refundSale.totalAmount, -3000);
  // Unlike the preparation path, the written-off refund sale here has no cancel link.
  EXPECT_EQ(refundSale.cancelLink, std::nullopt);
  auto copies = linesOf(day, refundNumber);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].menuPaymentSerialNumber, 1);
  EXPECT_EQ(stored(refunded, 1).cancelSerialNumber, 1);
  EXPECT_EQ(stored(refunded, 1).supplyAmount, 3000);
  EXPECT_EQ(salesCounts()[0], before[0] + 1);

  // A partial line: the stored line keeps what it sold.
  SaleLine half = stored(refunded, 2);
  half.quantity = 0.5;
  half.supplyAmount = 3500;
  Payment second = sales.doRefund(refunded, {half});
  EXPECT_EQ(second.saleSerialNumber, refundNumber) << "the linked refund sale is reused";
  EXPECT_EQ(stored(refunded, 2).supplyAmount, 7000);
  EXPECT_EQ(db_->salesHistoryDao().findByKey(day, refundNumber)->totalAmount, -6500);
}

TEST_F(SaleRefundTest, ASalesDiscountsAreNegatedOnceAndByAFullWriteOff) {
  // The discount rows of a sale: how many, and their net amount.
  auto net = [this](const Sale& owner) {
    std::size_t rows = 0;
    double sum = 0;
    for (const auto& row : db_->salesHistoryDiscountDao().findAllBySale(*owner.commonDate,
                                                                        *owner.saleSerialNumber)) {
      ++rows;
      sum += row.discountAmount.value_or(0);
    }
    return std::make_pair(rows, sum);
  };
  // Preparations: the first negates the discounts, a later one adds no further copies.
  Sale prepared = paidSale();
  discount(prepared, 0, 500);
  discount(prepared, 1, 300);
  sales.refundPreparation(prepared, {stored(prepared, 1)});
  // Four rows net to zero: 500 + 300 − 500 − 300.
  EXPECT_EQ(net(prepared), std::make_pair(std::size_t{4}, 0.0));
  auto copy = *db_->salesHistoryDiscountDao().findByKey(kDay, 140509104, 2);
  EXPECT_EQ(copy.discountAmount, -500);
  EXPECT_EQ(copy.cancelSerialNumber, 140509104);
  sales.refundPreparation(prepared, {stored(prepared, 2)});
  EXPECT_EQ(net(prepared), std::make_pair(std::size_t{4}, 0.0));

  // Cash write-offs: a part leaves the discounts, the write-off of the rest negates them.
  clock_.advance(std::chrono::seconds(1));
  Sale written = paidSale(140519104);
  discount(written, 0, 500);
  sales.doRefund(written, {stored(written, 1)});
  EXPECT_EQ(net(written), std::make_pair(std::size_t{1}, 500.0));
  sales.doRefund(written, {stored(written, 2)});
  EXPECT_EQ(net(written), std::make_pair(std::size_t{2}, 0.0));
  EXPECT_EQ(db_->salesHistoryDiscountDao().findByKey(kDay, 140519104, 0)->cancelEmployeeId, "EMP1");
  EXPECT_EQ(db_->salesHistoryDiscountDao().findByKey(kDay, 140519104, 1)->discountAmount, -500);
}

// Deleting a refund sale also marks its payments and the cash drawer log linked to its payment
// with "99". A later refund then makes a new refund sale under another number.
TEST_F(SaleRefundTest, DeletedRefundSaleIsReplacedAndBadInputWritesNothing) {
  Sale refunded = paidSale();
  Payment first = sales.doRefund(refunded, {stored(refunded, 1)});
  CashierBL::instance().addCashDrawLog(first);
  sales.deleteSaleData(*first.commonDate, *first.saleSerialNumber);
  auto drawer = db_->cashdrawCashInOutHistoryDao().findOrderBySalesLink(first.getComplexId());
  ASSERT_TRUE(drawer);
  EXPECT_EQ(drawer->stateCode, "99");
  EXPECT_EQ(paymentsOf(*first.commonDate, *first.saleSerialNumber).front().stateCode, "99");

  clock_.advance(std::chrono::seconds(1));
  Payment second = sales.doRefund(refunded, {stored(refunded, 2)});
  EXPECT_NE(second.saleSerialNumber, first.saleSerialNumber);

  // No check link while a new refund sale is needed: an error, nothing written.
  Sale bare = sale(1, 1000);
  bare.checkLink.reset();
  db_->salesHistoryDao().updateOne(bare);
  saleLine(bare, 1, 1000);
  const auto before = salesCounts();
  // A sale with no check link needs a new refund sale, and making one throws. The counts and the
  // missing cancel link show that nothing from the failed calls was kept.
  EXPECT_THROW(sales.refundPreparation(bare, {stored(bare, 1)}), std::invalid_argument);
  EXPECT_THROW(sales.doRefund(bare, {stored(bare, 1)}), std::invalid_argument);
  EXPECT_EQ(salesCounts(), before);
  EXPECT_EQ(db_->salesHistoryDao().findById(*bare.id)->cancelLink, std::nullopt);
  // Deleting a key with no sale changes no row.
  sales.deleteSaleData(kDay, 999);  // no such sale: nothing happens
  EXPECT_EQ(salesCounts(), before);
}

}  // namespace
}  // namespace pelmo
