// The back office's catalogue and picture calls: the rows and requests the server client
// sends, the ids it answers, and refusals, against the back-office simulator; and the item
// domain's "item.saveItem" reaching the simulator through the installed client.
#include <api/v1/items.pb.h>
#include <api/v1/sync_messages.pb.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "BackOfficeCallsFixture.h"
#include "Database/BusinessLogic/testing/CatalogWorld.h"
#include "Database/Dao/ItemDao.h"
#include "grpc/GRpcException.h"

namespace pelmo::testing {
namespace {

using api::v1::table::Item;
using api::v1::table::ItemGroup;

// These full method paths are the keys the simulator stores scripts, standing replies and received
// requests under. A wrong key reads as nothing received.
constexpr const char* kUpdateItem = "/api.v1.ItemsService/ItemsUpdateItem";
constexpr const char* kDeleteItem = "/api.v1.ItemsService/ItemsDeleteItem";
constexpr const char* kUpdateGroup = "/api.v1.ItemsService/ItemsUpdateItemGroup";
constexpr const char* kDeleteGroup = "/api.v1.ItemsService/ItemsDeleteItemGroup";
constexpr const char* kUploadImage = "/api.v1.CommonService/UploadImage";
constexpr const char* kDeleteImage = "/api.v1.CommonService/DeleteImage";

class ItemCallsTest : public BackOfficeCallsTest {
 protected:
  // Installs a standing reply whose content holds a single item carrying only the given id. The
  // tests expect the save to return that id.
  void answerItemId(const std::string& id) {
    api::v1::ItemsUpdateItemResponse reply;
    reply.mutable_content()->add_item()->set_itemid(id);
    sim_.setReply(kUpdateItem, reply);
  }
  // The returned string is the id the back office answered. The tests below rely on the call's
  // GRpcException or runtime_error reaching them.
  std::string saveItem(entity::Item item) {
    return awaitOnEngine(gRpcClient().saveItem(std::move(item), "S1"));
  }
};

// The domain call must reach the simulator as exactly one accepted request. That request carries
// an empty item id, and afterwards the local row must be found under the server's id SRV-7.
TEST_F(ItemCallsTest, SaveItemThroughTheItemDomainReachesTheBackOffice) {
  // Must live through the whole test, because the lookup at its end reads world.db().
  CatalogWorld world;
  answerItemId("SRV-7");
  // Capture starts before the call so the save's log lines are in it.
  LogCapture log;

  // The price goes in as the text "1500.5" and must arrive in the row as the double 1500.5.
  const Json answer =
      call("item.saveItem", {{"name", "Tea"}, {"price", "1500.5"}, {"barcode", "42"}});
  ASSERT_EQ(Pelmo::resCode(answer), 200) << answer.dump();

  const auto received = sim_.received(kUpdateItem);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].accepted);
  const auto request = received[0].as<api::v1::ItemsUpdateItemRequest>();
  EXPECT_EQ(request.common().targetpackage(), "g00.items.v1");
  EXPECT_EQ(request.common().targetapi(), "updateItem");
  EXPECT_EQ(request.content().store_id().value(), "S1");
  ASSERT_EQ(request.content().item_size(), 1);
  const Item& row = request.content().item(0);
  EXPECT_EQ(row.itemid(), "");
  EXPECT_EQ(row.itemname(), "Tea");
  EXPECT_EQ(row.sellingprice(), 1500.5);
  EXPECT_EQ(row.barcode(), "42");
  EXPECT_EQ(row.storeid(), "S1");

  // The local row exists only under the id the server gave.
  const auto stored = onEngine([&] { return world.db().itemDao().findById("SRV-7"); });
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->itemName, "Tea");

  const auto lines = log.lines();
  // True when any captured line contains the text anywhere.
  auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  };
  EXPECT_TRUE(has("+++ Save item >>>"));
  EXPECT_TRUE(has("+++ Save item >>> SUCCESS"));
}

