// The sales business logic: payment lines and their receipt numbers, sale headers and lines
// with their queries, voids and refunds (which only ever add rows), and the hooks through
// which the sales upload and download read and mark the six sales tables.
//
// Contract:
// - Every new row is a plain insert: no write replaces a stored row. Where a numbering rule
//   gives a number its key already holds, the row takes the next number above the key's
//   highest (and the links that name it follow).
// - Every public writer runs in one transaction (a savepoint inside a caller's): a failure
//   leaves none of its rows. Nothing here talks to a server.
// - Receipt numbers never repeat on a business day.
// - Without an open POS database every operation throws DatabaseNotOpen.
// Engine thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/us/ResVan.h"
#include "Database/Entity/SalesAccountHistory.h"
#include "Database/Entity/SalesAccountHistoryDetails.h"
#include "Database/Entity/SalesAccountHistoryTip.h"
#include "Database/Entity/SalesHistory.h"
#include "Database/Entity/SalesHistoryDate.h"
#include "Database/Entity/SalesHistoryDiscount.h"
#include "Database/Entity/SalesHistoryItem.h"
#include "Database/Model/OrderCheck.h"
#include "Util/Clock.h"
#include "pelmo/Json.h"

namespace pelmo {

class SaleBL : public BaseBL {
 public:
  using Payment = entity::SalesAccountHistory;
  using PaymentDetail = entity::SalesAccountHistoryDetails;
  using Sale = entity::SalesHistory;
  using SaleLine = entity::SalesHistoryItem;
  using SaleDiscount = entity::SalesHistoryDiscount;
  using Amounts = std::map<std::string, double>;

  static SaleBL& instance();

  // ---- payment lines and receipt numbers
  // A new payment row of the key (not stored); none without a business day or for number 0.
  std::optional<Payment> getNewSaleAC(const std::optional<std::string>& commonDate,
                                      std::int64_t saleSerialNumber);
  PaymentDetail getNewSaleACDetail(const std::string& commonDate, std::int64_t saleSerialNumber,
                                   std::int64_t salesAccountSerialNumber);
  // A card-type payment of the check's order; none (nothing written) when the order has no
  // key. The result record is left as it is.
  std::optional<Payment> insertNewSaleACAll(const ResVan& van, OrderCheck& check);
  // A cash, QR or cash-receipt payment; none (nothing written) without a key or a stored
  // order. Resets the result record.
  std::optional<Payment> insertNewSaleAC(ResVan& van, OrderCheck& check, double amount,
                                         double taxFree, bool cashReceipt,
                                         const std::string& issueType,
                                         const std::string& paymentSectionCode);
  void _insertSaleAC(Payment& payment);
  void _insertSaleACDetail(PaymentDetail& detail);
  void _insertSaleACWithOrderDetail(Payment& payment, PaymentDetail& detail);
  // Stamp, mark not uploaded, update by id; the sale header of its key is marked too.
  void updateSaleAC(Payment& payment);
  void updateSaleACDetail(PaymentDetail& detail);
  static bool isFinalizeSalesAccount(const Payment& payment);
  std::string createReceiptNo(const OrderCheck& check);
  std::string createReceiptNo2(const Payment& payment);
  std::string createReceiptNo3(const std::string& commonDate, std::int64_t number);
  std::string _createReceiptNo(const std::string& commonDate, std::int64_t number);
  Amounts calcAmtTaxTipToPay(double taxIncluded, double taxFree);
  double _getTax(double amount);
  std::optional<std::string> _getPaymentMethodCode(const std::string& paymentSectionCode);
  // The JSON text {"mark": m}: a missing mark (null) or the text "null" gives the empty
  // text; any other value is kept as it is.
  std::string toJsonTrackingInfoMark(const Json& mark) const;
  // The tracking info with "refund" raised by `quantity` (none counts 0), other keys kept.
  // std::invalid_argument when the info is not a JSON object or its "refund" is no number.
  std::string toJsonTrackingInfoRefund(std::optional<double> quantity,
                                       const std::optional<std::string>& trackingInfo) const;
  // An amount as the detail rows write it: shortest round-trip decimal, ".0" when whole.
  static std::string amountText(double value);

