#include "grpc/WireParseSplit.h"

#include <api/v1/table/snapshots.pb.h>
#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

#include <string>

namespace pelmo {
namespace {

using api::v1::table::AllTables;

std::string snapshotBytes(int items) {
  AllTables snapshot;
  snapshot.add_itemgroup()->set_itemgroupid("G-1");
  for (int i = 0; i < items; ++i) {
    auto* item = snapshot.add_item();
    item->set_itemid("I-" + std::to_string(i));
    item->set_itemname("메뉴 " + std::to_string(i));
    snapshot.add_itemoption()->set_itemoptionid("O-" + std::to_string(i));
  }
  snapshot.add_menutemplate()->set_menutemplateid("M-1");
  return snapshot.SerializeAsString();
}

class WireParseSplitTest : public ::testing::Test {
 protected:
  asio::thread_pool workers_{3};
  google::protobuf::Arena arena_;
};

TEST_F(WireParseSplitTest, RunsDecodeToTheSameMessageAsTheWhole) {
  const std::string bytes = snapshotBytes(50);
  for (std::size_t perRun : {1u, 3u, 7u, 1000u}) {
    SCOPED_TRACE(perRun);
    const AllTables* split = parseWireSplit<AllTables>(bytes, arena_, workers_, perRun);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->SerializeAsString(), bytes) << "same elements in the same order";
    EXPECT_EQ(split->item(49).itemname(), "메뉴 49");
  }
  EXPECT_NE(parseWireSplit<AllTables>("", arena_, workers_, 2), nullptr);
}

TEST_F(WireParseSplitTest, ABadRunFailsTheWhole) {
  google::protobuf::LogSilencer quiet;  // the parser logs the bad text field
  std::string bytes = snapshotBytes(20);
  // Cut inside the last element, and garble a text in the middle.
  EXPECT_EQ(parseWireSplit<AllTables>(bytes.substr(0, bytes.size() - 1), arena_, workers_, 4),
            nullptr);
  const std::size_t at = bytes.find("메뉴 10");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = static_cast<char>(0xff);
  EXPECT_EQ(parseWireSplit<AllTables>(bytes, arena_, workers_, 4), nullptr);
}

TEST_F(WireParseSplitTest, AnyOtherTopLevelDecodesAsAWhole) {
  // A varint field this build does not know: no plain run of elements.
  const std::string bytes = snapshotBytes(5) + std::string("\xb8\x06\x01", 3);
  const AllTables* split = parseWireSplit<AllTables>(bytes, arena_, workers_, 2);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->item_size(), 5);
}

}  // namespace
}  // namespace pelmo
