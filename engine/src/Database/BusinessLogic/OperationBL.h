// The terminal's settings: the single reader and writer of the settings rows (group/item
// data n of `BA1_STR_TRM_BAS_DAT_ITM`), the few settings on the store and terminal rows,
// the pager, printer, template and receipt-message rules built on them, and the local
// preferences (server choice, login, ids, device switches).
//
// Nothing is cached: every getter reads the database (or the preferences) afresh and
// every setter writes at once. A missing settings row is normal: its getters answer their
// defaults (logged at debug level) and its setters write nothing, so only settings that the
// back office delivered can be changed on the terminal; a setter also writes nothing when
// the value is unchanged, so nothing is uploaded needlessly. The default admin PIN is a
// deployment value (DeploymentConfig), never part of the program.
//
// Settings operations throw DatabaseNotOpen while no POS database is open and pass
// database errors on. `getPosDbPath` throws ApiException 400 for a store id that is not a
// plain id. Engine thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"

namespace pelmo {

class BasBL;
class MyPrefs;

class OperationBL : public BaseBL {
 public:
  using Text = std::optional<std::string>;

  static OperationBL& instance();

  // --- Generic settings access
  // The value of group/item data `index`, or `fallback` when the row is missing, the index
  // is outside 1 .. 20, or the field is empty or unset.
  std::string getConfiguration(const std::string& group, const std::string& item, int index,
                               const std::string& fallback);
  // Writes the value into an existing row when it differs; none, a missing row or an
  // index outside 1 .. 20 write nothing.
  void saveConfiguration(const std::string& group, const std::string& item, int index,
                         const Text& value);
  // A basic data value: index 0 the item's display name, 1 .. 20 its data field; "" when
  // the item is missing or the index is out of range.
  Text getBaseConfiguration(const std::string& group, const std::string& item, int index);
  // The English name of a currency item of "CLI_CUR_CD"; "" when missing.
  std::string getBaseConfigurationForUniqueItem(const std::string& item);

  // --- SELF: kiosk
  std::string getSelfOrderIntroSlideTime();
  void setSelfOrderIntroSlideTime(const Text& value);
  std::string getSelfOrderIntroReturnTime();
  void setSelfOrderIntroReturnTime(const Text& value);
  std::string getSelfOrderIntroReturnPopupTime();
  void setSelfOrderIntroReturnPopupTime(const Text& value);
  std::string getSelfOrderPagerNumber();
  void setSelfOrderPagerNumber(const Text& value);
  // Data 1 .. 7 of "SELF_ORDER_SETTING": screen, hall, take-out, points, text-message
  // types, the admin PIN (default: the deployment's PIN; empty when that is needed and not
  // configured, so no PIN opens the staff screens) and the offered languages.
  std::string getSelfOrderDisplay1();
  void setSelfOrderDisplay1(const Text& value);
  std::string getSelfOrderDisplay2();
  void setSelfOrderDisplay2(const Text& value);
  std::string getSelfOrderDisplay3();
  void setSelfOrderDisplay3(const Text& value);
  std::string getSelfOrderDisplay4();
  void setSelfOrderDisplay4(const Text& value);
  std::string getSelfOrderDisplay5();
  void setSelfOrderDisplay5(const Text& value);
  std::string getSelfOrderDisplay6();
  void setSelfOrderDisplay6(const Text& value);
  std::string getSelfOrderDisplay7();
  void setSelfOrderDisplay7(const Text& value);
  // Image address 1 .. 14 (logos 1-2, cart images 3-4, intro slides 5-14); default "0".
  std::string getSelfOrderImageUrl(int index);
  void setSelfOrderImageUrl(int index, const Text& value);
  std::string getSelfOrderTableCode();
  void setSelfOrderTableCode(const Text& value);

  // --- DEV: pager, printers, sign pad
  std::string getCoasterPagerModel();
  // A range that changes restarts the numbering: the next order carries the range start.
  std::string getCoasterPagerRangeStart();
  void setCoasterPagerRangeStart(const Text& value);
  std::string getCoasterPagerRangeEnd();
  void setCoasterPagerRangeEnd(const Text& value);

  std::string getReceiptPrinterModel();
  // Writes the model, then copies its defaults (loadReceiptPrinterModel).
  void setReceiptPrinterModel(const Text& model);
  std::string getReceiptPrinterType();
  std::string getReceiptPrinterPaperSize();
  std::string getReceiptPrinterPort();
  void setReceiptPrinterPort(const Text& value);
  std::string getReceiptPrinterUsbPortSpeed();
  void setReceiptPrinterUsbPortSpeed(const Text& value);
  std::string getReceiptPrinterMaxChar();
  std::string getReceiptPrinterMacAddress();
  void setReceiptPrinterMacAddress(const Text& value);

  std::string getKitchenPrinterModel();
  void setKitchenPrinterModel(const Text& model);
  std::string getKitchenPrinterType();
  std::string getKitchenPrinterPaperSize();
  std::string getKitchenPrinterPort();
  void setKitchenPrinterPort(const Text& value);
  std::string getKitchenPrinterUsbPortSpeed();
  void setKitchenPrinterUsbPortSpeed(const Text& value);
  std::string getKitchenPrinterMaxChar();
  std::string getKitchenPrinterMacAddress();
  void setKitchenPrinterMacAddress(const Text& value);

  std::string getSignPadModel();

  // Copy a model's defaults from the basic data into the settings (models "000" and "999"
  // have none): receipt data 2, 6, 8, 9; kitchen data 2, 3, 9; sign pad data 2, 3.
  void loadReceiptPrinterModel(const std::string& model);
  void loadKitchenPrinterModel(const std::string& model);
  void loadSignPadModel(const std::string& model);

