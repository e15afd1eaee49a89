#include "item/Item.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Database/BusinessLogic/testing/CatalogWorld.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "item/testing/ItemPeers.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"

namespace pelmo::item {
namespace {

namespace fs = std::filesystem;
using pelmo::testing::answerOf;
using pelmo::testing::onEngine;

std::string readFile(const fs::path& path) {
  // The string is sized from file_size and filled in binary mode, so embedded NUL and high bytes
  // survive the comparison.
  std::string bytes(fs::file_size(path), '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

struct ItemDomainTest : ::testing::Test {
  pelmo::testing::CatalogWorld world;
  // The process id in the folder name keeps test processes that run at the same time out of each
  // other's files.
  fs::path storage = fs::temp_directory_path() / ("pelmo-items-" + std::to_string(::getpid()));
  std::shared_ptr<pelmo::testing::BackOfficePeer> backOffice =
      std::make_shared<pelmo::testing::BackOfficePeer>();
  std::shared_ptr<pelmo::testing::ObjectStorePeer> objectStore =
      std::make_shared<pelmo::testing::ObjectStorePeer>((storage / "etag.bin").string());
  pelmo::testing::ScopedDomain domain{"item", std::make_shared<Item>()};

  ItemDomainTest() {
    // Anything left over from an earlier run with the same process id is wiped before the folder
    // is recreated.
    fs::remove_all(storage);
    fs::create_directories(storage);
    pelmo::testing::SettingsWorld::prefs().setStoreId("S1");
    // storageFolder, serverRegion and the service slots are engine-thread state, so they are set
    // through onEngine and not from the test thread.
    onEngine([&] {
      storageFolder = storage.string();
      serverRegion.clear();
      setCatalogServer(backOffice);
      setImageStore(objectStore);
    });
  }
  ~ItemDomainTest() override {
    onEngine([] {
      storageFolder.clear();
      serverRegion.clear();
      setCatalogServer(nullptr);
      setImageStore(nullptr);
    });
    std::error_code ignored;
    fs::remove_all(storage, ignored);
  }

  Json call(const std::string& name, Json params = Json::object()) {
    return answerOf([&] { return Pelmo::invoke("item." + name, params); });
  }
  static std::int64_t code(const Json& answer) { return Pelmo::resCode(answer); }
  static std::string message(const Json& answer) { return Pelmo::resMessage(answer); }
  // Downloaded pictures land here followed by their object key, for example
  // storage/images/S1/A_tea.png.
  std::string imageDir() const { return storage.string() + "/images/"; }
};

TEST_F(ItemDomainTest, MenuCommandsAnswerTheKiosksShapes) {
  world.put(world.item("A", "Tea", "0012"));
  world.menuGroup("M2", 2, "T");
  // The groups are inserted out of order; the answer lists M1 (sno 1) before M2 (sno 2). MX
  // belongs to template "OTHER" while the MENU_TEMPLATE setting names T, so MX is left out.
  world.menuGroup("M1", 1, "T");
  world.menuGroup("MX", 0, "OTHER");
  world.menuItem("B1", "M1", 1, "A", R"({"imageUrl":"S1/A_tea.png","extra":1})");
  world.menuItem("B2", "M1", 2, "GONE", R"({"imageOverlayUrl":"o.png","data":"{\"x\":1}"})");
  world.menuItem("B3", "M2", 1, std::nullopt, "");
  world.menuItem("B4", "MX", 1, "A");
  world.setting("APP", "MENU_TEMPLATE", {{1, "T"}});

  const Json groups = call("menuGroupList");
  EXPECT_EQ(code(groups), 200);
  EXPECT_EQ(Pelmo::result(groups), Json::parse(R"([
      {"menuGroupId":"M1","menuGroupName":"Menu M1","sno":1},
      {"menuGroupId":"M2","menuGroupName":"Menu M2","sno":2}])"));

  // B4 sits in MX, so listing without a group gives only B1, B2 and B3.
  const Json all = Pelmo::result(call("menuItemList"));
  ASSERT_EQ(all.size(), 3u);
  // B1's "extra" key is dropped, and the absent overlay and data come out as null. Its item is the
  // full item map of A.
  EXPECT_EQ(all[0].dump(),
            R"({"menuId":"B1","menuGroupId":"M1","sno":1,"imageUrl":"S1/A_tea.png",)"
            R"("imageOverlayUrl":null,"data":null,"item":{"itemId":"A","groupId":"G1",)"
            R"("name":"Tea","price":1000.0,"barcode":"0012","taxApplied":"1",)"
            R"("imageUri":null,"isRecommended":false,"hasItemOptions":false,"soldOut":false}})");
  EXPECT_EQ(all[1]["imageOverlayUrl"], "o.png");
  EXPECT_EQ(all[1]["data"], "{\"x\":1}");
  // An item id that names no item and a button with no item id both give an empty object, not an
  // error.
  EXPECT_EQ(all[1]["item"], Json::object());  // its item is gone
  EXPECT_EQ(all[2]["item"], Json::object());  // no item at all
  EXPECT_TRUE(all[2]["sno"].is_number_integer());

  // Asking for MX by id still answers 200 with an empty list, because the group is outside the
  // template.
  const Json other = call("menuItemList", {{"menuGroupId", "MX"}});
  EXPECT_EQ(code(other), 200);
  EXPECT_EQ(Pelmo::result(other), Json::array());
  EXPECT_EQ(Pelmo::result(call("menuItemList", {{"menuGroupId", "M2"}})).size(), 1u);

  // A button whose JSON is an array rather than an object fails the whole list with 500, and the
  // message contains "DAT".
  world.menuItem("BAD", "M2", 3, "A", "[1,2]");
  const Json broken = call("menuItemList");
  EXPECT_EQ(code(broken), 500);
  EXPECT_NE(message(broken).find("DAT"), std::string::npos);
}

TEST_F(ItemDomainTest, TheTaxFlagFollowsTheRegionAndTheStore) {
  world.put(world.item("A", "Tea"));
  struct Case {
    const char* region;
    std::optional<std::string> taxSection;
    const char* want;
  };
  // Traced cases: an empty region gives "1", and so does KR with no tax section. KZ gives "0" for
  // section "00" and "2" for "01". DEV_KZ behaves like KZ for "00" and gives "2" with no section.
  for (const Case& c : {Case{"", "00", "1"}, Case{"KR", std::nullopt, "1"},
                        Case{"KZ", "00", "0"}, Case{"KZ", "01", "2"}, Case{"DEV_KZ", "00", "0"},
                        Case{"DEV_KZ", std::nullopt, "2"}}) {
    world.db().database().exec("DELETE FROM ST1_STR");
    auto store = world.store();
    store.taxSectionCode = c.taxSection;
    world.db().storeDao().updateOne(store);
    // The region is engine-thread state, so it is changed through onEngine between cases.
    onEngine([&] { serverRegion = c.region; });
    EXPECT_EQ(Pelmo::result(call("getItem", {{"itemId", "A"}}))["taxApplied"], c.want)
        << c.region << " " << c.taxSection.value_or("none");
  }
}

TEST_F(ItemDomainTest, OptionCommands) {
  auto burger = world.item("P", "Burger");
  // Fries is linked to O1 as well, yet its option-group list comes back empty. The burger differs
  // by optionUseTypeCode "P", which also makes getItem report hasItemOptions true.
  burger.optionUseTypeCode = "P";
  world.put(burger);
  auto fries = world.item("N", "Fries");
  world.put(fries);
  world.optionGroup("O1");
  world.link("P", "O1", 1);
  world.link("N", "O1", 1);
  world.option("E1", "O1", "N", 1);
  world.option("E2", "O1", "NOITEM", 2);

  // A missing id, an empty id and a null id all answer code -1 with "id is Empty".
  for (const Json& params : {Json::object(), Json{{"id", ""}}, Json{{"id", nullptr}}}) {
    const Json empty = call("itemOptionGroupList", params);
    EXPECT_EQ(code(empty), -1);
    EXPECT_EQ(message(empty), "id is Empty");
  }
  EXPECT_EQ(Pelmo::result(call("itemOptionGroupList", {{"id", "P"}})), Json::parse(R"({"list":[
      {"optionGroupId":"O1","optionGroupName":"Options O1","requiredYn":true,"selectionCount":2}]})"));
  EXPECT_EQ(Pelmo::result(call("itemOptionGroupList", {{"id", "N"}}))["list"], Json::array());
  EXPECT_EQ(Pelmo::result(call("getItem", {{"itemId", "P"}}))["hasItemOptions"], true);

  const Json entries = Pelmo::result(call("itemOptionItemList", {{"optionGroupId", "O1"}}))["list"];
  ASSERT_EQ(entries.size(), 2u);
  // An entry whose item exists merges its 4 entry keys with the 10-key item map. They share
  // "itemId", so 4 + 10 - 1 = 13 keys.
  EXPECT_EQ(entries[0].size(), 4u + 9u);  // the entry keys and the item map ("itemId" shared)
  EXPECT_EQ(entries[0]["name"], "Fries");
  // E2 points at an item that does not exist, so it keeps only its four entry keys.
  EXPECT_EQ(entries[1], Json::parse(R"({"itemId":"NOITEM","optionGroupId":"O1",
      "optionEntityId":"E2","serialNumber":2})"));
  // Without an optionGroupId the answer is an empty list, not an error.
  EXPECT_EQ(Pelmo::result(call("itemOptionItemList"))["list"], Json::array());
}

TEST_F(ItemDomainTest, LookupCommands) {
  world.group("G1", "Drinks");
  world.put(world.item("A", "Tea 12", "0012"));
  world.put(world.item("B", "Coffee", "1234"));
  auto hidden = world.item("H", "Hidden", "777");
  hidden.hidingYn = true;
  world.put(hidden);

  struct Case {
    Json params;
    std::int64_t code;
    std::string wantId;
  };
  // getItem by barcode "12" answers A, the first of the items whose barcodes contain it. The
  // hidden item is found by its id but not by its barcode. Empty parameters answer 400.
  for (const Case& c : {Case{{{"itemId", "B"}}, 200, "B"}, Case{{{"barcode", "12"}}, 200, "A"},
                        Case{{{"itemId", "H"}}, 200, "H"}, Case{{{"barcode", "777"}}, 404, ""},
                        Case{{{"itemId", "Z"}}, 404, ""}, Case{Json::object(), 400, ""}}) {
    const Json answer = call("getItem", c.params);
    EXPECT_EQ(code(answer), c.code) << c.params;
    if (c.code == 200) {
      EXPECT_EQ(Pelmo::result(answer, "itemId"), c.wantId);
    }
  }
  EXPECT_EQ(message(call("getItem")), "Missing parameters");
  EXPECT_EQ(message(call("getItem", {{"itemId", "Z"}})), "Item not found");

  auto ids = [](const Json& answer) {
    std::vector<std::string> out;
    for (const auto& item : Pelmo::result(answer)) out.push_back(item["itemId"]);
    return out;
  };
  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids(call("listItems", {{"barcode", "12"}})), (Ids{"A", "B"}));
  // Barcode hits first, then name hits; an item found by both comes twice.
  EXPECT_EQ(ids(call("listItems", {{"barcode", "12"}, {"name", "12"}})), (Ids{"A", "B", "A"}));
  // The hidden item H never appears in the lists. A name of "%" gives the same list as no filter.
  EXPECT_EQ(ids(call("listItems")), (Ids{"B", "A"}));
  EXPECT_EQ(ids(call("listItems", {{"name", "%"}})), (Ids{"B", "A"}));
  EXPECT_EQ(Pelmo::result(call("listGroups")), Json::parse(R"([{"id":"G1","name":"Drinks"}])"));

  // Recently used: the "X" items, then the asked-for item, then the card-terminal item.
  world.group("GC", "Card", "C");
  auto card = world.item("K", "Card amount");
  card.saleTypeCode = "C";
  card.itemGroupId = "GC";
  world.put(card);
  auto set = world.item("S", "Set");
  set.saleTypeCode = "S";
  world.put(set);
  // The card item K has sale type C and sits in group GC, which also has type "C". Asking for the
  // set item S puts S and then K at the end of five entries. Asking for A gives one entry fewer.
  const Ids recent = ids(call("listRecentlyUsedItems", {{"itemId", "S"}}));
  ASSERT_EQ(recent.size(), 5u);
  EXPECT_EQ(Ids(recent.end() - 2, recent.end()), (Ids{"S", "K"}));
  EXPECT_EQ(ids(call("listRecentlyUsedItems", {{"itemId", "A"}})).size(), 4u);
}

TEST_F(ItemDomainTest, APictureIsDownloadedOnceThenNotModified) {
  // The explicit length 9 keeps the embedded NUL in the picture's bytes.
  objectStore->objects["S1/A_tea.png"] = std::string("\x89PNG\0data", 9);
  const Json first = call("downloadImage", {{"key", "S1/A_tea.png"}});
  EXPECT_EQ(code(first), 200);
  EXPECT_EQ(message(first), "Downloaded");
  const std::string path = Pelmo::result(first, "path");
  EXPECT_EQ(path, imageDir() + "S1/A_tea.png");
  EXPECT_EQ(readFile(path), std::string("\x89PNG\0data", 9));

  // The local copy now matches the stored object, so the second call answers "Not modified" with
  // the same path and writes nothing.
  const Json second = call("downloadImage", {{"key", "S1/A_tea.png"}});
  EXPECT_EQ(message(second), "Not modified");
  EXPECT_EQ(Pelmo::result(second, "path"), path);

  // Changed bytes in the store make the next call download again and overwrite the file in place.
  objectStore->objects["S1/A_tea.png"] = "new picture";
  EXPECT_EQ(message(call("downloadImage", {{"key", "S1/A_tea.png"}})), "Downloaded");
  EXPECT_EQ(readFile(path), "new picture");
  // Only the picture is left in its folder: the temporary file went by rename.
  EXPECT_EQ(std::distance(fs::directory_iterator(imageDir() + "S1"), fs::directory_iterator()), 1);

  // A key the store does not hold answers 404. A missing key answers 400 before the store is
  // asked.
  const Json missing = call("downloadImage", {{"key", "S1/none.png"}});
  EXPECT_EQ(code(missing), 404);
  EXPECT_EQ(message(missing), "Not found");
  EXPECT_EQ(message(call("downloadImage")), "Key is missing");
  EXPECT_EQ(code(call("downloadImage")), 400);
}

TEST_F(ItemDomainTest, AKeyThatCouldLeaveTheImageFolderTouchesNothing) {
  const fs::path canary = storage / "canary.txt";
  std::ofstream(canary) << "alive";
  fs::create_directories(imageDir() + "S1");
  // Covers parent and dot segments, absolute paths, backslashes, doubled and trailing slashes, the
  // empty key, and newline, DEL and NUL bytes. The last two keys are built with explicit lengths
  // so the NUL stays inside.
  for (const std::string& key :
       {std::string("../canary.txt"), std::string("S1/../../canary.txt"), std::string(".."),
        std::string("/etc/passwd"), canary.string(), std::string("S1\\..\\..\\canary.txt"),
        std::string("S1//x.png"), std::string("./x.png"), std::string("S1/."), std::string(""),
        std::string("S1/x\n.png"), std::string("S1/x\x7f.png"), std::string("S1/x\0.png", 9),
        std::string("S1/")}) {
    objectStore->objects[key] = "overwritten";
    const Json answer = call("downloadImage", {{"key", key}});
    EXPECT_EQ(code(answer), 400) << key;
    EXPECT_EQ(message(answer), "Invalid key") << key;
  }
  // No request reached the store, so every key was refused before the network. The storage folder
  // still holds only the canary and the images folder.
  EXPECT_EQ(objectStore->requests, 0);
  EXPECT_EQ(readFile(canary), "alive");
  EXPECT_EQ(std::distance(fs::directory_iterator(storage), fs::directory_iterator()), 2);
}

TEST_F(ItemDomainTest, SavingWritesLocallyOnlyWhatTheServerAccepted) {
  // A new item: saved on the server first, then stored under the id the server gave.
  const Json created = call("saveItem", {{"name", "Tea"}, {"price", "1500.5"}, {"barcode", "42"}});
  ASSERT_EQ(code(created), 200) << message(created);
  EXPECT_EQ(backOffice->calls, (std::vector<std::string>{"saveItem - 796 - @S1"}));
  const std::string id = Pelmo::result(created, "itemId");
  EXPECT_EQ(id, "SRV1");
  auto stored = world.db().itemDao().findById(id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->sellingPrice, 1500.5);
  EXPECT_EQ(stored->linkCode, std::string(20, '0'));
  EXPECT_EQ(stored->itemUnit, "796");
  EXPECT_EQ(stored->synchronizedYn, false);
  EXPECT_EQ(Pelmo::result(created, "isMarking"), false);

  // A refusal answers the server's error and changes nothing here.
  backOffice->refuse = {"saveItem"};
  // The refusal answers 500 with "GRPC Error: " followed by the peer's text. The stored name stays
  // "Tea", and no item appears under SRV2.
  const Json refused = call("saveItem", {{"itemId", id}, {"name", "Green tea"}, {"itemUnit", "kg"}});
  EXPECT_EQ(code(refused), 500);
  EXPECT_EQ(message(refused).rfind("GRPC Error: ", 0), 0u) << message(refused);
  EXPECT_NE(message(refused).find("saveItem refused"), std::string::npos);
  EXPECT_EQ(world.db().itemDao().findById(id)->itemName, "Tea");
  EXPECT_FALSE(world.db().itemDao().findById("SRV2"));
  backOffice->refuse.clear();

  // A re-save without a unit sets "796" again; an unparsable price counts as none; the
  // marking flag writes the link code.
  ASSERT_EQ(code(call("saveItem", {{"itemId", id}, {"itemUnit", "kg"}})), 200);
  EXPECT_EQ(world.db().itemDao().findById(id)->itemUnit, "kg");
  // A unit of "kg" sticks until a save without a unit sets "796" again. The price "12a" does not
  // parse, so 1500.5 is kept. isMarking true turns the link code into "01" followed by eighteen
  // zeros.
  const Json resaved =
      call("saveItem", {{"itemId", id}, {"price", "12a"}, {"isMarking", true}});
  ASSERT_EQ(code(resaved), 200);
  stored = world.db().itemDao().findById(id);
  EXPECT_EQ(stored->itemUnit, "796");
  EXPECT_EQ(stored->sellingPrice, 1500.5);
  EXPECT_EQ(stored->linkCode, "01" + std::string(18, '0'));
  EXPECT_EQ(Pelmo::result(resaved, "isMarking"), true);
}

TEST_F(ItemDomainTest, PicturesOfAnItemReachTheServer) {
  auto tea = world.item("A", "Tea");
  tea.imageUrl = "S1/A_old.png";
  world.put(tea);
  auto web = world.item("W", "Web");
  web.imageUrl = "https://cdn.example/w.png";
  world.put(web);

  // Dropping the picture deletes the old object key on the server before saving with an empty
  // imageUri.
  const Json dropped = call("saveItem", {{"itemId", "A"}, {"deleteImage", true}});
  ASSERT_EQ(code(dropped), 200);
  EXPECT_EQ(Pelmo::result(dropped, "imageUri"), "");
  EXPECT_EQ(backOffice->calls,
            (std::vector<std::string>{"deleteImage S1/A_old.png", "saveItem A 796  @S1"}));

  backOffice->calls.clear();
  // W's picture is a web address, so no deleteImage call is made; only the save is recorded.
  ASSERT_EQ(code(call("saveItem", {{"itemId", "W"}, {"deleteImage", true}})), 200);
  EXPECT_EQ(backOffice->calls, (std::vector<std::string>{"saveItem W 796  @S1"}));

  backOffice->calls.clear();
  // The upload saves the item first, then uploads 3 bytes under storeId/itemId_fileName, here S1 +
  // "/" + A + "_" + tea.png = S1/A_tea.png. It then saves again with that key.
  const Json uploaded = call("saveItem", {{"itemId", "A"},
                                          {"imageFilename", "tea.png"},
                                          {"imageData", Json::binary({1, 2, 3})}});
  ASSERT_EQ(code(uploaded), 200) << message(uploaded);
  EXPECT_EQ(Pelmo::result(uploaded, "imageUri"), "S1/A_tea.png");
  EXPECT_EQ(backOffice->calls,
            (std::vector<std::string>{"saveItem A 796  @S1", "uploadImage S1/A_tea.png 3",
                                      "saveItem A 796 S1/A_tea.png @S1"}));
  EXPECT_EQ(world.db().itemDao().findById("A")->imageUrl, "S1/A_tea.png");

  // A refused upload keeps what the first save stored.
  backOffice->refuse = {"uploadImage"};
  // imageData given as a JSON array of numbers is accepted like binary data. The upload is refused
  // after the first save has stored the new name, so the name changes while the old picture key
  // stays.
  const Json refused = call("saveItem", {{"itemId", "A"},
                                         {"name", "Black tea"},
                                         {"imageFilename", "b.png"},
                                         {"imageData", Json::array({7})}});
  EXPECT_EQ(message(refused).rfind("uploadImage: ", 0), 0u) << message(refused);
  EXPECT_EQ(world.db().itemDao().findById("A")->itemName, "Black tea");
  EXPECT_EQ(world.db().itemDao().findById("A")->imageUrl, "S1/A_tea.png");
}

TEST_F(ItemDomainTest, AFileNameThatWouldBendTheKeyIsRefusedBeforeTheServer) {
  world.put(world.item("A", "Tea"));
  // Path separators, "..", backslashes and control characters in the file name are each refused
  // with 400, and the peer records no call.
  for (const std::string& name : {std::string("../x.png"), std::string("a/b.png"),
                                  std::string("a\\b.png"), std::string("..png"),
                                  std::string("a\tb.png")}) {
    const Json answer = call("saveItem", {{"itemId", "A"},
                                          {"imageFilename", name},
                                          {"imageData", Json::binary({1})}});
    EXPECT_EQ(code(answer), 400) << name;
    EXPECT_EQ(message(answer), "Invalid imageFilename");
  }
  EXPECT_TRUE(backOffice->calls.empty());
}

TEST_F(ItemDomainTest, ADuplicateBarcodeIsAnExactMatchWithAnotherVisibleItem) {
  world.put(world.item("A", "Tea", "4711"));
  auto hidden = world.item("H", "Hidden", "999");
  hidden.hidingYn = true;
  world.put(hidden);
  struct Case {
    Json params;
    std::int64_t code;
  };
  // Only an exact barcode match on another visible item counts as a duplicate. Matching one's own
  // barcode, containing it as a substring, matching a hidden item's barcode, or a blank barcode
  // are all accepted.
  for (const Case& c : {Case{{{"barcode", "4711"}}, 500},
                        Case{{{"itemId", "A"}, {"barcode", "4711"}}, 200},  // its own barcode
                        Case{{{"barcode", "471"}}, 200},                    // contained only
                        Case{{{"barcode", "999"}}, 200},                    // hidden item
                        Case{{{"barcode", "  "}}, 200}}) {
    const Json answer = call("saveItem", c.params);
    EXPECT_EQ(code(answer), c.code) << c.params << " " << message(answer);
    if (c.code == 500) {
      EXPECT_EQ(message(answer), "Duplicate barcode");
    }
  }
}

TEST_F(ItemDomainTest, DeletingItemsAndEditingGroups) {
  auto tea = world.item("A", "Tea");
  tea.imageUrl = "S1/A_tea.png";
  world.put(tea);
  EXPECT_EQ(message(call("deleteItem")), "Missing parameters");
  EXPECT_EQ(code(call("deleteItem", {{"itemId", "Z"}})), 404);

  // A refused delete answers the gRPC error and leaves the row in place.
  backOffice->refuse = {"deleteItem"};
  const Json refused = call("deleteItem", {{"itemId", "A"}});
  EXPECT_EQ(message(refused).rfind("GRPC Error: ", 0), 0u);
  EXPECT_TRUE(world.db().itemDao().findById("A"));
  backOffice->refuse.clear();
  backOffice->calls.clear();
  // A successful delete removes the item's picture key on the server before the item, then the
  // local row, and answers an empty object.
  EXPECT_EQ(Pelmo::result(call("deleteItem", {{"itemId", "A"}})), Json::object());
  EXPECT_FALSE(world.db().itemDao().findById("A"));
  EXPECT_EQ(backOffice->calls,
            (std::vector<std::string>{"deleteImage S1/A_tea.png", "deleteItem A"}));

  // Groups: a new one takes the server's id; a refusal leaves the table as it was.
  const Json created = call("updateItemGroup", {{"itemGroupName", "Drinks"}});
  ASSERT_EQ(code(created), 200) << message(created);
  const std::string id = Pelmo::result(created, "itemGroupId");
  EXPECT_EQ(Pelmo::result(created), Json({{"itemGroupId", id}, {"itemGroupName", "Drinks"}}));
  auto group = world.db().itemGroupDao().findById(id);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->itemGroupTypeCode, "S");

