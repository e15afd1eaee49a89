/*
 * Implements BaseBL's shared services: DAO accessors, the operation type constants, a per-terminal
 * serial number and the process-wide UI and receipt term maps. Every accessor resolves
 * posDatabaseSlot, or traceDatabaseSlot for the trace log, on each call, so callers reach whatever
 * database the slot holds at that moment. The term maps are static optionals shared by all
 * callers. lang and receiptLang throw until setLang or setReceiptLang has stored a map, and
 * clearTermMaps returns both to that unloaded state. The serial number combines a hash of the
 * terminal id with the minute and second of the current hour.
 */
#include "Database/BusinessLogic/BaseBL.h"

#include <chrono>
#include <stdexcept>

#include "Database/Dao/AccountSubjectDao.h"
#include "Database/Dao/AdminUserDao.h"
#include "Database/Dao/ApprovalMasterDao.h"
#include "Database/Dao/ApprovalSrLogDao.h"
#include "Database/Dao/BasicDataDao.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/CashdrawCashInOutHistoryDao.h"
#include "Database/Dao/CashierBankHistoryBillDao.h"
#include "Database/Dao/CashierBankHistoryDao.h"
#include "Database/Dao/CommonIdDao.h"
#include "Database/Dao/DailyReportHistoryDao.h"
#include "Database/Dao/DailyReportHistoryPaymentsDao.h"
#include "Database/Dao/EmployeeAuthorityDao.h"
#include "Database/Dao/EmployeeDao.h"
#include "Database/Dao/EmployeeGroupDao.h"
#include "Database/Dao/I18NTermDao.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "Database/Dao/ItemOptionDao.h"
#include "Database/Dao/KitchenMemoDao.h"
#include "Database/Dao/KitchenMemoGroupDao.h"
#include "Database/Dao/MenuGroupDao.h"
#include "Database/Dao/MenuGroupUseDao.h"
#include "Database/Dao/MenuItemDao.h"
#include "Database/Dao/MenuTemplateDao.h"
#include "Database/Dao/OptionEntityDao.h"
#include "Database/Dao/OptionGroupDao.h"
#include "Database/Dao/OrderHistoryCancelItemDao.h"
#include "Database/Dao/OrderHistoryDao.h"
#include "Database/Dao/OrderHistoryDeletionDao.h"
#include "Database/Dao/OrderHistoryDiscountDao.h"
#include "Database/Dao/OrderHistoryItemDao.h"
#include "Database/Dao/OrderHistoryKitchenMemoDao.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Dao/SalesAccountHistoryTipDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/Dao/SalesHistoryDiscountDao.h"
#include "Database/Dao/SalesHistoryItemDao.h"
#include "Database/Dao/SelfMenuGroupDao.h"
#include "Database/Dao/SelfMenuItemDao.h"
#include "Database/Dao/SetEntityDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/StorePlaceDao.h"
#include "Database/Dao/StoreTerminalBasicDataDao.h"
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/Dao/TableDao.h"
#include "Database/Dao/TableDetailDao.h"
#include "Database/Dao/TableGroupDao.h"
#include "Database/Dao/TableLinkDao.h"
#include "Database/Dao/TableProcessDao.h"
#include "Database/Dao/TemplateItemDao.h"
#include "Database/Dao/TraceLogDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/TraceDatabase.h"
#include "Util/ProcessValues.h"

