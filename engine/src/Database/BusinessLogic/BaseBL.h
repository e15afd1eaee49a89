// The common base of the business-logic singletons: one accessor per table for the access
// object of the open database, the common serial number that seeds the first per-day
// number of several tables, and the two process-wide term maps.
//
// Accessors read the database slot at every call and keep nothing, so a reopened database
// is used at once. With the slot empty an accessor throws DatabaseNotOpen (rather than
// handing out a null object), which fails the calling operation with an error answer
// instead of crashing. No accessor opens a database. Engine thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Database/BusinessLogic/BaseBL_OPR_TP_CD.h"
#include "Util/Clock.h"

namespace pelmo::dao {
class AccountSubjectDao;
class AdminUserDao;
class ApprovalMasterDao;
class ApprovalSrLogDao;
class BasicDataDao;
class BasicDataItemDao;
class CashdrawCashInOutHistoryDao;
class CashierBankHistoryBillDao;
class CashierBankHistoryDao;
class CommonIdDao;
class DailyReportHistoryDao;
class DailyReportHistoryPaymentsDao;
class EmployeeAuthorityDao;
class EmployeeDao;
class EmployeeGroupDao;
class I18NTermDao;
class ItemDao;
class ItemGroupDao;
class ItemOptionDao;
class KitchenMemoDao;
class KitchenMemoGroupDao;
class MenuGroupDao;
class MenuGroupUseDao;
class MenuItemDao;
class MenuTemplateDao;
class OptionEntityDao;
class OptionGroupDao;
class OrderHistoryCancelItemDao;
class OrderHistoryDao;
class OrderHistoryDeletionDao;
class OrderHistoryDiscountDao;
class OrderHistoryItemDao;
class OrderHistoryKitchenMemoDao;
class SalesAccountHistoryDao;
class SalesAccountHistoryDetailsDao;
class SalesHistoryDao;
class SalesHistoryItemDao;
class SalesAccountHistoryTipDao;
class SalesHistoryDiscountDao;
class SelfMenuGroupDao;
class SelfMenuItemDao;
class SetEntityDao;
class StoreDao;
class StorePlaceDao;
class StoreTerminalBasicDataDao;
class StoreTerminalBasicDataItemDao;
class StoreTerminalDao;
class TableDao;
class TableDetailDao;
class TableGroupDao;
class TableLinkDao;
class TableProcessDao;
class TemplateItemDao;
class TraceLogDao;
}  // namespace pelmo::dao

namespace pelmo {

class BaseBL {
 public:
  // Term number to text.
  using TermMap = std::map<std::int64_t, std::string>;

  static dao::AccountSubjectDao& accountSubjectDao();
  static dao::AdminUserDao& adminUserDao();
  static dao::ApprovalMasterDao& approvalMasterDao();
  static dao::ApprovalSrLogDao& approvalSrLogDao();
  static dao::BasicDataDao& basicDataDao();
  static dao::BasicDataItemDao& basicDataItemDao();
  static dao::CashdrawCashInOutHistoryDao& cashdrawHistoryDao();
  static dao::CashierBankHistoryBillDao& cashierBankHistoryBillDao();
  static dao::CashierBankHistoryDao& cashierBankHistoryDao();
  static dao::CommonIdDao& commonIdDao();
  static dao::DailyReportHistoryDao& dailyReportHistoryDao();
  static dao::DailyReportHistoryPaymentsDao& dailyReportHistoryPaymentsDao();
  static dao::EmployeeAuthorityDao& employeeAuthorityDao();
  static dao::EmployeeDao& employeeDao();
  static dao::EmployeeGroupDao& employeeGroupDao();
  static dao::I18NTermDao& i18NTermDao();
  static dao::ItemDao& itemDao();
  static dao::ItemGroupDao& itemGroupDao();
  static dao::ItemOptionDao& itemOptionDao();
  static dao::KitchenMemoDao& kitchenMemoDao();
  static dao::KitchenMemoGroupDao& kitchenMemoGroupDao();
  static dao::MenuGroupDao& menuGroupDao();
  static dao::MenuGroupUseDao& menuGroupUseDao();
  static dao::MenuItemDao& menuItemDao();
  static dao::MenuTemplateDao& menuTemplateDao();
  static dao::OptionEntityDao& optionEntityDao();
  static dao::OptionGroupDao& optionGroupDao();
  static dao::OrderHistoryCancelItemDao& orderHistoryCancelItemDao();
  static dao::OrderHistoryDao& orderHistoryDao();
  static dao::OrderHistoryDeletionDao& orderHistoryDeletionDao();
  static dao::OrderHistoryDiscountDao& orderHistoryDiscountDao();
  static dao::OrderHistoryItemDao& orderHistoryItemDao();
  static dao::OrderHistoryKitchenMemoDao& orderKitchenMemoDao();
  static dao::SalesAccountHistoryDao& saleACDao();
  static dao::SalesAccountHistoryDetailsDao& saleACDetailDao();
  static dao::SalesHistoryDao& saleHDao();
  static dao::SalesHistoryItemDao& saleItemDao();
  static dao::SalesAccountHistoryTipDao& saleTipDao();
  static dao::SalesHistoryDiscountDao& salesHistoryDiscountDao();
  static dao::SelfMenuGroupDao& selfMenuGroupDao();
  static dao::SelfMenuItemDao& selfMenuItemDao();
  static dao::SetEntityDao& setEntityDao();
  static dao::StoreDao& storeDao();
  static dao::StorePlaceDao& storePlaceDao();
  static dao::StoreTerminalBasicDataDao& storeTerminalBasicDataDao();
  static dao::StoreTerminalBasicDataItemDao& storeTerminalBasicDataItemDao();
  static dao::StoreTerminalDao& storeTerminalDao();
  static dao::TableDao& tableDao();
  static dao::TableDetailDao& tableDetailDao();
  static dao::TableGroupDao& tableGroupDao();
  static dao::TableLinkDao& tableLinkDao();
  static dao::TableProcessDao& tableProcessDao();
  static dao::TemplateItemDao& templateItemDao();
  // Of the trace database.
  static dao::TraceLogDao& traceLogDao();

  // Whether the POS database is open.
  static bool hasPosDatabase();

  // The first number of a business day for tables that number their rows per day:
  // (t × 10000 + mmss) × 1000 + 101, t the terminal id's hash reduced to 0..99 and mmss the
  // minutes and seconds of the current local time. First numbers of different terminals
  // of one store rarely collide, and always end in 101.
  static std::int64_t getCommonSerialNumber();
  // The same for a given terminal id and moment.
  static std::int64_t commonSerialNumber(std::string_view storeTerminalId, LocalDateTime now);
  // The terminal part t of the common serial number: a stable hash of the id mod 100.
  static int terminalHash(std::string_view storeTerminalId);

  // The UI term map (app language) and the receipt term map (receipt language). Set by the
  // culture step of each login; reading one before that throws std::logic_error.
  static const TermMap& lang();
  static const TermMap& receiptLang();
  static void setLang(TermMap terms);
  static void setReceiptLang(TermMap terms);
  // Forgets both maps (tests).
  static void clearTermMaps();

 protected:
  BaseBL() = default;
  ~BaseBL() = default;

 private:
  static std::optional<TermMap> lang_;
  static std::optional<TermMap> receiptLang_;
};

}  // namespace pelmo
