// The hooks of the sales upload and download.
#include <set>
#include <tuple>

#include "Database/BusinessLogic/SaleBL.h"
#include "Database/BusinessLogic/SaleBLCommon.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Dao/SalesAccountHistoryTipDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryDiscountDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"

namespace pelmo {

namespace {

// A missing flag counts as not uploaded.
bool pending(const std::optional<bool>& synchronizedYn) {
  return !synchronizedYn.value_or(false);
}

// Marks the row uploaded while its revision time is still the uploaded one; a row written
// again since then waits for the next upload.
template <class Dao, class Row>
void markUploaded(Dao& dao, std::optional<Row> row, const std::string& uploaded,
                  const std::string& server) {
  // Example: for an upload stamped T1, a row whose revision time is still T1 is marked uploaded. A
  // row revised since to T2 stays pending. A row that is not found is left alone.
  if (!row || row->lastRevisionDatetime.value_or("") != uploaded) return;
  row->synchronizedYn = true;
  // The revision time becomes the server's, so the next comparison starts from the server's stamp.
  row->lastRevisionDatetime = server;
  dao.updateOne(*row);
}

// The key columns that a table's unique index holds besides the id.
template <class Row>
auto keyOf(const Row& row) {
  // A header has no third key column, so an empty optional fills that slot and every table yields
  // a three-part tuple. Any other table falls to the last branch and must have a
  // salesAccountSerialNumber.
  if constexpr (Row::kTableName == "SL1_SLS_HIS")
    return std::tuple(row.commonDate, row.saleSerialNumber, std::optional<std::int64_t>());
  else if constexpr (Row::kTableName == "SL1_SLS_HIS_ITM")
    return std::tuple(row.commonDate, row.saleSerialNumber, row.itemSerialNumber);
  else if constexpr (Row::kTableName == "SL1_SLS_HIS_DC")
    return std::tuple(row.commonDate, row.saleSerialNumber, row.discountSerialNumber);
  else
    return std::tuple(row.commonDate, row.saleSerialNumber, row.salesAccountSerialNumber);
}

// Drops the uploaded rows and inserts the server's, except where a row not uploaded yet
// holds the id or the key: that local change would be lost.
template <class Dao, class Row>
void replaceUploaded(Dao& dao, const std::vector<Row>& incoming) {
  // Uploaded local rows are removed first, so only pending rows can block an incoming one.
  dao.deleteAll(dao.findAllSynced());
  std::set<std::string> localIds;
  std::set<decltype(keyOf(std::declval<const Row&>()))> localKeys;
  for (const Row& row : dao.findAllNotSynced()) {
    // The rows that the query returns are filtered again by the flag, so only pending rows protect
    // their id and key.
    if (!pending(row.synchronizedYn)) continue;
    // A missing id is stored as an empty string, so an incoming row without an id is refused
    // whenever a pending row also lacks one.
    localIds.insert(row.id.value_or(""));
    localKeys.insert(keyOf(row));
  }
  std::vector<Row> accepted;
  // Example: with a pending line keyed (day, 5, 2), an incoming line with key (day, 5, 2) and a
  // new id is dropped, while one keyed (day, 5, 3) is inserted.
  for (const Row& row : incoming)
    if (!localIds.contains(row.id.value_or("")) && !localKeys.contains(keyOf(row)))
      accepted.push_back(row);
  dao.insertAll(accepted);
}

}  // namespace

// Each upload list answers the rows of its table that findAllNotSynced returns. The update methods
// put rows back there by clearing synchronizedYn.
std::vector<SaleBL::Sale> SaleBL::getSaleHnotUploadList() {
  return saleHDao().findAllNotSynced();
}
std::vector<SaleBL::SaleLine> SaleBL::getSaleHistoryItemNotUploadList() {
  return saleItemDao().findAllNotSynced();
}
std::vector<SaleBL::SaleDiscount> SaleBL::getSaleHistoryDiscountNotUploadList() {
  return salesHistoryDiscountDao().findAllNotSynced();
}
std::vector<SaleBL::Payment> SaleBL::getSaleAccountHistoryNotUploadList() {
  return saleACDao().findAllNotSynced();
}
std::vector<SaleBL::PaymentDetail> SaleBL::getSaleAccountHistoryDetailsNotUploadList() {
  return saleACDetailDao().findAllNotSynced();
}
std::vector<entity::SalesAccountHistoryTip> SaleBL::getSaleAccountHistoryTipNotUploadList() {
  return saleTipDao().findAllNotSynced();
}

// Each hook finds the row by its key and hands it to markUploaded with the upload's and the
// server's revision times.
void SaleBL::syncSalesHistory(const std::string& day, std::int64_t sale,
                              const std::string& uploaded, const std::string& server) {
  markUploaded(saleHDao(), saleHDao().findByKey(day, sale), uploaded, server);
}
void SaleBL::syncSalesHistoryItem(const std::string& day, std::int64_t sale, std::int64_t line,
                                  const std::string& uploaded, const std::string& server) {
  markUploaded(saleItemDao(), saleItemDao().findByKey(day, sale, line), uploaded, server);
}
void SaleBL::syncSalesHistoryDiscount(const std::string& day, std::int64_t sale,
                                      std::int64_t discount, const std::string& uploaded,
                                      const std::string& server) {
  markUploaded(salesHistoryDiscountDao(), salesHistoryDiscountDao().findByKey(day, sale, discount),
               uploaded, server);
}
void SaleBL::syncSalesAccountHistory(const std::string& day, std::int64_t sale,
                                     std::int64_t payment, const std::string& uploaded,
                                     const std::string& server) {
  markUploaded(saleACDao(), saleACDao().findByKey(day, sale, payment), uploaded, server);
}
void SaleBL::syncSalesAccountHistoryDetail(const std::string& day, std::int64_t sale,
                                           std::int64_t payment, const std::string& uploaded,
                                           const std::string& server) {
  // The detail row is found through findBySale with the payment's key.
  markUploaded(saleACDetailDao(), saleACDetailDao().findBySale(day, sale, payment), uploaded,
               server);
}
void SaleBL::syncSalesAccountHistoryTip(const std::string& day, std::int64_t sale,
                                        std::int64_t payment, const std::string& uploaded,
                                        const std::string& server) {
  markUploaded(saleTipDao(), saleTipDao().findByKey(day, sale, payment), uploaded, server);
}

// Replaces the uploaded rows of all six tables with the server's in one transaction, keeping
// pending local rows. The tables are handled in this order: headers, lines, discounts, payments,
// details, tips.
void SaleBL::addAll(const std::vector<Sale>& sales, const std::vector<SaleLine>& lines,
                    const std::vector<SaleDiscount>& discounts,
                    const std::vector<Payment>& payments,
                    const std::vector<PaymentDetail>& details,
                    const std::vector<entity::SalesAccountHistoryTip>& tips) {
  sqlite::Transaction transaction(sale_detail::connection());
  replaceUploaded(saleHDao(), sales);
  replaceUploaded(saleItemDao(), lines);
  replaceUploaded(salesHistoryDiscountDao(), discounts);
  replaceUploaded(saleACDao(), payments);
  replaceUploaded(saleACDetailDao(), details);
  replaceUploaded(saleTipDao(), tips);
  transaction.commit();
}

}  // namespace pelmo
