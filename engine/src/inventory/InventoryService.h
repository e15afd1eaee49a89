// Request contents and reply maps of the back office's inventory calls.
//
// The builders fill the content message of one call: the store id and the store terminal id
// of the current pairing (read from the preferences at every call, so a kiosk paired with
// another store never sends the old store's ids), the call's arguments, and the document
// lines turned into wire lines. The converters turn reply lists into lists of fresh maps in
// the reply's order, with the keys the engine's clients read.
//
// Lines are lists of maps whose values must be of the kind each key states (texts, real
// numbers, flags); a missing or null key takes its default. A value of another kind, a
// line that is not a map or lines that are not a list throw std::invalid_argument naming
// the line and the key, before anything is sent. Holds no state; engine thread (the
// preferences are the engine's).
#pragma once

#include <api/v1/inventory.pb.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "pelmo/Json.h"

namespace pelmo::inventory {

class InventoryService {
 public:
  // Picking types of the two pick-history documents.
  static constexpr std::string_view kAcceptance = "020000";
  static constexpr std::string_view kWriteOff = "030200";

  // The client-facing document type and the wire pick state: "D" is sent as "0000", any
  // other type as "0900"; "0900" reads back as "C", anything else as "D".
  static std::string pickStateOf(std::string_view type);
  static std::string typeOf(std::string_view pickState);

  // --- Items for inventory work and stock-taking (revision) documents.
  api::v1::ItemForInventoryRequest::Content itemForInventoryRequestData(
      std::string itemId, std::string barcode, std::string name, std::string itemGroupId,
      std::string storePlaceId) const;
  api::v1::DetailRevisionItemsRequest::Content detailRevisionItemsRequestData(
      std::string revisionItemsId) const;
  api::v1::AddRevisionItemRequest::Content addRevisionItemRequestData(
      std::string date, std::string type, std::string name, std::string docId, std::string subId,
      std::string storePlaceId, std::string upperRevisionItemsId, const Json& lines) const;
  api::v1::UpdateRevisionItemRequest::Content updateRevisionItemRequestData(
      std::string date, std::string type, std::string name, std::string revisionItemsId,
      std::string docId, std::string subId, std::string storePlaceId,
      std::string upperRevisionItemsId, const Json& lines) const;
  api::v1::DeleteRevisionItemRequest::Content deleteRevisionItemRequestData(
      std::string revisionItemsId) const;
  api::v1::ListRevisionItemsRequest::Content listRevisionItemsRequestData(
      std::string startDate, std::string endDate, std::string type, std::int32_t pageIndex,
      std::int32_t pageSize) const;
  api::v1::ListRevisionItemsByDocIdRequest::Content ListRevisionItemsByDocIdRequestData(
      std::string type, std::string docId, std::int32_t pageIndex, std::int32_t pageSize) const;
  api::v1::ListRevisionItemsBySubIdRequest::Content listRevisionItemsBySubIdRequestData(
      std::string docId, std::string subId) const;

  static Json itemForInventoryResponseItemsData(
      const google::protobuf::RepeatedPtrField<api::v1::ItemForInventory>& items);
  static Json detailRevisionItemsResponseItemsData(
      const google::protobuf::RepeatedPtrField<api::v1::RevisionItemDetail>& items);
  // The document maps of the three revision lists.
  static Json listRevisionItemsResponseItemsData(
      const google::protobuf::RepeatedPtrField<api::v1::RevisionItem>& items);

  // --- Suppliers, write-offs, acceptances and balances.
  api::v1::ListSupplierRequest::Content listSupplierRequestData() const;
  api::v1::AddSupplierRequest::Content addSupplierRequestData(std::string name) const;
  api::v1::UpdateSupplierRequest::Content updateSupplierRequestData(std::string supplierId,
                                                                    std::string name) const;
  api::v1::DeleteSupplierRequest::Content deleteSupplierRequestData(std::string supplierId) const;
  api::v1::ListPickHistoryAppRequest::Content ListPickHistoryAppRequestData(
      std::string startDate, std::string endDate, std::string pickState,
      std::string_view pickingType, std::int32_t pageIndex, std::int32_t pageSize) const;
  api::v1::AddPickHistoryAppRequest::Content AddPickHistoryAppRequestData(
      std::string pickState, std::string_view pickingType, std::string name, std::string supplierId,
      std::string storePlaceId, const Json& lines) const;
  api::v1::UpdatePickHistoryAppRequest::Content UpdatePickHistoryAppRequestData(
      std::string documentId, std::string pickState, std::string_view pickingType, std::string name,
      std::string supplierId, std::string storePlaceId, const Json& lines) const;
  api::v1::DeletePickHistoryAppRequest::Content DeletePickHistoryAppRequestData(
      std::string documentId) const;
  api::v1::ReadPickHistoryItemAppRequest::Content ReadPickHistoryItemAppRequestData(
      std::string documentId) const;
  api::v1::BalanceItemRequest::Content balanceItemsRequestData(
      std::string itemId, std::string itemGroupId, std::string name, std::string barcode,
      std::string storePlaceId, std::int32_t pageIndex, std::int32_t pageSize) const;

  static Json listSupplierResponseItemsData(
      const google::protobuf::RepeatedPtrField<api::v1::Supplier>& items);
  // Document list maps; `idKey` names the document id ("writeOffItemsId" or
  // "acceptanceItemsId").
  static Json ListPickHistoryAppResponseItemsData(
      const google::protobuf::RepeatedPtrField<api::v1::PickHistoryApp>& items,
      std::string_view idKey);
  static Json ReadPickHistoryItemAppResponseItemsData(
      const google::protobuf::RepeatedPtrField<api::v1::PickHistoryItemApp>& items);
  static Json balanceItemsResponseItemsData(
      const google::protobuf::RepeatedPtrField<api::v1::BalanceItem>& items);

  // The ids of the current pairing; "" when none is set.
  static std::string _getStoreId();
  static std::string _getStoreTerminalId();
};

}  // namespace pelmo::inventory
