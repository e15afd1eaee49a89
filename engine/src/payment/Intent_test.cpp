/*
 * Tests the intent JSON format end to end: each part writes its keys in a fixed order and leaves
 * absent ones out, reading turns amount numbers into texts and throws std::invalid_argument on any
 * wrong kind of value, and a reply built from its request and then merged keeps exactly the fields
 * the code says. Two helpers set every field so that every key appears, and key sequences are
 * compared through keysOf, so order matters as much as presence.
 */
#include "payment/Intent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmo::payment {
namespace {

// Keys in the order the Json object iterates them, which lets the expected vectors check order and
// not just membership.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

// Every header field is set to "x", so all fourteen header keys are written.
IntentCommon fullCommon() {
  IntentCommon c;
  for (auto* field :
       {&c.target_package, &c.target_name, &c.target_svc, &c.target_api, &c.authorization,
        &c.source_svc, &c.source_ver, &c.source_addr, &c.req_timestamp, &c.language_code,
        &c.tran_no, &c.res_timestamp, &c.res_code, &c.res_message})
    *field = "x";
  return c;
}

// Every text field is "1" and every map field an empty object or array, so all thirty reply keys
// appear; sliced to its request base it also serves as a full request.
IntentContentResponse fullReply() {
  IntentContentResponse r;
  for (auto* field :
       {&r.appr_type,   &r.tran_type,     &r.total_amount,  &r.price,          &r.tax,
        &r.tip,         &r.tax_exempt,    &r.appro_tr_no,   &r.appro_no,       &r.appro_date,
        &r.print_yn,    &r.currency,      &r.req_idx,       &r.req_total,      &r.result_code,
        &r.result_msg,  &r.appro_amount,  &r.org_appro_no,  &r.org_appro_date, &r.device_code,
        &r.device_name, &r.acquirer_code, &r.acquirer_name, &r.issuer_code,    &r.issuer_name})
    *field = "1";
  r.param = Json::object();
  r.print_msg1 = Json::array();
  r.shop_info = r.approval_res = r.etc = Json::object();
  return r;
}

TEST(IntentTest, KeysAreWrittenInTheirFixedOrderAndAbsentOnesLeftOut) {
  const std::vector<std::string> header = {
      "target_package", "target_name",   "target_svc",  "target_api",    "authorization",
      "source_svc",     "source_ver",    "source_addr", "req_timestamp", "language_code",
      "tran_no",        "res_timestamp", "res_code",    "res_message"};
  const std::vector<std::string> request = {
      "appr_type", "tran_type",  "total_amount", "price",    "tax",
      "tip",       "tax_exempt", "appro_tr_no",  "appro_no", "appro_date",
      "print_yn",  "currency",   "param",        "req_idx",  "req_total"};
  std::vector<std::string> reply = {
      "result_code", "result_msg",  "appro_amount",  "org_appro_no",  "org_appro_date",
      "device_code", "device_name", "acquirer_code", "acquirer_name", "issuer_code",
      "issuer_name", "print_msg1",  "shop_info",     "approval_res",  "etc"};
  // A reply writes its fifteen reply keys first and its fifteen request keys after them.
  reply.insert(reply.end(), request.begin(), request.end());

  IntentContentRequest onlyType;
  onlyType.appr_type = "PM-CARD";
  IntentCommon requestHeader = fullCommon();
  // A request header carries no response fields, so its expected keys are the header's first
  // eleven (end() - 3).
  requestHeader.res_timestamp = requestHeader.res_code = requestHeader.res_message = std::nullopt;
  // The copy keeps only the request base of the full reply.
  const IntentContentRequest fullRequest = fullReply();

  const struct {
    const char* name;
    Json json;
    std::vector<std::string> keys;
  } cases[] = {
      {"header", fullCommon().toJson(), header},
      {"request header", requestHeader.toJson(), {header.begin(), header.end() - 3}},
      {"request", fullRequest.toJson(), request},
      {"reply", fullReply().toJson(), reply},
      {"one key", onlyType.toJson(), {"appr_type"}},
      {"nothing", IntentContentResponse().toJson(), {}},
      {"envelope", IntentRequest{IntentCommon(), onlyType}.toJson(), {"common", "content"}},
  };
  for (const auto& c : cases) EXPECT_EQ(keysOf(c.json), c.keys) << c.name;

  // The envelope always writes both keys, null when absent, unlike content fields, which are left
  // out entirely.
  EXPECT_EQ(IntentResponse().toJson().dump(), R"({"common":null,"content":null})");
  // Whole amounts gain one decimal (1000 gives "1000.0") and fractional ones print as given
  // (150.75 gives "150.75").
  EXPECT_EQ(IntentContentRequest::amountText(1000), "1000.0");
  EXPECT_EQ(IntentContentRequest::amountText(0), "0.0");
  EXPECT_EQ(IntentContentRequest::amountText(150.75), "150.75");
}

TEST(IntentTest, ReadingTakesNumbersAsTextsAndRefusesWrongKinds) {
  const struct {
    const char* json;
    std::optional<std::string> total;  // of the reply content; none: the field is absent
    std::optional<std::string> approAmount;
  } amounts[] = {
      {R"({"total_amount": 1000})", "1000", std::nullopt},
      {R"({"total_amount": 1000.5, "appro_amount": 7})", "1000.5", "7"},
      {R"({"total_amount": "12.30"})", "12.30", std::nullopt},
      {R"({"total_amount": null})", std::nullopt, std::nullopt},
      {R"({})", std::nullopt, std::nullopt},
  };
  // Number 1000 reads as "1000", text "12.30" stays exactly as written, and null counts as absent,
  // so writing it back leaves the key out.
  for (const auto& c : amounts) {
    const auto content = IntentContentResponse::fromJson(Json::parse(c.json));
    EXPECT_EQ(content.total_amount, c.total) << c.json;
    EXPECT_EQ(content.appro_amount, c.approAmount) << c.json;
    EXPECT_EQ(content.toJson().contains("total_amount"), c.total.has_value()) << c.json;
  }

  // Each input holds one value of the wrong kind at some depth (a number or bool where a text
  // belongs, an array or text where a map belongs); the last is an array where the whole message
  // should be an object.
  const char* unreadable[] = {
      R"({"common": {"tran_no": 12}})",
      R"({"common": {"res_code": true}})",
      R"({"common": [], "content": {}})",
      R"({"content": {"appr_type": 1}})",
      R"({"content": {"tax": []}})",
      R"({"content": {"print_msg1": {}}})",
      R"({"content": {"approval_res": "x"}})",
      R"({"content": {"req_idx": 1}})",
      R"([])",
  };
  for (const char* json : unreadable)
    EXPECT_THROW(IntentResponse::fromJson(Json::parse(json)), std::invalid_argument) << json;

  // A null content reads as absent, while an empty common object still yields a header.
  const auto withoutContent =
      IntentResponse::fromJson(Json::parse(R"({"common": {}, "content": null})"));
  EXPECT_TRUE(withoutContent.common.has_value());
  EXPECT_FALSE(withoutContent.content.has_value());
  const auto request = IntentRequest::fromJson(Json::parse(
      R"({"common": {"tran_no": "T1"}, "content": {"param": {"qrCode": "Q"}, "price": 5}})"));
  EXPECT_EQ(request.common->tran_no, "T1");
  EXPECT_EQ(request.content->param, Json::parse(R"({"qrCode": "Q"})"));
  EXPECT_EQ(request.content->price, "5");
  // Writing, reading and writing again gives identical JSON.
  EXPECT_EQ(IntentRequest::fromJson(request.toJson()).toJson(), request.toJson());
}

TEST(IntentTest, ReplyStartsFromItsRequestAndMergesOnlyWhatTheOtherHas) {
  IntentContentRequest request;
  request.appr_type = "PM-CARD";
  request.tran_type = "T";
  request.total_amount = "1000.0";
  request.print_yn = "Y";
  request.req_idx = "1";
  request.req_total = "2";
  request.param = Json{{"qrCode", "Q"}};

  // Only the type codes, print flag and split counters carry over; total_amount and param are
  // dropped, as the expected JSON shows.
  IntentContentResponse reply = IntentContentResponse::fromRequest(request);
  EXPECT_EQ(reply.toJson(), Json::parse(R"({"appr_type": "PM-CARD", "tran_type": "T",
      "print_yn": "Y", "req_idx": "1", "req_total": "2"})"));

  IntentContentResponse cardOnly;
  cardOnly.device_code = "949012******1234";
  IntentContentResponse merged = reply;
  // Merging a reply that has one field set changes only that field.
  merged.merge(cardOnly);
  IntentContentResponse expected = reply;
  expected.device_code = "949012******1234";
  EXPECT_EQ(merged, expected);

  // The other reply has every field set, so merging replaces every field of the empty target
  // except print_msg1, which keeps "kept"; once the print lines are copied, the two compare equal.
  IntentContentResponse other = fullReply();
  other.print_msg1 = Json::array({"line"});
  IntentContentResponse target;
  target.print_msg1 = Json::array({"kept"});
  target.merge(other);
  EXPECT_EQ(target.print_msg1, Json::array({"kept"}));
  target.print_msg1 = other.print_msg1;
  EXPECT_EQ(target, other);
}

}  // namespace
}  // namespace pelmo::payment