  // Puts the paired Bluetooth printer address into every printer of type "05" with a model
  // and no address yet.
  void updateSettings();

  // --- APP
  // None when the row is missing; true only for "1".
  std::optional<bool> isShowItemImage();
  void setShowItemImage(bool value);
  bool isAutoClearTable();
  bool getIncludeSrSalesResult();
  // The setting, else the terminal language.
  std::string getReceiptLanguage();
  void setReceiptLanguage(const Text& value);
  std::string getDefaultWareHouse();
  void setDefaultWareHouse(const Text& value);

  // --- PRINT
  bool isPrintBill();
  bool printBillChangedItem();
  bool isPrintOrder();
  bool printOrderChangedItem();
  bool isOrderPrintingPoint();
  void setOrderPrintingPoint(bool value);
  // Always false under the kiosk brand.
  bool isPrintCardReceiptToCompany();
  void setPrintCardReceiptToCompany(bool value);
  bool isPrintCardReceiptToStore();
  void setPrintCardReceiptToStore(bool value);
  std::string receipt_top_message();
  std::string receipt_lower_message();
  std::string bill_top_message();
  std::string bill_lower_message();
  // The non-empty fields in order, a line feed after a field only when the next field is
  // non-empty.
  static std::string receiptOutputMessage(const std::string& f1, const std::string& f2,
                                          const std::string& f3, const std::string& f4,
                                          const std::string& f5);

  // --- TEMPLATE
  // The template ids of a group: data 1, 2, ... up to the first empty one.
  std::vector<std::string> getPrintTemplate(const std::string& name);
  // The payment method's "TEMPLATE" property as a one-element list, or an empty list.
  std::vector<std::string> getReceiptPrintTemplate(const std::string& paymentMethodId);

  // --- Pager
  bool usePager();
  // current + 1, raised to the range start, wrapped to it past the range end.
  void increasePagerNumber();
  std::int64_t getPagerNumber();
  // The number a new order carries: the current value when it lies in the range, else the
  // range start, which then becomes the current value (a new store starts at "0"), so the
  // next advance moves on from the number given out.
  std::int64_t takePagerNumber();

  // --- Store and terminal rows
  std::string getLanguage();
  void setLanguage(const Text& value);
  std::string getCurrency();
  std::string getCurrencyCode();
  Text getCurrencyName();
  Text getPosType();
  void setPosType(const Text& value);
  bool getIsTaxFree();
  Text getStoreCeoName();
  void setStoreCeoName(const Text& value);
  Text getStorePrimaryAddress();
  void setStorePrimaryAddress(const Text& value);
  Text getStoreDetailAddress();
  void setStoreDetailAddress(const Text& value);
  void setStoreTelNumber(const Text& value);
  void setStoreZipCode(const Text& value);
  void setBusinessRegistrationNumber(const Text& value);
  // None is written as "00".
  void setInventoryType(const Text& value);

  // --- Local preferences
  // Opens the preference boxes in the folder and loads them.
  void init(const std::filesystem::path& folder);

  Text getAuthServerUrl();
  Text getGRpcApiServerUrl();
  Text getAspServerUrl();
  std::vector<Text> getStringArray(std::string_view key);
  bool setServerIndex(std::int64_t index);

  std::string getUserType();
  bool setUserType(const std::string& value);
  std::string getLoginId();
  bool setLoginId(const std::string& value);
  std::string getLoginDomain();
  bool setLoginDomain(const std::string& value);
  // Enciphered under the current login id; a failure (an empty login id among others) is
  // written to the console and stores nothing.
  bool setLoginPassword(const std::string& password);
  // The plain password; "" when it cannot be deciphered.
  std::string getLoginPassword();
  bool setLoginPasswordNoSecurity();

  std::string getStoreId();
  // Stores the id and switches the per-store preferences to it.
  bool setStoreId(const std::string& value);
  std::string getStoreTerminalId();
  bool setStoreTerminalId(const std::string& value);
  std::string getEmployeeId();
  bool setEmployeeId(const std::string& value);
  bool setEmployeeName(const std::string& value);

  // The stored device key; on first use the device id, stored for good.
  std::string getDeviceKey();
  // "pandro-<store id>.db", "" without a store id; ApiException 400 for a store id other
  // than letters, digits, "-" and "_".
  std::string getPosDbPath();
  std::string getNetworkCheckTime();
  bool setNetworkCheckTime(const std::string& value);

  bool useOrderSync();
  bool isShowCode();
  std::string getBtPrinterAddress();
  std::string getBarcodeScannerMode();
  bool setBarcodeScannerMode(const std::string& value);
  std::int64_t getBarcodeScannerType();
  bool setBarcodeScannerType(std::int64_t value);
  bool getUseWebKassa();
  bool setUseWebKassa(bool value);
  bool getUseWebKassaAutoRegistration();
  bool setWebKassaAutoRegistration(bool value);
  bool getUseAutoCashierIn();
  bool setUseAutoCashierIn(bool value);
  bool setCurrencySymbol(const std::string& value);

  // The network adapter's hardware address without colons; else, with the database open,
  // this terminal's DEV_UNIQ_VAL; else "".
  std::string deviceId();

 private:
  OperationBL();

  bool flag(const std::string& group, const std::string& item, int index,
            const std::string& fallback, std::string_view on);
  void setFlag(const std::string& group, const std::string& item, int index, bool value);
  std::string message(int first);
  template <class Field>
  void setStoreColumn(Field field, const Text& value);
  // The current pager value just below the range start.
  void restartPagerNumbers();

  MyPrefs& _myPrefs;
  BasBL& _basBL;
};

}  // namespace pelmo
