// The store's master data as every other part needs it: the business day, the store and
// terminal rows, the code tables of basic data, the translatable terms, the store places,
// the settings rows, and the payment methods this terminal offers.
//
// No state: every answer is read from the open POS database at the call, so the business
// day moves by itself at the close-business time and downloaded rows count at once. Every
// operation throws DatabaseNotOpen while no database is open (except
// `getStoreTerminalData1`, which answers none) and passes database errors on. Engine
// thread only.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/Dao/RecordParts.h"
#include "Database/Entity/AccountSubject.h"
#include "Database/Entity/AdminUser.h"
#include "Database/Entity/BasicData.h"
#include "Database/Entity/BasicDataItem.h"
#include "Database/Entity/EmployeeAuthority.h"
#include "Database/Entity/I18NTerm.h"
#include "Database/Entity/ItemOption.h"
#include "Database/Entity/KitchenMemo.h"
#include "Database/Entity/KitchenMemoGroup.h"
#include "Database/Entity/MenuGroup.h"
#include "Database/Entity/MenuGroupUse.h"
#include "Database/Entity/MenuItem.h"
#include "Database/Entity/MenuTemplate.h"
#include "Database/Entity/OptionEntity.h"
#include "Database/Entity/OptionGroup.h"
#include "Database/Entity/SelfMenuGroup.h"
#include "Database/Entity/SelfMenuItem.h"
#include "Database/Entity/SetEntity.h"
#include "Database/Entity/Store.h"
#include "Database/Entity/StorePlace.h"
#include "Database/Entity/StoreTerminal.h"
#include "Database/Entity/StoreTerminalBasicData.h"
#include "Database/Entity/StoreTerminalBasicDataItem.h"
#include "Database/Entity/TemplateItem.h"
#include "Util/Clock.h"

namespace pelmo {

class BasBL : public BaseBL {
 public:
  using Text = std::optional<std::string>;

  static BasBL& instance();

  // --- Settings rows and basic data addressed by code
  // The settings row of the group code and item code; none when missing.
  std::optional<entity::StoreTerminalBasicDataItem> getStoreTerminalBasicDataItem(
      const std::string& group, const std::string& item);
  // Stamps the row (upload pending) and inserts it when its id is new, else updates it.
  void saveStoreTerminalBasicDataItem(entity::StoreTerminalBasicDataItem row);
  // The basic data item of the header code and item code; none when missing.
  std::optional<entity::BasicDataItem> getBasicDataItem(const std::string& group,
                                                        const std::string& item);

  // --- Business day
  // "yyyyMMdd" of the moment (default now), the day before when the moment lies before the
  // store's close-business time "HHmm" (none, empty or "0000": never shifts). A
  // close-business time that is not four digits of a valid time throws
  // std::invalid_argument.
  std::string getCommonDate(std::optional<LocalDateTime> moment = std::nullopt);

  // --- Store and terminal rows
  // The first store row, none when the table is empty.
  std::optional<entity::Store> getStore();
  // Stamps the row for upload and inserts or updates it by STR_ID.
  void setStore(entity::Store store);
  std::optional<entity::StoreTerminal> getStoreTerminalById(const std::string& id);
  // The entry of this terminal's switch list (DAT_1, ";"-separated) that is `name` or
  // begins with `name` + "="; none without database, row, list or such entry.
  std::optional<std::string> getStoreTerminalData1(std::string_view name);

  // --- Acknowledgements of the settings upload: the row with that id is marked uploaded,
  // with the server's revision time, while it still carries the revision time that was
  // sent; a row gone or changed since stays waiting for the next upload.
  void syncStore(const std::string& storeId, const std::string& uploadedRevision,
                 const std::string& serverRevision);
  void syncStoreTerminal(const std::string& storeTerminalId, const std::string& uploadedRevision,
                         const std::string& serverRevision);
  void syncBasicDataItem(const std::string& basicDataItemId, const std::string& uploadedRevision,
                         const std::string& serverRevision);
  void syncStoreTerminalBasicDataItem(const std::string& storeTerminalBasicDataItemId,
                                      const std::string& uploadedRevision,
                                      const std::string& serverRevision);

  // --- Basic data
  // The item whose code name (not id) is `codeName`.
  std::optional<entity::BasicDataItem> getBasicDataItemById(const std::string& codeName);
  // The printer connection types ("PRNTR_TP_CD") in serial order.
  std::vector<entity::BasicDataItem> getBasicDataItems();
  // The display name of the first printer type with that code name; none when none.
  Text getBasicDataItemNameByCode(std::string_view code);
  // The culture entry "CI100" when active (DAT_1 "1").
  std::optional<entity::BasicDataItem> getCultureInfo();
  // The cash-receipt agent's name (DAT_1 of "CA100"); none without the item.
  Text getCashReceiptAgent();