namespace pelmo {

// Empty until setLang stores a map; lang() refuses to read it before then.
std::optional<BaseBL::TermMap> BaseBL::lang_;
std::optional<BaseBL::TermMap> BaseBL::receiptLang_;

// The two types are single static instances, so getType can hand out their addresses and callers
// can compare pointers.
const BaseBL_OPR_TP_CD BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL("0");
const BaseBL_OPR_TP_CD BaseBL_OPR_TP_CD::OPERATION_TYPE_BUY("1");

// "0" gives sell and "1" gives buy; any other code, including an empty one, gives nullptr.
const BaseBL_OPR_TP_CD* BaseBL_OPR_TP_CD::getType(std::string_view code) {
  if (code == "0") return &OPERATION_TYPE_SELL;
  if (code == "1") return &OPERATION_TYPE_BUY;
  return nullptr;
}

// Each accessor below looks up posDatabaseSlot on every call and keeps no reference of its own, so
// after the slot is switched the next call reaches the new database's DAO.
dao::AccountSubjectDao& BaseBL::accountSubjectDao() {
  return posDatabaseSlot.get().accountSubjectDao();
}

dao::AdminUserDao& BaseBL::adminUserDao() {
  return posDatabaseSlot.get().adminUserDao();
}

dao::ApprovalMasterDao& BaseBL::approvalMasterDao() {
  return posDatabaseSlot.get().approvalMasterDao();
}

dao::ApprovalSrLogDao& BaseBL::approvalSrLogDao() {
  return posDatabaseSlot.get().approvalSrLogDao();
}

dao::BasicDataDao& BaseBL::basicDataDao() {
  return posDatabaseSlot.get().basicDataDao();
}

dao::BasicDataItemDao& BaseBL::basicDataItemDao() {
  return posDatabaseSlot.get().basicDataItemDao();
}

dao::CashdrawCashInOutHistoryDao& BaseBL::cashdrawHistoryDao() {
  return posDatabaseSlot.get().cashdrawCashInOutHistoryDao();
}

dao::CashierBankHistoryBillDao& BaseBL::cashierBankHistoryBillDao() {
  return posDatabaseSlot.get().cashierBankHistoryBillDao();
}

dao::CashierBankHistoryDao& BaseBL::cashierBankHistoryDao() {
  return posDatabaseSlot.get().cashierBankHistoryDao();
}

dao::CommonIdDao& BaseBL::commonIdDao() {
  return posDatabaseSlot.get().commonIdDao();
}

dao::DailyReportHistoryDao& BaseBL::dailyReportHistoryDao() {
  return posDatabaseSlot.get().dailyReportHistoryDao();
}

dao::DailyReportHistoryPaymentsDao& BaseBL::dailyReportHistoryPaymentsDao() {
  return posDatabaseSlot.get().dailyReportHistoryPaymentsDao();
}

dao::EmployeeAuthorityDao& BaseBL::employeeAuthorityDao() {
  return posDatabaseSlot.get().employeeAuthorityDao();
}

dao::EmployeeDao& BaseBL::employeeDao() {
  return posDatabaseSlot.get().employeeDao();
}

dao::EmployeeGroupDao& BaseBL::employeeGroupDao() {
  return posDatabaseSlot.get().employeeGroupDao();
}

dao::I18NTermDao& BaseBL::i18NTermDao() {
  return posDatabaseSlot.get().i18NTermDao();
}

dao::ItemDao& BaseBL::itemDao() {
  return posDatabaseSlot.get().itemDao();
}

dao::ItemGroupDao& BaseBL::itemGroupDao() {
  return posDatabaseSlot.get().itemGroupDao();
}

dao::ItemOptionDao& BaseBL::itemOptionDao() {
  return posDatabaseSlot.get().itemOptionDao();
}

dao::KitchenMemoDao& BaseBL::kitchenMemoDao() {
  return posDatabaseSlot.get().kitchenMemoDao();
}

dao::KitchenMemoGroupDao& BaseBL::kitchenMemoGroupDao() {
  return posDatabaseSlot.get().kitchenMemoGroupDao();
}

dao::MenuGroupDao& BaseBL::menuGroupDao() {
  return posDatabaseSlot.get().menuGroupDao();
}

dao::MenuGroupUseDao& BaseBL::menuGroupUseDao() {
  return posDatabaseSlot.get().menuGroupUseDao();
}

dao::MenuItemDao& BaseBL::menuItemDao() {
  return posDatabaseSlot.get().menuItemDao();
}

dao::MenuTemplateDao& BaseBL::menuTemplateDao() {
  return posDatabaseSlot.get().menuTemplateDao();
}

dao::OptionEntityDao& BaseBL::optionEntityDao() {
  return posDatabaseSlot.get().optionEntityDao();
}

dao::OptionGroupDao& BaseBL::optionGroupDao() {
  return posDatabaseSlot.get().optionGroupDao();
}

dao::OrderHistoryCancelItemDao& BaseBL::orderHistoryCancelItemDao() {
  return posDatabaseSlot.get().orderHistoryCancelItemDao();
}

dao::OrderHistoryDao& BaseBL::orderHistoryDao() {
  return posDatabaseSlot.get().orderHistoryDao();
}

dao::OrderHistoryDeletionDao& BaseBL::orderHistoryDeletionDao() {
  return posDatabaseSlot.get().orderHistoryDeletionDao();
}

dao::OrderHistoryDiscountDao& BaseBL::orderHistoryDiscountDao() {
  return posDatabaseSlot.get().orderHistoryDiscountDao();
}

dao::OrderHistoryItemDao& BaseBL::orderHistoryItemDao() {
  return posDatabaseSlot.get().orderHistoryItemDao();
}

dao::OrderHistoryKitchenMemoDao& BaseBL::orderKitchenMemoDao() {
  return posDatabaseSlot.get().orderHistoryKitchenMemoDao();
}

dao::SalesAccountHistoryDao& BaseBL::saleACDao() {
  return posDatabaseSlot.get().salesAccountHistoryDao();
}

dao::SalesAccountHistoryDetailsDao& BaseBL::saleACDetailDao() {
  return posDatabaseSlot.get().salesAccountHistoryDetailsDao();
}

dao::SalesHistoryDao& BaseBL::saleHDao() {
  return posDatabaseSlot.get().salesHistoryDao();
}

dao::SalesHistoryItemDao& BaseBL::saleItemDao() {
  return posDatabaseSlot.get().salesHistoryItemDao();
}

dao::SalesAccountHistoryTipDao& BaseBL::saleTipDao() {
  return posDatabaseSlot.get().salesAccountHistoryTipDao();
}

dao::SalesHistoryDiscountDao& BaseBL::salesHistoryDiscountDao() {
  return posDatabaseSlot.get().salesHistoryDiscountDao();
}

dao::SelfMenuGroupDao& BaseBL::selfMenuGroupDao() {
  return posDatabaseSlot.get().selfMenuGroupDao();
}

dao::SelfMenuItemDao& BaseBL::selfMenuItemDao() {
  return posDatabaseSlot.get().selfMenuItemDao();
}

dao::SetEntityDao& BaseBL::setEntityDao() {
  return posDatabaseSlot.get().setEntityDao();
}

dao::StoreDao& BaseBL::storeDao() {
  return posDatabaseSlot.get().storeDao();
}

dao::StorePlaceDao& BaseBL::storePlaceDao() {
  return posDatabaseSlot.get().storePlaceDao();
}

dao::StoreTerminalBasicDataDao& BaseBL::storeTerminalBasicDataDao() {
  return posDatabaseSlot.get().storeTerminalBasicDataDao();
}

dao::StoreTerminalBasicDataItemDao& BaseBL::storeTerminalBasicDataItemDao() {
  return posDatabaseSlot.get().storeTerminalBasicDataItemDao();
}

dao::StoreTerminalDao& BaseBL::storeTerminalDao() {
  return posDatabaseSlot.get().storeTerminalDao();
}

dao::TableDao& BaseBL::tableDao() {
  return posDatabaseSlot.get().tableDao();
}

dao::TableDetailDao& BaseBL::tableDetailDao() {
  return posDatabaseSlot.get().tableDetailDao();
}

dao::TableGroupDao& BaseBL::tableGroupDao() {
  return posDatabaseSlot.get().tableGroupDao();
}

dao::TableLinkDao& BaseBL::tableLinkDao() {
  return posDatabaseSlot.get().tableLinkDao();
}

dao::TableProcessDao& BaseBL::tableProcessDao() {
  return posDatabaseSlot.get().tableProcessDao();
}

dao::TemplateItemDao& BaseBL::templateItemDao() {
  return posDatabaseSlot.get().templateItemDao();
}

// The trace log lives in its own database, reached through traceDatabaseSlot instead of
// posDatabaseSlot.
dao::TraceLogDao& BaseBL::traceLogDao() {
  return traceDatabaseSlot.get().traceLogDao();
}

// Lets callers check that posDatabaseSlot holds a database before using the accessors above.
bool BaseBL::hasPosDatabase() {
  return posDatabaseSlot.hasValue();
}

int BaseBL::terminalHash(std::string_view storeTerminalId) {
  // The 32-bit polynomial string hash (h = 31 h + c over the bytes, wrapping): stable
  // across runs and builds, which only makes the first numbers easier to follow in logs.
  std::uint32_t h = 0;
  // For example "AB" gives 65 * 31 + 66 = 2081.
  for (unsigned char c : storeTerminalId) h = 31 * h + c;
  // The wrapped value is read back as a signed 32-bit number and widened, so the remainder below
  // can be negative.
  const std::int64_t signedHash = static_cast<std::int32_t>(h);
  // C++ remainder keeps the dividend's sign, so t lies in -99..99: 2081 gives 81, while a hash of
  // -7 gives -7.
  std::int64_t t = signedHash % 100;
  // Shifting negatives by 100 puts every result in 0..99, so -7 becomes 93.
  if (t < 0) t += 100;
  return static_cast<int>(t);
}

// The result is two hash digits, then the minute and second within the hour, then a fixed 101. For
// hash 81 at 12:34:56 it is (81 * 10000 + 3456) * 1000 + 101 = 813456101, at most nine digits. The
// hour and date do not enter it.
std::int64_t BaseBL::commonSerialNumber(std::string_view storeTerminalId, LocalDateTime now) {
  // Flooring to whole hours leaves the time elapsed within the current hour, always under 60
  // minutes.
  const auto sinceHour = now - std::chrono::floor<std::chrono::hours>(now);
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(sinceHour).count();
  // Taking seconds modulo 60 keeps only the part beyond whole minutes; the casts drop
  // milliseconds.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceHour).count() % 60;
  const std::int64_t mmss = minutes * 100 + seconds;
  return (std::int64_t{terminalHash(storeTerminalId)} * 10000 + mmss) * 1000 + 101;
}

// The terminal id is the process's currentStoreTerminalId and the time comes from
// Clock::current(), so a TestClock installed through ScopedClock fixes the result.
std::int64_t BaseBL::getCommonSerialNumber() {
  return commonSerialNumber(currentStoreTerminalId, Clock::current().now());
}

const BaseBL::TermMap& BaseBL::lang() {
  // Reading before setLang throws std::logic_error; nothing here loads the map on demand.
  if (!lang_) throw std::logic_error("The UI term map is not loaded yet");
  return *lang_;
}

const BaseBL::TermMap& BaseBL::receiptLang() {
  // The receipt map follows the same rule and is filled only by setReceiptLang.
  if (!receiptLang_) throw std::logic_error("The receipt term map is not loaded yet");
  return *receiptLang_;
}

// Replaces any map stored earlier; later lang() calls see the new one.
void BaseBL::setLang(TermMap terms) {
  lang_ = std::move(terms);
}

void BaseBL::setReceiptLang(TermMap terms) {
  receiptLang_ = std::move(terms);
}

// Both maps return to the unloaded state, after which lang() and receiptLang() throw until set
// again.
void BaseBL::clearTermMaps() {
  lang_.reset();
  receiptLang_.reset();
}

}  // namespace pelmo
