// The app's models of what the engine lists (categories, menu entries, option groups and
// options, payment methods, sale details and rows) and of what the customer builds (the
// basket line and its cart-line map for "order.saveOrder").
//
// Values, read strictly from engine maps by `fromJson` (throws ModelError on a required key
// that is missing or of another kind; optional keys default) and written back by `toJson`
// with the same keys in the same order. Money is held as real numbers as the engine gives
// it; nothing is rounded here.
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "models/JsonRead.h"

namespace kiosk {

struct CategoryMd {
  QString menuGroupName;
  QString menuGroupId;
  qint64 sno = 0;

  // The pseudo category of all items that leads every category list.
  static CategoryMd all();
  static CategoryMd fromJson(const pelmo::Json& map);
  pelmo::Json toJson() const;
  bool operator==(const CategoryMd&) const = default;
};

struct Item {
  QString itemId, groupId, name;
  double price = 0;
  QString barcode, taxApplied, imageUri;
  bool isRecommended = false;
  bool hasItemOptions = false;
  bool soldOut = false;

  static Item fromJson(const pelmo::Json& map);
  pelmo::Json toJson() const;
  Item copy() const { return *this; }
  bool operator==(const Item&) const = default;
};

struct OptionCategory {
  QString optionGroupId, optionGroupName;
  bool requiredYn = false;
  qint64 selectionCount = 0;
  std::optional<qint64> max, min;

  static OptionCategory fromJson(const pelmo::Json& map);
  pelmo::Json toJson() const;
  bool operator==(const OptionCategory&) const = default;
};

struct ItemOptionMd {
  QString itemId, groupId, name;
  double price = 0;
  QString barcode, imageUri, taxApplied;
  bool hasItemOptions = false;
  bool isRecommended = false;
  QString optionGroupId, optionEntityId;

  static ItemOptionMd fromJson(const pelmo::Json& map);
  pelmo::Json toJson() const;
  bool operator==(const ItemOptionMd&) const = default;
};

// A menu entry, and also one basket line. Basket invariant: `totalOptionsPrice` equals
// `qty` times the sum of the prices of `selectedOptions`; every operation keeps it.
struct ItemMd {
  QString menuId, menuGroupId;
  std::optional<qint64> sno;
  QString imageUrl, imageOverlayUrl, data;
  Item item;
  QList<ItemOptionMd> options;
  QString comment;

  double qty = 1;
  double totalOptionsPrice = 0;
  QList<OptionCategory> selectedOptionCategories;
  QList<ItemOptionMd> selectedOptions;

  static ItemMd fromJson(const pelmo::Json& map);
  pelmo::Json toJson() const;

  double optionsUnitPrice() const;
  double totalPrice() const { return item.price * qty + totalOptionsPrice; }
  void incrementQty(double customQty = 1, bool reset = false);
  void decrementQty();
  void clearOptions();
  void addOption(const ItemOptionMd& option);
  // A fresh line of the same entry: quantity 1, no options, no "options" or "comment".
  ItemMd copy() const;
  // {"itemId", "qty", "option": [{"itemId", "qty"}...]}: no prices, "option" always present.
  pelmo::Json cartLine() const;
  bool operator==(const ItemMd&) const = default;
};

// The parameter of "order.saveOrder": one cart line per basket line, in basket order.
pelmo::Json cartLines(const QList<ItemMd>& basket);

struct TenderListPaymentMethodsRes {
  QString paymentMethodCode, paymentMethodName, paymentSectionCode, paymentSectionName;
  pelmo::Json properties = pelmo::Json::object();

  static TenderListPaymentMethodsRes fromJson(const pelmo::Json& map);
  pelmo::Json toJson() const;
  bool operator==(const TenderListPaymentMethodsRes&) const = default;
};

struct TenderCancelPaymentReq {
  QString salesId;
  std::optional<QString> receiptNo;
  double amount = 0;
  pelmo::Json toJson() const;
};

struct TenderGetSaleDetailsRes {
  QString salesId, receiptNo, storeName, storeAddress;
  std::optional<QString> iin;
  double totalAmount = 0, supplyValue = 0, tax = 0;
  QString salesDate;
  bool isCanceled = false, isFullRefund = false;
  std::optional<QString> cancelType, crmShiftNo, crmTicketNo;
  pelmo::Json salesAccounts = pelmo::Json::array();
  pelmo::Json salesItems = pelmo::Json::array();

  pelmo::Json toJson() const;
  bool operator==(const TenderGetSaleDetailsRes&) const = default;
};

struct SalesAccountsModel {
  QString receiptNo;
  bool isCanceled = false;
  QString approvalDate;  // "yyyyMMddHHmmss"
  double approvalAmount = 0;
  QString paymentMethodCode;
  bool isOriginalSale = false;
  qint64 itemCount = 0;
  QString firstItemName, cardName;

  QString date() const;
  std::optional<TenderListPaymentMethodsRes> payMethod(
      const QList<TenderListPaymentMethodsRes>& methods) const;
};

// "yyyyMMddHHmmss" → "yyyy.MM.dd HH:mm:ss"; throws ModelError on a text that is not one.
QString asDate(const QString& compact);

}  // namespace kiosk