  // --- Translatable terms
  // The term's text in the terminal language (an empty column gives ""), the fallback
  // when the term is missing; with code display on, "[" + id + "]" in front.
  Text getString(const Text& termId, const Text& fallback);
  // The same with the English column; an absent English text gives the fallback.
  Text getEngString(const Text& termId, const Text& fallback);
  // The terminal-language text of the live term that translates a user-typed text.
  Text getUserInputString(const Text& text, const Text& fallback);
  std::vector<entity::I18NTerm> getI18NTermList();
  // Numbered terms (four-character integer ids) in a language, falling back to English for
  // an empty column.
  TermMap getI18NTermSparseArrayForApp(std::string_view language);
  // The store places, default flag ascending, then newest revision first.
  std::vector<entity::StorePlace> getStorePlaceList();

  // The term column that a terminal language code reads (English for unknown codes).
  static const Text& termColumn(const entity::I18NTerm& term, std::string_view language);

  // --- Payment methods
  // The ids of the payment methods this terminal offers, in the order of its "PAY" rows:
  // the row's DAT_1 and the method's DAT_1 both "1".
  std::vector<std::string> getPaymentList();
  std::optional<entity::BasicDataItem> getStorePayment(const std::string& id);
  std::optional<entity::StoreTerminalBasicDataItem> getStoreTerminalPayment(const std::string& id);
  std::vector<entity::StoreTerminalBasicDataItem> getStoreTerminalBasicDataItems();
  Text getPaymentType(const std::string& id);
  // DAT_2 split at "|" (empty pieces kept), a trailing "@@" removed from each name.
  std::vector<std::string> getPaymentPropertyNames(const std::string& id);
  // Name i to DAT_(3+i) for the first 18 names; a repeated name keeps the later value.
  std::map<std::string, Text> getPaymentProperties(const std::string& id);

  static std::vector<std::string> propertyNames(const Text& data2);

  // --- Master-data download (BasBLDownload.cpp)
  // The newest LAST_REV_DTTM of the table that a master-table name stands for ("Item",
  // "MenuGroupUse", ...); "0" for an empty table, a newest row without one, or a name
  // that is not a master table.
  std::string getLastModified(std::string_view tableName);

  // Download hooks: each merges one downloaded table in one transaction (all or nothing)
  // and does nothing for an empty list. A row deleted on the back office arrives with
  // STAT_CD "99". Rows with a local change waiting for upload (SYNCD_YN 0) win over the
  // download in the settings rows, templates, store places and kiosk menu items; the
  // store and terminal rows are merged row by row and keep a pending local change; the
  // menu buttons drop every deleted row after the merge.
  void insertAccountList(std::span<const entity::AccountSubject> list);
  void insertBasicDataList(std::span<const entity::BasicData> list);
  void insertBasicDataItemList(std::span<const entity::BasicDataItem> list);
  void insertStoreTerminalBasicDataList(std::span<const entity::StoreTerminalBasicData> list);
  void insertStoreTerminalBasicDataItemList(
      std::span<const entity::StoreTerminalBasicDataItem> list);
  void insertI18NTermList(std::span<const entity::I18NTerm> list);
  void insertTemplateItemList(std::span<const entity::TemplateItem> list);
  void insertAdminUserList(std::span<const entity::AdminUser> list);
  void insertEmployeeAuthorityList(std::span<const entity::EmployeeAuthority> list);
  void insertKitchenMemoGroupList(std::span<const entity::KitchenMemoGroup> list);
  void insertKitchenMemoList(std::span<const entity::KitchenMemo> list);
  void insertMenuTemplateList(std::span<const entity::MenuTemplate> list);
  void insertMenuGroupList(std::span<const entity::MenuGroup> list);
  void insertMenuGroupUseList(std::span<const entity::MenuGroupUse> list);
  void insertMenuItemList(std::span<const entity::MenuItem> list);
  void insertSelfMenuGroupList(std::span<const entity::SelfMenuGroup> list);
  void insertSelfMenuGroupList(const dao::RecordParts<entity::SelfMenuGroup>& list);
  void insertSelfMenuItemList(std::span<const entity::SelfMenuItem> list);
  void insertItemOptionList(std::span<const entity::ItemOption> list);
  void insertItemOptionList(const dao::RecordParts<entity::ItemOption>& list);
  void insertOptionGroupList(std::span<const entity::OptionGroup> list);
  void insertOptionGroupList(const dao::RecordParts<entity::OptionGroup>& list);
  void insertOptionEntityList(std::span<const entity::OptionEntity> list);
  void insertOptionEntityList(const dao::RecordParts<entity::OptionEntity>& list);
  void insertSetEntityList(std::span<const entity::SetEntity> list);
  void insertSetEntityList(const dao::RecordParts<entity::SetEntity>& list);
  void insertStorePlaceList(std::span<const entity::StorePlace> list);
  void insertStoreList(std::span<const entity::Store> list);
  void insertStoreTerminalList(std::span<const entity::StoreTerminal> list);

 private:
  BasBL() = default;
};

}  // namespace pelmo