  // ---- sales history
  Sale getNewSaleH();
  void _insertSaleH(Sale& sale);
  void updateSaleH(Sale& sale);
  std::optional<Sale> getSaleH(const std::optional<std::string>& commonDate,
                               std::optional<std::int64_t> saleSerialNumber);
  std::optional<Sale> getSaleHById(const std::string& id);
  std::vector<entity::SalesHistoryDate> getSaleHAllDate();
  void insertSaleItem(SaleLine& line);
  void updateSaleItem(SaleLine& line);
  std::optional<SaleLine> getSaleItem(const std::optional<std::string>& commonDate,
                                      std::optional<std::int64_t> saleSerialNumber,
                                      std::optional<std::int64_t> itemSerialNumber);
  std::optional<std::vector<SaleLine>> _getSaleItemList(const std::optional<std::string>& day,
                                                        std::int64_t saleSerialNumber);
  Sale calcSaleHistory(Sale sale);
  Amounts todaySalesSum(const std::vector<std::string>& paymentSectionCodes);

  std::optional<std::vector<Payment>> getSaleACList(const std::optional<std::string>& day,
                                                    std::int64_t number);
  std::vector<Payment> getSaleAccountHistoryList(const std::optional<std::string>& day,
                                                 std::optional<std::int64_t> number);
  std::vector<Payment> getOrderSalesAccountHistoryList(const std::optional<std::string>& day,
                                                       std::optional<std::int64_t> number);
  std::vector<Payment> getSaleACListWithoutCanceled(const std::optional<std::string>& day,
                                                    std::optional<std::int64_t> number);
  // What the sales made from the order `orderId` still keep (a sale's check link is the
  // order id without "_"; its refund sales share the link): what their payments received
  // less what voids and refunds gave back, the order's own sale or rows (`day`, `number`)
  // left out: a finalised kiosk order keeps its rows while its payments move to the sale.
  // Above 0 while any sale of the order keeps money; given-up lines count nothing.
  double keptBySalesOf(const std::string& orderId, const std::string& day, std::int64_t number);
  std::vector<Payment> getOrderSalesAccountHistoryListIncludeCancel(const std::string& day,
                                                                    std::int64_t number);
  std::optional<Payment> getSalesAccountHistoryById(const std::string& id);
  std::vector<Payment> getSaleAccountHistoryWithReceiptNo(const std::string& text);
  std::vector<Payment> getSaleACListBetweenDate(LocalDateTime from, LocalDateTime to);
  std::vector<Payment> getSaleACListBetweenDate2(LocalDateTime from, LocalDateTime to);
  std::vector<Sale> getSaleHListBetweenDate(LocalDateTime from, LocalDateTime to);
  std::vector<Sale> getSaleHListBetweenDateNotCancel(LocalDateTime from, LocalDateTime to);

  // ---- voids
  std::optional<Payment> insertNewSaleAcForVoid(ResVan& van, Payment& voided,
                                                const std::string& approvalType,
                                                const std::optional<std::string>& cashReceiptType,
                                                const std::string& receiptNo);
  static void copySaleACEntityForVoid(const Payment& source, Payment& target);
  static void _copySaleItemEntityForVoid(const SaleLine& source, SaleLine& target);
  std::vector<SaleLine> insertNewSaleItemForVoid(const Sale& voided, const Sale& target,
                                                 const std::optional<std::string>& employeeId);
  std::vector<SaleLine> insertNewSaleItemForVoid2(const Payment& voided, const Payment& cancel,
                                                  const std::optional<std::string>& employeeId);
  std::vector<SaleLine> _insertNewSaleItemForVoid3(const Payment& refund,
                                                   const std::vector<SaleLine>& lines,
                                                   const std::optional<std::string>& employeeId);
  void insertNewSaleDiscountForVoid(const Sale& sale, const std::optional<std::string>& employeeId);
  void updateSalesHistoryDiscount(SaleDiscount& discount);
  static std::string getGenCancelSerialNumber(const Payment& payment);
  bool _checkFullVoid(const Sale& sale);

