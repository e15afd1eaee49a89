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
  // The bytes handed over `piece` at a time, as an inflating stream hands them on.
  const AllTables* parsePieces(std::string_view bytes, std::size_t perRun, std::size_t piece) {
    WireSplitParser<AllTables> parser(arena_, workers_, perRun);
    for (std::size_t at = 0; at < bytes.size(); at += piece) parser.append(bytes.substr(at, piece));
    return parser.finish();
  }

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

TEST_F(WireParseSplitTest, PiecesCutAnywhereDecodeToTheSameMessage) {
  const std::string bytes = snapshotBytes(50);
  for (std::size_t perRun : {1u, 3u, 1000u}) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, bytes.size()}) {
      SCOPED_TRACE(testing::Message() << perRun << " per run, pieces of " << piece);
      const AllTables* split = parsePieces(bytes, perRun, piece);
      ASSERT_NE(split, nullptr);
      EXPECT_EQ(split->SerializeAsString(), bytes);
    }
  }
  EXPECT_NE(parsePieces("", 2, 1), nullptr);
}

TEST_F(WireParseSplitTest, AParserLeftUnfinishedWaitsForItsWorkers) {
  // The stream failed after runs were handed on: the arena may go right after the parser.
  const std::string bytes = snapshotBytes(2000);
  for (int round = 0; round < 20; ++round) {
    google::protobuf::Arena arena;
    WireSplitParser<AllTables> parser(arena, workers_, 16);
    parser.append(std::string_view(bytes).substr(0, bytes.size() / 2));
  }
}

TEST_F(WireParseSplitTest, ABadRunFailsTheWhole) {
  google::protobuf::LogSilencer quiet;  // the parser logs the bad text field
  std::string bytes = snapshotBytes(20);
  // Cut inside the last element, and garble a text in the middle.
  EXPECT_EQ(parseWireSplit<AllTables>(bytes.substr(0, bytes.size() - 1), arena_, workers_, 4),
            nullptr);
  EXPECT_EQ(parsePieces(bytes.substr(0, bytes.size() - 1), 4, 3), nullptr);
  const std::size_t at = bytes.find("메뉴 10");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = static_cast<char>(0xff);
  EXPECT_EQ(parseWireSplit<AllTables>(bytes, arena_, workers_, 4), nullptr);
  EXPECT_EQ(parsePieces(bytes, 4, 5), nullptr);
}

TEST_F(WireParseSplitTest, AnyOtherTopLevelDecodesAsAWhole) {
  // A varint field this build does not know: no plain run of elements.
  const std::string bytes = snapshotBytes(5) + std::string("\xb8\x06\x01", 3);
  const AllTables* split = parseWireSplit<AllTables>(bytes, arena_, workers_, 2);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->item_size(), 5);
  // Also when it comes after runs were handed on.
  split = parsePieces(bytes, 2, 5);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->item_size(), 5);
  EXPECT_EQ(split->itemoption_size(), 5);
}

}  // namespace
}  // namespace pelmo