// An item with every column null goes out with the client's defaults. A filled item goes out with
// its own values, except the columns noted below, which keep their defaults: itemCode "C1" is sent
// as "", and inventoryQuantity 5 as 0.
TEST_F(ItemCallsTest, NullColumnsAreSentWithTheirDefaults) {
  answerItemId("X");
  ASSERT_EQ(saveItem(entity::Item{}), "X");
  const Item empty = last<api::v1::ItemsUpdateItemRequest>(kUpdateItem).content().item(0);

  entity::Item full;
  full.itemId = "I1";
  full.priceTypeCode = "O";
  full.saleTypeCode = "S";
  full.cost = 2.5;
  full.kitchenPrinterOutputYn = false;
  full.linkCode = "0100000000000000000A";
  full.itemUnit = "kg";
  full.marginPercent = 12.5;
  // Columns the back office does not take from a terminal.
  full.itemCode = "C1";
  full.inventoryQuantity = 5;
  full.isUseInventory = true;
  full.unitCount = 2;
  full.synchronizedYn = true;
  saveItem(full);
  const Item sent = last<api::v1::ItemsUpdateItemRequest>(kUpdateItem).content().item(0);

  // Field names as the proto declares them, with the expected text for the empty row and for the
  // filled row.
  struct Case {
    const char* field;
    std::string whenNull, whenSet;
  };
  // Renders a scalar field by reflection so one table can compare strings, bools and doubles. A
  // double prints with six decimals, so 12.5 becomes "12.500000". Other types give "?", which no
  // expected value matches.
  auto text = [](const Item& row, const char* field) {
    const auto* descriptor = Item::descriptor()->FindFieldByName(field);
    const auto* reflection = row.GetReflection();
    switch (descriptor->cpp_type()) {
      case google::protobuf::FieldDescriptor::CPPTYPE_STRING:
        return reflection->GetString(row, descriptor);
      case google::protobuf::FieldDescriptor::CPPTYPE_BOOL:
        return std::string(reflection->GetBool(row, descriptor) ? "true" : "false");
      case google::protobuf::FieldDescriptor::CPPTYPE_DOUBLE:
        return std::to_string(reflection->GetDouble(row, descriptor));
      default:
        return std::string("?");
    }
  };
  // For example, kitchenPrinterOutputYn defaults to true, so only the filled row's false shows
  // that a set value wins. linkCode defaults to twenty '0' characters.
  const Case cases[] = {
      {"itemId", "", "I1"},
      {"saleTypeCode", "X", "S"},
      {"cost", "0.000000", "2.500000"},
      {"openPriceYn", "false", "true"},
      {"applyTax0Yn", "0", "0"},
      {"applyDiscountYn", "false", "false"},
      {"stateCode", "00", "00"},
      {"kitchenPrinterOutputYn", "true", "false"},
      {"priceTypeCode", "L", "O"},
      {"optionUseTypeCode", "N", "N"},
      {"operationTypeCode", "0", "0"},
      {"linkCode", std::string(20, '0'), "0100000000000000000A"},
      {"storeId", "S1", "S1"},
      {"itemUnit", "796", "kg"},
      {"marginPercent", "0.000000", "12.500000"},
      {"inventoryQuantity", "0.000000", "0.000000"},
      {"itemCode", "", ""},
      {"isUseInventory", "false", "false"},
      {"unitCount", "0.000000", "0.000000"},
      {"linkInfo", "", ""},
      {"serverLastRevisionDatetime", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(empty, c.field), c.whenNull) << c.field;
    EXPECT_EQ(text(sent, c.field), c.whenSet) << c.field;
  }
}