  // ---- refunds
  Sale refundPreparation(Sale& refunded, const std::vector<SaleLine>& lines);
  std::optional<Payment> insertNewSaleAcForRefund(ResVan& van, const Payment& refunded,
                                                  double taxIncluded, double taxFree,
                                                  const std::string& refundSaleId,
                                                  const std::string& receiptNo);
  std::optional<Payment> insertNewSaleACRefund(ResVan& van, const Payment& refunded,
                                               double taxIncluded, double taxFree,
                                               const std::string& refundSaleId,
                                               const std::string& receiptNo);
  Payment doRefund(Sale& refunded, const std::vector<SaleLine>& lines);
  std::vector<SaleLine> _insertNewSaleItemForRefundSalesHistory(
      const Sale& refundSale, const std::vector<SaleLine>& lines,
      const std::optional<std::string>& employeeId);
  bool _checkFullRefund(const Sale& sale);
  std::vector<Sale> findRefundSubSalesHistory(const Sale& sale);
  void deleteSaleData(const std::string& commonDate, std::int64_t saleSerialNumber);

  // ---- upload and download hooks
  std::vector<Sale> getSaleHnotUploadList();
  std::vector<SaleLine> getSaleHistoryItemNotUploadList();
  std::vector<SaleDiscount> getSaleHistoryDiscountNotUploadList();
  std::vector<Payment> getSaleAccountHistoryNotUploadList();
  std::vector<PaymentDetail> getSaleAccountHistoryDetailsNotUploadList();
  std::vector<entity::SalesAccountHistoryTip> getSaleAccountHistoryTipNotUploadList();
  // Each marks the row uploaded only while its revision time is still the uploaded one.
  void syncSalesHistory(const std::string& day, std::int64_t sale, const std::string& uploaded,
                        const std::string& server);
  void syncSalesHistoryItem(const std::string& day, std::int64_t sale, std::int64_t line,
                            const std::string& uploaded, const std::string& server);
  void syncSalesHistoryDiscount(const std::string& day, std::int64_t sale, std::int64_t discount,
                                const std::string& uploaded, const std::string& server);
  void syncSalesAccountHistory(const std::string& day, std::int64_t sale, std::int64_t payment,
                               const std::string& uploaded, const std::string& server);
  void syncSalesAccountHistoryDetail(const std::string& day, std::int64_t sale,
                                     std::int64_t payment, const std::string& uploaded,
                                     const std::string& server);
  void syncSalesAccountHistoryTip(const std::string& day, std::int64_t sale, std::int64_t payment,
                                  const std::string& uploaded, const std::string& server);
  // Replaces the uploaded rows of the six tables by the server's, all or nothing. A row
  // with a local change not uploaded yet stays, even when the server sends its id.
  void addAll(const std::vector<Sale>& sales, const std::vector<SaleLine>& lines,
              const std::vector<SaleDiscount>& discounts, const std::vector<Payment>& payments,
              const std::vector<PaymentDetail>& details,
              const std::vector<entity::SalesAccountHistoryTip>& tips);

 private:
  SaleBL() = default;
  // A new refund sale of `refunded` (not stored). Throws without a check link.
  Sale newRefundSale(const Sale& refunded);
  // The negated copy of `source` under (day, sale) numbered `wanted`, or above the key's
  // highest when `wanted` is taken; `taken` holds the key's numbers and gains the new one.
  SaleLine negatedLine(const SaleLine& source, const std::string& day, std::int64_t sale,
                       std::int64_t wanted, std::vector<std::int64_t>& taken);
  std::vector<std::int64_t> lineNumbers(const std::string& day, std::int64_t sale);
  static void lower(Sale& refundSale, const std::vector<SaleLine>& lines);
};

}  // namespace pelmo
