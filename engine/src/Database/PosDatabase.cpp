/*
 * Defines the POS database's constructor, its destructor and one getter for each entry in
 * PELMO_POS_DAOS. The getters come from expanding the registry macro, not from hand-written
 * methods. Each getter creates its access object on the first call, handing it the shared
 * connection and the change listener when the entry's third column is true, and returns the same
 * object on every later call. Including every access-object header here lets the member
 * unique_ptrs, which the header declares over forward-declared types, be created and destroyed.
 */
#include "Database/PosDatabase.h"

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
#include "Database/Sqlite/Connection.h"

namespace pelmo {

// Only the connection is stored; every access-object slot starts empty and is filled by its
// getter.
PosDatabase::PosDatabase(std::shared_ptr<sqlite::Connection> database)
    : database_(std::move(database)) {}

// Defaulted here rather than in the header because destroying the unique_ptr members needs the
// complete types of the access objects, which only this file includes.
PosDatabase::~PosDatabase() = default;

// For example X(itemDao, ItemDao, true) becomes dao::ItemDao& PosDatabase::itemDao(), which
// creates its object with &changeListener_. basicDataItemDao, marked false, gets nullptr, so its
// writes are not announced through this object's listener.
#define PELMO_POS_DAO_GETTER(getter, Dao, announces)                                             \
  dao::Dao& PosDatabase::getter() {                                                              \
    if (!getter##_)                                                                              \
      getter##_ = std::make_unique<dao::Dao>(database_, announces ? &changeListener_ : nullptr); \
    return *getter##_;                                                                           \
  }
// Expands into one getter definition per registry entry, and the #undef keeps the helper name from
// leaking past this file.
PELMO_POS_DAOS(PELMO_POS_DAO_GETTER)
#undef PELMO_POS_DAO_GETTER

}  // namespace pelmo
