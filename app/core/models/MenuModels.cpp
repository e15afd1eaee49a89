/*
 * Implements the menu, basket and answer models. fromJson reads a map through the strict json
 * readers, so a required key that is missing or of another kind throws ModelError, while optional
 * texts and flags default to empty or false. toJson writes the fields back and turns unset
 * optionals into null. ItemMd also serves as a basket line: its quantity and option methods keep
 * totalOptionsPrice in step with qty and selectedOptions, and cartLine reduces it to the map sent
 * with the order.
 */
#include "models/MenuModels.h"

#include <QDateTime>

#include "intl/AppIntl.h"

namespace kiosk {

using json::str;

CategoryMd CategoryMd::all() {
  // The fixed id "-1" and sno 0 are what callers see for the pseudo category; only the display
  // name is looked up through AppIntl.
  return {AppIntl::text(QStringLiteral("entire")), QStringLiteral("-1"), 0};
}

CategoryMd CategoryMd::fromJson(const pelmo::Json& map) {
  return {json::text(map, "menuGroupName"), json::text(map, "menuGroupId"),
          json::integer(map, "sno")};
}

pelmo::Json CategoryMd::toJson() const {
  return {{"menuGroupName", str(menuGroupName)}, {"menuGroupId", str(menuGroupId)}, {"sno", sno}};
}

Item Item::fromJson(const pelmo::Json& map) {
  Item item;
  item.itemId = json::text(map, "itemId");
  item.groupId = json::text(map, "groupId");
  item.name = json::text(map, "name");
  item.price = json::real(map, "price");
  // barcode, taxApplied and imageUri read as empty text when absent or null, and toJson writes
  // them back as "" instead of leaving them out.
  item.barcode = json::optText(map, "barcode");
  item.taxApplied = json::optText(map, "taxApplied");
  item.imageUri = json::optText(map, "imageUri");
  // An absent, null or empty-text flag reads false, but a text such as "1" still throws.
  item.isRecommended = json::optFlag(map, "isRecommended");
  item.hasItemOptions = json::optFlag(map, "hasItemOptions");
  item.soldOut = json::optFlag(map, "soldOut");
  return item;
}

pelmo::Json Item::toJson() const {
  return {{"itemId", str(itemId)},
          {"groupId", str(groupId)},
          {"name", str(name)},
          {"price", price},
          {"barcode", str(barcode)},
          {"taxApplied", str(taxApplied)},
          {"imageUri", str(imageUri)},
          {"isRecommended", isRecommended},
          {"hasItemOptions", hasItemOptions},
          {"soldOut", soldOut}};
}

OptionCategory OptionCategory::fromJson(const pelmo::Json& map) {
  OptionCategory group;
  group.optionGroupId = json::text(map, "optionGroupId");
  group.optionGroupName = json::text(map, "optionGroupName");
  group.requiredYn = json::flag(map, "requiredYn");
  group.selectionCount = json::integer(map, "selectionCount");
  // The bounds stay unset when absent, null or an empty text; toJson writes an unset bound back as
  // null.
  group.max = json::optInteger(map, "max");
  group.min = json::optInteger(map, "min");
  return group;
}

pelmo::Json OptionCategory::toJson() const {
  pelmo::Json map = {{"optionGroupId", str(optionGroupId)},
                     {"optionGroupName", str(optionGroupName)},
                     {"requiredYn", requiredYn},
                     {"selectionCount", selectionCount}};
  map["max"] = max ? pelmo::Json(*max) : pelmo::Json();
  map["min"] = min ? pelmo::Json(*min) : pelmo::Json();
  return map;
}

ItemOptionMd ItemOptionMd::fromJson(const pelmo::Json& map) {
  ItemOptionMd option;
  option.itemId = json::text(map, "itemId");
  option.groupId = json::text(map, "groupId");
  option.name = json::text(map, "name");
  option.price = json::real(map, "price");
  option.barcode = json::optText(map, "barcode");
  option.imageUri = json::optText(map, "imageUri");
  // Unlike on Item, taxApplied and hasItemOptions are required here, so an option map without them
  // fails its entry's whole option list.
  option.taxApplied = json::text(map, "taxApplied");
  option.hasItemOptions = json::flag(map, "hasItemOptions");
  option.isRecommended = json::optFlag(map, "isRecommended");
  option.optionGroupId = json::text(map, "optionGroupId");
  option.optionEntityId = json::text(map, "optionEntityId");
  return option;
}

pelmo::Json ItemOptionMd::toJson() const {
  return {{"itemId", str(itemId)},
          {"groupId", str(groupId)},
          {"name", str(name)},
          {"price", price},
          {"barcode", str(barcode)},
          {"imageUri", str(imageUri)},
          {"taxApplied", str(taxApplied)},
          {"hasItemOptions", hasItemOptions},
          {"isRecommended", isRecommended},
          {"optionGroupId", str(optionGroupId)},
          {"optionEntityId", str(optionEntityId)}};
}

ItemMd ItemMd::fromJson(const pelmo::Json& map) {
  ItemMd entry;
  entry.item = Item::fromJson(json::object(map, "item"));
  entry.menuId = json::text(map, "menuId");
  entry.menuGroupId = json::text(map, "menuGroupId");
  entry.sno = json::optInteger(map, "sno");
  entry.imageUrl = json::optText(map, "imageUrl");
  entry.imageOverlayUrl = json::optText(map, "imageOverlayUrl");
  entry.data = json::optText(map, "data");
  // A missing or null "options" leaves the list empty; any other non-list value throws in listOf,
  // and one bad option fails the whole entry.
  if (const pelmo::Json* options = json::find(map, "options")) {
    entry.options = json::listOf<ItemOptionMd>(*options);
  }
  entry.comment = json::optText(map, "comment");
  return entry;
}

pelmo::Json ItemMd::toJson() const {
  pelmo::Json optionMaps = pelmo::Json::array();
  for (const ItemOptionMd& option : options) optionMaps.push_back(option.toJson());
  // Only the menu fields are written, not qty, totalOptionsPrice or the selections, so reading
  // this map back gives a line of quantity 1 with nothing selected.
  return {{"menuId", str(menuId)},
          {"menuGroupId", str(menuGroupId)},
          {"sno", sno ? pelmo::Json(*sno) : pelmo::Json()},
          {"imageUrl", str(imageUrl)},
          {"imageOverlayUrl", str(imageOverlayUrl)},
          {"data", str(data)},
          {"item", item.toJson()},
          {"options", optionMaps},
          {"comment", str(comment)}};
}

// Price of one unit's options: with options of 500 and 300 this is 800, whatever qty is.
double ItemMd::optionsUnitPrice() const {
  double sum = 0;
  for (const ItemOptionMd& option : selectedOptions) sum += option.price;
  return sum;
}

void ItemMd::incrementQty(double customQty, bool reset) {
  // Reset puts the line back to quantity 1 and rebuilds the option total for that single unit,
  // keeping the selected options.
  if (reset) {
    qty = 1;
    totalOptionsPrice = optionsUnitPrice();
    return;
  }
  qty += customQty;
  // Adding customQty units adds that many unit option prices: qty 1 with one 500 option plus 2
  // gives qty 3 and 500 + 2 × 500 = 1500.
  totalOptionsPrice += customQty * optionsUnitPrice();
}

void ItemMd::decrementQty() {
  // Takes away one unit and its options' price: qty 3 with a 500 option goes from 1500 to 1000.
  qty -= 1;
  totalOptionsPrice -= optionsUnitPrice();
}

void ItemMd::clearOptions() {
  // Only the chosen options go; selectedOptionCategories is left as it was.
  selectedOptions.clear();
  totalOptionsPrice = 0;
}

void ItemMd::addOption(const ItemOptionMd& option) {
  selectedOptions.push_back(option);
  // The new option is charged once per unit already in the line: at qty 3 a 500 option adds 1500,
  // which keeps the total right whether options come before or after quantity changes.
  totalOptionsPrice += option.price * qty;
}

ItemMd ItemMd::copy() const {
  // Fields not copied take their defaults: qty 1, option total 0, and no options list, comment or
  // selections.
  ItemMd line;
  line.menuId = menuId;
  line.menuGroupId = menuGroupId;
  line.sno = sno;
  line.imageUrl = imageUrl;
  line.imageOverlayUrl = imageOverlayUrl;
  line.data = data;
  line.item = item.copy();
  return line;
}

pelmo::Json ItemMd::cartLine() const {
  pelmo::Json optionLines = pelmo::Json::array();
  for (const ItemOptionMd& option : selectedOptions) {
    // Each option carries the line's qty, not 1, because an option is ordered once per unit of its
    // line.
    optionLines.push_back({{"itemId", str(option.itemId)}, {"qty", qty}});
  }
  return {{"itemId", str(item.itemId)}, {"qty", qty}, {"option", optionLines}};
}

pelmo::Json cartLines(const QList<ItemMd>& basket) {
  pelmo::Json lines = pelmo::Json::array();
  for (const ItemMd& line : basket) lines.push_back(line.cartLine());
  return lines;
}

TenderListPaymentMethodsRes TenderListPaymentMethodsRes::fromJson(const pelmo::Json& map) {
  return {json::text(map, "paymentMethodCode"), json::text(map, "paymentMethodName"),
          json::text(map, "paymentSectionCode"), json::text(map, "paymentSectionName"),
          json::object(map, "properties")};
}

pelmo::Json TenderListPaymentMethodsRes::toJson() const {
  return {{"paymentMethodCode", str(paymentMethodCode)},
          {"paymentMethodName", str(paymentMethodName)},
          {"paymentSectionCode", str(paymentSectionCode)},
          {"paymentSectionName", str(paymentSectionName)},
          {"properties", properties}};
}

pelmo::Json TenderCancelPaymentReq::toJson() const {
  return {{"salesId", str(salesId)},
          {"receiptNo", receiptNo ? str(*receiptNo) : pelmo::Json()},
          {"amount", amount}};
}

namespace {
pelmo::Json optional(const std::optional<QString>& value) {
  return value ? str(*value) : pelmo::Json();
}
}  // namespace

pelmo::Json TenderGetSaleDetailsRes::toJson() const {
  return {{"salesId", str(salesId)},
          {"receiptNo", str(receiptNo)},
          {"storeName", str(storeName)},
          {"storeAddress", str(storeAddress)},
          {"iin", optional(iin)},
          {"totalAmount", totalAmount},
          {"supplyValue", supplyValue},
          {"tax", tax},
          {"salesDate", str(salesDate)},
          {"isCanceled", isCanceled},
          {"isFullRefund", isFullRefund},
          {"cancelType", optional(cancelType)},
          {"crmShiftNo", optional(crmShiftNo)},
          {"crmTicketNo", optional(crmTicketNo)},
          {"salesAccounts", salesAccounts},
          {"salesItems", salesItems}};
}

QString SalesAccountsModel::date() const {
  return asDate(approvalDate);
}

std::optional<TenderListPaymentMethodsRes> SalesAccountsModel::payMethod(
    const QList<TenderListPaymentMethodsRes>& methods) const {
  for (const TenderListPaymentMethodsRes& method : methods) {
    // The first method with a matching code wins; with no match the result is empty.
    if (method.paymentMethodCode == paymentMethodCode) return method;
  }
  return std::nullopt;
}

QString asDate(const QString& compact) {
  // A text shorter than 14 characters, the empty text included, fails before parsing; characters
  // after the 14th are ignored.
  if (compact.size() < 14) throw ModelError("not a date: " + compact.toStdString());
  // The compact form is split into date and time for the pattern: "20261214093005" becomes
  // "20261214 093005" and then "2026.12.14 09:30:05".
  const QString joined = compact.left(8) + QLatin1Char(' ') + compact.mid(8, 6);
  const QDateTime at = QDateTime::fromString(joined, QStringLiteral("yyyyMMdd HHmmss"));
  // A text of the right length that is no real date, such as one with month 13, fails here.
  if (!at.isValid()) throw ModelError("not a date: " + compact.toStdString());
  return at.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

}  // namespace kiosk
