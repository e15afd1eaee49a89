// The app's one state tree. Each part is a value, replaced as a whole by the reducer.
#pragma once

#include <QList>

#include "store/Models.h"

namespace kiosk {

struct PelmoState {
  QList<TenderListPaymentMethodsRes> paymentMethods;
  AppSettingsMd settings = AppSettingsMd::initial();
  static PelmoState initial() { return {}; }
  bool operator==(const PelmoState&) const = default;
};

struct MenuState {
  QList<ItemMd> items;
  QList<CategoryMd> categories;  // the current category first
  static MenuState initial() { return {}; }
  bool operator==(const MenuState&) const = default;
};

struct AdminState {
  TenderGetSaleDetailsRes saleDetails;
  QList<TenderListPaymentMethodsRes> paymentMethods;
  QList<TenderListSales> sales;
  static AdminState initial() { return {}; }
  bool operator==(const AdminState&) const = default;
};

struct AppState {
  PelmoState pelmoState = PelmoState::initial();
  MenuState menuState = MenuState::initial();
  AdminState adminState = AdminState::initial();
  static AppState initial() { return {}; }
  bool operator==(const AppState&) const = default;
};

}  // namespace kiosk
