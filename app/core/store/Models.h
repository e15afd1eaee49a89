// The app's models of engine data held in the store. The kiosk settings, menu and payment
// models keep the engine's maps as they came; the settings and menu loads give them their
// typed fields.
#pragma once

#include <QList>
#include <QString>

#include "pelmo/Json.h"

namespace kiosk {

struct TenderListPaymentMethodsRes {
  pelmo::Json map = pelmo::Json::object();
  bool operator==(const TenderListPaymentMethodsRes&) const = default;
};

// The kiosk group of the terminal settings, as the home screens receive it.
struct KioskSettings {
  pelmo::Json map = pelmo::Json::object();
  bool operator==(const KioskSettings&) const = default;
};

// The app's copy of the terminal settings: the flat map of dotted keys of "settings.get".
struct AppSettingsMd {
  pelmo::Json map = pelmo::Json::object();
  KioskSettings kiosk;
  static AppSettingsMd initial() { return {}; }
  bool operator==(const AppSettingsMd&) const = default;
};

struct ItemMd {
  pelmo::Json map = pelmo::Json::object();
  bool operator==(const ItemMd&) const = default;
};

struct CategoryMd {
  pelmo::Json map = pelmo::Json::object();
  bool operator==(const CategoryMd&) const = default;
};

struct TenderGetSaleDetailsRes {
  QString salesId, receiptNo, storeName, storeAddress, salesDate;
  double totalAmount = 0, supplyValue = 0, tax = 0;
  bool isCanceled = false, isFullRefund = false;
  pelmo::Json salesAccounts = pelmo::Json::array();
  pelmo::Json salesItems = pelmo::Json::array();
  bool operator==(const TenderGetSaleDetailsRes&) const = default;
};

struct TenderListSales {
  pelmo::Json map = pelmo::Json::object();
  bool operator==(const TenderListSales&) const = default;
};

}  // namespace kiosk
