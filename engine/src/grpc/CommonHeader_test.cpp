/*
 * Tests the request-header builder and the reply check. Builders made with the seven target hosts
 * and a fixed clock create headers whose target name and host follow the package. Each header's
 * timestamp is the clock's epoch milliseconds, and its transaction number is the last five
 * characters of that timestamp unless a number is given. transactionNo is tested on its own,
 * including multi-byte text, and succeeded is tested on both a whole reply and its header.
 */
#include "grpc/CommonHeader.h"

#include <api/v1/sync_messages.pb.h>
#include <gtest/gtest.h>

#include <vector>

namespace pelmo {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// One host per target service. The package test expects each known package to get its own host and
// every other package to get the last one.
const CommonHeader::TargetHosts kHosts{"biz.example",   "items.example", "log.example",
                                       "order.example", "inv.example",   "common.example",
                                       "grpc.example"};

// Every read returns the same instant, so expected values are exact: 1'700'000'012'345 gives
// timestamp "1700000012345" and transaction number "12345".
CommonHeader::Clock fixedAt(std::int64_t millis) {
  return [millis] { return system_clock::time_point(milliseconds(millis)); };
}

// Field numbers present on the wire, in order.
std::vector<int> wireFields(const api::v1::Common& header) {
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  // ListFields reports only the fields actually set, sorted by field number, so the result shows
  // exactly what a request puts on the wire.
  header.GetReflection()->ListFields(header, &fields);
  std::vector<int> numbers;
  for (const auto* f : fields) numbers.push_back(f->number());
  return numbers;
}

TEST(CommonHeader, FillsTargetSourceTimeAndTransactionNumber) {
  CommonHeader builder(kHosts, fixedAt(1'700'000'012'345));
  // The source is service, version and address, in that order, and each lands in its own header
  // field.
  builder.setSource({"KIOSK", "2.4.1", "T-0001"});

  const api::v1::Common h = builder.create("g00.business.v1", "business.uploadSales");
  EXPECT_EQ(h.targetname(), "Business API");
  EXPECT_EQ(h.targetsvc(), "biz.example");
  EXPECT_EQ(h.targetpackage(), "g00.business.v1");
  EXPECT_EQ(h.targetapi(), "business.uploadSales");
  EXPECT_EQ(h.sourcesvc(), "KIOSK");
  EXPECT_EQ(h.sourcever(), "2.4.1");
  EXPECT_EQ(h.sourceaddr(), "T-0001");
  EXPECT_EQ(h.reqtimestamp(), "1700000012345");
  EXPECT_EQ(h.tranno(), "12345");
  // Language, reply time and result fields stay off the wire in a request.
  EXPECT_EQ(wireFields(h), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 11}));
}

TEST(CommonHeader, UnsetSourcesAreEmptyAndTransactionNumberKeepsLeadingZeros) {
  // The last five digits of 1700000001234 are "01234"; the number is kept as text, so the leading
  // zero survives.
  CommonHeader builder(kHosts, fixedAt(1'700'000'001'234));
  const api::v1::Common h = builder.create("g00.business.v1", "business.uploadSales");
  EXPECT_EQ(h.sourcesvc(), "");
  EXPECT_EQ(h.sourcever(), "");
  EXPECT_EQ(h.sourceaddr(), "");
  EXPECT_EQ(h.reqtimestamp().size(), 13u);
  EXPECT_EQ(h.tranno(), "01234");
}

TEST(CommonHeader, GivenTransactionNumberIsKeptUnchanged) {
  CommonHeader builder(kHosts, fixedAt(1'700'000'012'345));
  EXPECT_EQ(builder.create("g00.log.v1", "log.uploadLog", "98765").tranno(), "98765");
  // A given number is used as is, even when it is longer than five characters.
  EXPECT_EQ(builder.create("g00.log.v1", "log.uploadLog", "1234567").tranno(), "1234567");
}