TEST_F(ItemCallsTest, DeleteGroupAndPictureCallsSendTheirRequests) {
  entity::ItemGroup group;
  group.itemGroupName = "Drinks";
  ItemGroup answered;
  answered.set_itemgroupid("G7");
  api::v1::ItemsUpdateItemGroupResponse withGroup;
  *withGroup.mutable_content()->mutable_itemgroup() = answered;
  sim_.setReply(kUpdateGroup, withGroup);
  // The answer is the id from the reply's group, "G7", while the request sent below carries an
  // empty id.
  EXPECT_EQ(awaitOnEngine(gRpcClient().saveItemGroup(group, "S1")), "G7");
  const auto saved = last<api::v1::ItemsUpdateItemGroupRequest>(kUpdateGroup);
  EXPECT_EQ(saved.common().targetapi(), "updateItemGroup");
  EXPECT_EQ(saved.content().store_id().value(), "S1");
  const ItemGroup& row = saved.content().itemgroup();
  EXPECT_EQ(row.itemgroupid(), "");
  EXPECT_EQ(row.itemgroupname(), "Drinks");
  // For a group given only a name, the client fills in type "S", state "00" and operation "0".
  EXPECT_EQ(row.itemgrouptypecode(), "S");
  EXPECT_EQ(row.statecode(), "00");
  EXPECT_EQ(row.operationtypecode(), "0");
  EXPECT_EQ(row.storeid(), "S1");
  EXPECT_EQ(row.upperitemgroupid(), "");

  // A reply with no group still succeeds, yielding an empty id. An item save in the same case
  // throws instead, as the last test shows.
  sim_.setReply(kUpdateGroup, api::v1::ItemsUpdateItemGroupResponse());
  EXPECT_EQ(awaitOnEngine(gRpcClient().saveItemGroup(group, "S1")), "");

  // Deleting an item that was never saved still sends exactly one id, the empty string.
  awaitOnEngine(gRpcClient().deleteItem(entity::Item{}, "S1"));
  const auto deletedItem = last<api::v1::ItemsDeleteItemRequest>(kDeleteItem);
  EXPECT_EQ(deletedItem.common().targetpackage(), "g00.items.v1");
  EXPECT_EQ(deletedItem.common().targetapi(), "deleteItem");
  ASSERT_EQ(deletedItem.content().item_id_size(), 1);
  EXPECT_EQ(deletedItem.content().item_id(0), "");
  EXPECT_EQ(deletedItem.content().store_id().value(), "S1");

  awaitOnEngine(gRpcClient().deleteItemGroup(entity::ItemGroup{}, "S2"));
  const auto deletedGroup = last<api::v1::ItemsDeleteItemGroupRequest>(kDeleteGroup);
  EXPECT_EQ(deletedGroup.common().targetapi(), "deleteItemGroup");
  // The group id is a wrapper message and stays present even when its value is empty.
  EXPECT_TRUE(deletedGroup.content().has_item_group_id());
  EXPECT_EQ(deletedGroup.content().item_group_id().value(), "");
  EXPECT_EQ(deletedGroup.content().store_id().value(), "S2");

  // The bytes contain a zero byte, so the length is given explicitly. The upload must carry all
  // six unchanged, typed application/octet-stream whatever the file name.
  const std::string bytes("\x89PNG\0\xff", 6);
  awaitOnEngine(gRpcClient().uploadImage("S1/I1_tea.png", "tea.png", bytes));
  const auto upload = last<api::v1::S3Upload>(kUploadImage);
  EXPECT_EQ(upload.common().targetpackage(), "g00.common.v1");
  EXPECT_EQ(upload.common().targetapi(), "uploadImage");
  EXPECT_EQ(upload.content().contenttype(), "application/octet-stream");
  EXPECT_EQ(upload.content().key(), "S1/I1_tea.png");
  EXPECT_EQ(upload.content().filename(), "tea.png");
  EXPECT_EQ(upload.content().content(), bytes);

  awaitOnEngine(gRpcClient().deleteImage("S1/I1_tea.png"));
  const auto removed = last<api::v1::S3File>(kDeleteImage);
  EXPECT_EQ(removed.common().targetapi(), "deleteImage");
  // Comparing serialized bytes against a message with only the key set shows that no other content
  // field was sent.
  api::v1::S3File::Content onlyKey;
  onlyKey.set_key("S1/I1_tea.png");
  EXPECT_EQ(removed.content().SerializeAsString(), onlyKey.SerializeAsString());
}

