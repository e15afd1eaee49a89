#include "grpc/WireParse.h"

#include <api/v1/sync_messages.pb.h>
#include <api/v1/table/snapshots.pb.h>
#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

#include <string>

namespace pelmo {
namespace {

using api::v1::table::AllTables;

std::string snapshotBytes() {
  AllTables snapshot;
  auto* item = snapshot.add_item();
  item->set_itemid("I-1");
  item->set_itemname("Bulgogi burger");
  item->set_sellingprice(6500);
  snapshot.add_itemgroup()->set_itemgroupid("G-1");
  snapshot.add_menutemplate()->set_menutemplateid("M-1");
  return snapshot.SerializeAsString();
}

TEST(WireParse, WholeSnapshotParses) {
  const auto parsed = parseWire<AllTables>(snapshotBytes());
  ASSERT_TRUE(parsed.has_value());
  ASSERT_EQ(parsed->item_size(), 1);
  EXPECT_EQ(parsed->item(0).itemname(), "Bulgogi burger");
  EXPECT_EQ(parsed->menutemplate_size(), 1);
}

TEST(WireParse, EmptyBytesAreAnEmptySnapshot) {
  const auto parsed = parseWire<AllTables>("");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->item_size(), 0);
}

TEST(WireParse, EveryTruncationFails) {
  const std::string whole = snapshotBytes();
  // A cut between two top-level elements leaves a valid shorter snapshot: the
  // encoding has no overall length, so catching that cut is the job of the
  // framing around it (the zlib stream's end and check sum). Skip those points.
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    const std::string prefix = whole.substr(0, cut);
    AllTables probe;
    const bool boundary = probe.ParseFromString(prefix) && probe.SerializeAsString() == prefix;
    if (boundary) continue;
    SCOPED_TRACE(cut);
    EXPECT_FALSE(parseWire<AllTables>(prefix).has_value());
  }
  // The cut inside the last element (the template) always fails.
  EXPECT_FALSE(parseWire<AllTables>(whole.substr(0, whole.size() - 1)).has_value());
}

TEST(WireParse, GarbledBytesFail) {
  google::protobuf::LogSilencer quiet;  // the parser logs the bad text field
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"field number zero", std::string("\x00\x01", 2)},
      {"wire type 7", "\x8F\x01"},
      {"end-group without start", "\x8C\x01"},
      {"length past the end", "\x8A\x01\x7F\x0A\x01"},
      {"unterminated varint", "\x08\xFF\xFF"},
      {"varint over ten bytes", "\x08\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"},
      {"invalid UTF-8 in a row text", "\x8A\x01\x04\x0A\x02\xC3\x28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(parseWire<AllTables>(c.bytes).has_value());
  }
}

TEST(WireParse, ReplyWithGarbledContentFails) {
  api::v1::SalesData reply;
  reply.mutable_common()->set_rescode("00");
  reply.mutable_content()->add_saleshistory()->set_commondate("20240102");
  std::string encoded = reply.SerializeAsString();
  encoded.back() = '\xFF';  // the sale's text becomes invalid UTF-8
  google::protobuf::LogSilencer quiet;
  EXPECT_FALSE(parseWire<api::v1::SalesData>(encoded).has_value());
  encoded.pop_back();
  EXPECT_FALSE(parseWire<api::v1::SalesData>(encoded).has_value());
}

}  // namespace
}  // namespace pelmo