  // Refused save and delete both leave the stored name "Drinks" unchanged.
  backOffice->refuse = {"saveItemGroup", "deleteItemGroup"};
  EXPECT_EQ(message(call("updateItemGroup", {{"itemGroupId", id}, {"itemGroupName", "Food"}}))
                .rfind("GRPC Error: ", 0),
            0u);
  EXPECT_EQ(message(call("deleteItemGroup", {{"itemGroupId", id}})).rfind("GRPC Error: ", 0), 0u);
  EXPECT_EQ(world.db().itemGroupDao().findById(id)->itemGroupName, "Drinks");
  backOffice->refuse.clear();

  ASSERT_EQ(code(call("updateItemGroup", {{"itemGroupId", id}, {"itemGroupName", "Food"}})), 200);
  EXPECT_EQ(world.db().itemGroupDao().findById(id)->itemGroupName, "Food");
  EXPECT_EQ(Pelmo::result(call("deleteItemGroup", {{"itemGroupId", id}})), Json::object());
  EXPECT_FALSE(world.db().itemGroupDao().findById(id));
  // Deleting an unknown group still answers 200 and still reaches the server, recorded with "-"
  // where the id would be.
  EXPECT_EQ(code(call("deleteItemGroup", {{"itemGroupId", "none"}})), 200);
  EXPECT_EQ(backOffice->calls.back(), "deleteItemGroup -");
}

TEST_F(ItemDomainTest, BadInputAndAMissingDatabaseAnswerErrors) {
  world.put(world.item("A", "Tea"));
  struct Case {
    const char* method;
    Json params;
    const char* inMessage;
  };
  // A parameter of the wrong kind answers 500 with the parameter's name in the message. Parameters
  // given as an array instead of an object answer 500 with "map". None of these calls reached the
  // server.
  for (const Case& c : {Case{"listItems", {{"isRecommended", "yes"}}, "isRecommended"},
                        Case{"saveItem", {{"itemId", "A"}, {"isRecommended", "yes"}}, "isRecommended"},
                        Case{"getItem", {{"itemId", 7}}, "itemId"},
                        Case{"saveItem", {{"imageFilename", "a.png"}, {"imageData", "x"}}, "imageData"},
                        Case{"menuGroupList", Json::array({1}), "map"}}) {
    const Json answer = call(c.method, c.params);
    EXPECT_EQ(code(answer), 500) << c.method << " " << c.params;
    EXPECT_NE(message(answer).find(c.inMessage), std::string::npos) << message(answer);
  }
  EXPECT_TRUE(backOffice->calls.empty());
  EXPECT_EQ(code(call("noSuchMethod")), 501);

  // With the database slot emptied, each of the thirteen commands answers 500 with the same
  // message. That includes downloadImage, which otherwise needs only the store.
  posDatabaseSlot.set(nullptr);
  for (const char* method :
       {"listGroups", "updateItemGroup", "deleteItemGroup", "listItems", "listRecentlyUsedItems",
        "getItem", "downloadImage", "saveItem", "deleteItem", "menuGroupList", "menuItemList",
        "itemOptionGroupList", "itemOptionItemList"}) {
    // Every command gets the parameters it would need, so the failure comes from the closed
    // database and not from a missing parameter. Neither peer sees a request.
    const Json answer = call(method, {{"itemId", "A"}, {"key", "S1/a.png"}, {"id", "A"}});
    EXPECT_EQ(code(answer), 500) << method;
    EXPECT_EQ(message(answer), "The POS database is not open") << method;
  }
  EXPECT_TRUE(backOffice->calls.empty());
  EXPECT_EQ(objectStore->requests, 0);
}

}  // namespace
}  // namespace pelmo::item
