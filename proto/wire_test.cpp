// Golden encodings of the generated messages: the bytes the back office expects
// for values whose encoding is easy to get wrong (negative numbers, doubles,
// flags, wrappers, repeated texts), and tolerance of fields we do not know.
#include <api/v1/inventory.pb.h>
#include <api/v1/items.pb.h>
#include <api/v1/sync_messages.pb.h>
#include <api/v1/table/sales_rows.pb.h>
#include <api/v1/table/snapshots.pb.h>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(WireFormat, EmptyRowAndEmptyContainerEncodeToNothing) {
  EXPECT_EQ(api::v1::table::SalesHistory().SerializeAsString(), "");
  EXPECT_EQ(api::v1::table::AllTables().SerializeAsString(), "");

  api::v1::table::SalesHistory row;
  ASSERT_TRUE(row.ParseFromString(""));
  EXPECT_EQ(row.commondate(), "");
  EXPECT_EQ(row.salesaccountserialnumber(), 0);
  EXPECT_EQ(row.totalamount(), 0.0);
  EXPECT_FALSE(row.taxfreeyn());

  // Fields set to their defaults do not travel either.
  row.set_commondate("");
  row.set_salesaccountserialnumber(0);
  row.set_taxfreeyn(false);
  EXPECT_EQ(row.SerializeAsString(), "");
}

TEST(WireFormat, NegativeInt32TakesTenBytesAndComesBack) {
  api::v1::table::SalesHistory row;
  row.set_salesaccountserialnumber(-1);  // field 38, varint
  const std::string encoded = row.SerializeAsString();
  EXPECT_EQ(encoded,
            bytes({0xB0, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));

  api::v1::table::SalesHistory back;
  ASSERT_TRUE(back.ParseFromString(encoded));
  EXPECT_EQ(back.salesaccountserialnumber(), -1);

  api::v1::ListRevisionItemsRequest::Content request;
  request.set_page_size(-1);  // field 7
  EXPECT_EQ(request.SerializeAsString(),
            bytes({0x38, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
}

TEST(WireFormat, DoubleIsSixtyFourBitLittleEndian) {
  api::v1::VoidBlock::Content content;
  content.set_amount(12000);  // field 5, wire type 1
  EXPECT_EQ(content.SerializeAsString(),
            bytes({0x29, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0xC7, 0x40}));
}

TEST(WireFormat, FlagsAndTextsUseTheirOwnTags) {
  api::v1::PickHistoryItemApp line;
  line.set_is_deleted(true);  // field 10, varint 1
  EXPECT_EQ(line.SerializeAsString(), bytes({0x50, 0x01}));

  // The same barcode lands under different tags in the two stock records.
  api::v1::BalanceItem balance;
  balance.set_barcode("8801");
  api::v1::ItemForInventory item;
  item.set_barcode("8801");
  EXPECT_EQ(balance.SerializeAsString(), bytes({0x4A, 0x04, '8', '8', '0', '1'}));
  EXPECT_EQ(item.SerializeAsString(), bytes({0x22, 0x04, '8', '8', '0', '1'}));

  // Every approval field is a text, the amount included.
  api::v1::table::ApprovalMaster approval;
  approval.set_approval_masterid("A1");
  approval.set_amount("12000");
  EXPECT_EQ(approval.SerializeAsString(),
            bytes({0x0A, 0x02, 'A', '1', 0x4A, 0x05, '1', '2', '0', '0', '0'}));
}

TEST(WireFormat, RepeatedTextsAndEmptyWrappersTravel) {
  api::v1::ItemsDeleteItemRequest::Content content;
  content.add_item_id("I2");
  content.add_item_id("I1");
  content.mutable_store_id();  // an empty wrapper is still sent
  EXPECT_EQ(content.SerializeAsString(),
            bytes({0x0A, 0x02, 'I', '2', 0x0A, 0x02, 'I', '1', 0x12, 0x00}));
}

TEST(WireFormat, EnvelopeCarriesHeaderThenContent) {
  api::v1::LastModified request;
  request.mutable_common()->set_tranno("12345");  // Common field 11
  request.mutable_content()->add_tablenames("Item");
  request.mutable_content()->add_times("1");
  EXPECT_EQ(request.SerializeAsString(),
            bytes({0x0A, 0x07, 0x5A, 0x05, '1', '2', '3', '4', '5',  //
                   0x12, 0x09, 0x0A, 0x04, 'I', 't', 'e', 'm', 0x12, 0x01, '1'}));
}

TEST(WireFormat, UnknownFieldsAreSkipped) {
  // A revision document has no tag 2; one that arrives anyway is ignored.
  api::v1::RevisionItem doc;
  ASSERT_TRUE(doc.ParseFromString(
      bytes({0x0A, 0x01, 'R', 0x12, 0x01, 'x', 0x1A, 0x01, 'N', 0xF8, 0x07, 0x05})));
  EXPECT_EQ(doc.revision_items_id(), "R");
  EXPECT_EQ(doc.name(), "N");

  api::v1::table::AllTables snapshot;
  ASSERT_TRUE(snapshot.ParseFromString(bytes({0xFA, 0x01, 0x00})));  // field 31: a template
  EXPECT_EQ(snapshot.menutemplate_size(), 1);
  ASSERT_TRUE(snapshot.ParseFromString(bytes({0x82, 0x02, 0x00})));  // field 32: unknown
  EXPECT_EQ(snapshot.menutemplate_size(), 0);
}

TEST(WireFormat, InterleavedElementsKeepTheirOrder) {
  api::v1::table::Item a, b;
  a.set_itemid("A");
  b.set_itemid("B");
  api::v1::table::ItemGroup g;
  g.set_itemgroupid("G");
  std::string encoded;
  const auto put = [&encoded](int tag, const google::protobuf::MessageLite& m) {
    encoded += static_cast<char>(0x80 | ((tag << 3) & 0x7F) | 2);
    encoded += static_cast<char>(tag >> 4);
    const std::string body = m.SerializeAsString();
    encoded += static_cast<char>(body.size());
    encoded += body;
  };
  put(17, a);
  put(16, g);
  put(17, b);
  api::v1::table::AllTables snapshot;
  ASSERT_TRUE(snapshot.ParseFromString(encoded));
  ASSERT_EQ(snapshot.item_size(), 2);
  EXPECT_EQ(snapshot.item(0).itemid(), "A");
  EXPECT_EQ(snapshot.item(1).itemid(), "B");
  ASSERT_EQ(snapshot.itemgroup_size(), 1);
}

}  // namespace