// Matching is exact: upper case, a trailing space and the empty package all fall to the default
// name and host.
TEST(CommonHeader, PackageNamesTheTargetServiceExactly) {
  struct Case {
    const char* package;
    const char* name;
    const char* host;
  };
  const Case cases[] = {
      {"g00.business.v1", "Business API", "biz.example"},
      {"g00.items.v1", "Items API", "items.example"},
      {"g00.log.v1", "Log API", "log.example"},
      {"g00.order.v1", "Order API", "order.example"},
      {"g00.inventory.v1", "Inventory API", "inv.example"},
      {"g00.common.v1", "Common API", "common.example"},
      {"g00.pandro.v1", "gRPC API", "grpc.example"},
      {"G00.BUSINESS.V1", "gRPC API", "grpc.example"},
      {"g00.business.v1 ", "gRPC API", "grpc.example"},
      {"", "gRPC API", "grpc.example"},
  };
  CommonHeader builder(kHosts, fixedAt(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    const api::v1::Common h = builder.create(c.package, "x");
    EXPECT_EQ(h.targetname(), c.name);
    EXPECT_EQ(h.targetsvc(), c.host);
  }
}

TEST(CommonHeader, ReadsTheClockOncePerHeader) {
  std::int64_t now = 1'700'000'099'998;
  // Each read advances the clock by one millisecond. Timestamp "…99998" and transaction number
  // "99998" agreeing shows that both come from one read.
  CommonHeader builder(kHosts, [&now] { return system_clock::time_point(milliseconds(now++)); });
  const api::v1::Common h = builder.create("g00.order.v1", "order.putOrder");
  EXPECT_EQ(h.reqtimestamp(), "1700000099998");
  EXPECT_EQ(h.tranno(), "99998");
}

TEST(CommonHeader, SystemClockByDefault) {
  const auto before = system_clock::now();
  const api::v1::Common h = CommonHeader(kHosts).create("g00.order.v1", "order.putOrder");
  const auto after = system_clock::now();
  const auto stamp = system_clock::time_point(milliseconds(std::stoll(h.reqtimestamp())));
  // The header keeps whole milliseconds only, so the lower bound is floored to compare like with
  // like.
  EXPECT_LE(std::chrono::floor<milliseconds>(before), stamp);
  EXPECT_LE(stamp, after);
}

TEST(CommonHeader, TransactionNumberIsTheLastFiveCharacters) {
  CommonHeader builder(kHosts, fixedAt(1'700'000'000'042));
  EXPECT_EQ(builder.transactionNo(), "00042");
  // Thirteen characters keep their last five. Strings of five or fewer, and the empty one, come
  // back unchanged.
  EXPECT_EQ(builder.transactionNo("1699999999999"), "99999");
  EXPECT_EQ(builder.transactionNo("123"), "123");
  EXPECT_EQ(builder.transactionNo(""), "");
  // Whole characters: a cut inside a multi-byte character would be invalid UTF-8.
  EXPECT_EQ(builder.transactionNo("주문번호가나다라마"), "가나다라마");
  // Four characters, though more than five bytes, so the whole string is kept.
  EXPECT_EQ(builder.transactionNo("ab가c"), "ab가c");
}

// Only the exact text "00" counts as success. Zero-padded, spaced and other codes all fail, with
// both overloads.
TEST(CommonHeader, OnlyResultCodeDoubleZeroSucceeds) {
  struct Case {
    const char* code;
    bool ok;
  };
  const Case cases[] = {{"00", true},   {"0", false},   {"000", false}, {"", false},
                        {" 00", false}, {"00 ", false}, {"01", false},  {"EC0000", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    api::v1::SalesData reply;
    reply.mutable_common()->set_rescode(c.code);
    reply.mutable_common()->set_resmessage("message");
    EXPECT_EQ(CommonHeader::succeeded(reply), c.ok);
    EXPECT_EQ(CommonHeader::succeeded(reply.common()), c.ok);
  }
}

TEST(CommonHeader, ReplyWithoutHeaderFails) {
  api::v1::SalesData reply;
  EXPECT_FALSE(CommonHeader::succeeded(reply));
  // Parsing a reply from bytes checks that a header absent on the wire also fails, not only one
  // never set in code.
  api::v1::SalesData parsed;
  ASSERT_TRUE(parsed.ParseFromString(std::string("\x12\x00", 2)));  // content only
  EXPECT_FALSE(CommonHeader::succeeded(parsed));
}

}  // namespace
}  // namespace pelmo
