// The access objects of the POS database, in the order of their tables' create statements:
// X(getter, AccessObject, announcesWrites).
#pragma once

// clang-format off
#define PELMO_POS_DAOS(X)                                                 \
  X(accountSubjectDao, AccountSubjectDao, true)                           \
  X(adminUserDao, AdminUserDao, true)                                     \
  X(basicDataDao, BasicDataDao, true)                                     \
  X(basicDataItemDao, BasicDataItemDao, false)                            \
  X(cashdrawCashInOutHistoryDao, CashdrawCashInOutHistoryDao, true)       \
  X(cashierBankHistoryDao, CashierBankHistoryDao, true)                   \
  X(cashierBankHistoryBillDao, CashierBankHistoryBillDao, true)           \
  X(commonIdDao, CommonIdDao, false)                                      \
  X(dailyReportHistoryDao, DailyReportHistoryDao, true)                   \
  X(dailyReportHistoryPaymentsDao, DailyReportHistoryPaymentsDao, true)   \
  X(employeeDao, EmployeeDao, true)                                       \
  X(employeeAuthorityDao, EmployeeAuthorityDao, true)                     \
  X(employeeGroupDao, EmployeeGroupDao, true)                             \
  X(i18NTermDao, I18NTermDao, true)                                       \
  X(itemDao, ItemDao, true)                                               \
  X(itemGroupDao, ItemGroupDao, true)                                     \
  X(itemOptionDao, ItemOptionDao, true)                                   \
  X(kitchenMemoDao, KitchenMemoDao, true)                                 \
  X(kitchenMemoGroupDao, KitchenMemoGroupDao, true)                       \
  X(menuTemplateDao, MenuTemplateDao, false)                              \
  X(menuGroupDao, MenuGroupDao, false)                                    \
  X(menuGroupUseDao, MenuGroupUseDao, true)                               \
  X(menuItemDao, MenuItemDao, false)                                      \
  X(optionEntityDao, OptionEntityDao, true)                               \
  X(optionGroupDao, OptionGroupDao, true)                                 \
  X(orderHistoryDao, OrderHistoryDao, false)                              \
  X(orderHistoryDeletionDao, OrderHistoryDeletionDao, false)              \
  X(orderHistoryCancelItemDao, OrderHistoryCancelItemDao, false)          \
  X(orderHistoryDiscountDao, OrderHistoryDiscountDao, false)              \
  X(orderHistoryItemDao, OrderHistoryItemDao, false)                      \
  X(orderHistoryKitchenMemoDao, OrderHistoryKitchenMemoDao, false)        \
  X(salesAccountHistoryDao, SalesAccountHistoryDao, false)                \
  X(salesAccountHistoryDetailsDao, SalesAccountHistoryDetailsDao, false)  \
  X(salesAccountHistoryTipDao, SalesAccountHistoryTipDao, false)          \
  X(salesHistoryDao, SalesHistoryDao, false)                              \
  X(salesHistoryDiscountDao, SalesHistoryDiscountDao, false)              \
  X(salesHistoryItemDao, SalesHistoryItemDao, false)                      \
  X(selfMenuGroupDao, SelfMenuGroupDao, true)                             \
  X(selfMenuItemDao, SelfMenuItemDao, false)                              \
  X(setEntityDao, SetEntityDao, true)                                     \
  X(storeDao, StoreDao, true)                                             \
  X(storePlaceDao, StorePlaceDao, false)                                  \
  X(storeTerminalDao, StoreTerminalDao, true)                             \
  X(storeTerminalBasicDataDao, StoreTerminalBasicDataDao, true)           \
  X(storeTerminalBasicDataItemDao, StoreTerminalBasicDataItemDao, false)  \
  X(tableDao, TableDao, false)                                            \
  X(tableDetailDao, TableDetailDao, false)                                \
  X(tableGroupDao, TableGroupDao, false)                                  \
  X(tableLinkDao, TableLinkDao, false)                                    \
  X(tableProcessDao, TableProcessDao, false)                              \
  X(templateItemDao, TemplateItemDao, false)                              \
  X(approvalMasterDao, ApprovalMasterDao, false)                          \
  X(approvalSrLogDao, ApprovalSrLogDao, false)
// clang-format on