// Each call's failure must be thrown as a GRpcException carrying the reply's code and message, and
// logged as "+++ <label> >>> FAIL". The failure is either a scripted refusal or a reply with an
// empty body.
TEST_F(ItemCallsTest, ARefusalOrAReplyWithoutHeaderThrowsTheRepliesCode) {
  struct Case {
    const char* name;
    const char* method;
    backoffice::Step step;
    std::function<void()> run;
    std::string code, message, label;
  };
  auto refused = [](const char* code, const char* message) {
    backoffice::Step step;
    step.resCode = code;
    step.resMessage = message;
    return step;
  };
  // The cases expect this empty reply to throw with an empty code and an empty message.
  backoffice::Step noHeader;
  noHeader.reply = "";
  // Per these cases, the numeric codes "16" and "14" arrive as "EC0001" and "EC9999", while "E100"
  // and "E3" pass through unchanged.
  const Case cases[] = {
      {"saveItem", kUpdateItem, refused("E100", "bad item"),
       [] { awaitOnEngine(gRpcClient().saveItem(entity::Item{}, "S1")); }, "E100", "bad item",
       "Save item"},
      {"deleteItem", kDeleteItem, refused("16", "who?"),
       [] { awaitOnEngine(gRpcClient().deleteItem(entity::Item{}, "S1")); }, "EC0001", "who?",
       "Delete item"},
      {"saveItemGroup", kUpdateGroup, noHeader,
       [] { awaitOnEngine(gRpcClient().saveItemGroup(entity::ItemGroup{}, "S1")); }, "", "",
       "Save itemGroup"},
      {"deleteItemGroup", kDeleteGroup, refused("14", "later"),
       [] { awaitOnEngine(gRpcClient().deleteItemGroup(entity::ItemGroup{}, "S1")); }, "EC9999",
       "later", "Delete itemGroup"},
      {"uploadImage", kUploadImage, refused("E3", "full"),
       [] { awaitOnEngine(gRpcClient().uploadImage("k/a.png", "a.png", "x")); }, "E3", "full",
       "Upload image (k/a.png)"},
      {"deleteImage", kDeleteImage, noHeader,
       [] { awaitOnEngine(gRpcClient().deleteImage("k/a.png")); }, "", "",
       "Delete image (k/a.png)"},
  };
  for (const Case& c : cases) {
    // Queues this case's step for its method. nextStep hands it to the next call of that method,
    // which is the run below.
    sim_.script(c.method, {c.step});
    // A fresh capture per case, so a FAIL line from an earlier case cannot satisfy this one.
    LogCapture log;
    try {
      c.run();
      ADD_FAILURE() << c.name << " succeeded";
    } catch (const GRpcException& error) {
      EXPECT_EQ(error.code(), c.code) << c.name;
      EXPECT_EQ(error.message(), c.message) << c.name;
    }
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find("+++ " + c.label + " >>> FAIL") != std::string::npos;
    })) << c.name;
  }
}

TEST_F(ItemCallsTest, AnAcceptedSaveWithoutItemIsAnErrorOfItsOwn) {
  CatalogWorld world;
  // The standing reply: a success header and no item.
  try {
    saveItem(entity::Item{});
    ADD_FAILURE() << "an id out of nothing";
  } catch (const GRpcException&) {
    ADD_FAILURE() << "reported as a server refusal";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no item"), std::string::npos) << error.what();
  }

  // Through the domain, the same error becomes a 500 whose message contains "no item".
  const Json answer = call("item.saveItem", {{"name", "Tea"}});
  EXPECT_EQ(Pelmo::resCode(answer), 500);
  EXPECT_NE(Pelmo::resMessage(answer).find("no item"), std::string::npos) << answer.dump();
}

}  // namespace
}  // namespace pelmo::testing
