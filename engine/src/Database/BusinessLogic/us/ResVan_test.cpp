/*
 * Checks the reply-details text format and both of its readers. Also checks how a full terminal
 * answer fills the record, that `fromMap` fails part way on a non-text value, and how `reset`
 * differs from a new record.
 */
#include "Database/BusinessLogic/us/ResVan.h"

#include <gtest/gtest.h>

namespace pelmo {
namespace {

TEST(ResVanTest, BuildsTheDetailsTextInFixedOrderAndReadsKeysBack) {
  ResVan van;
  van.resCode = "00";
  van.batchId = "12";
  van.setVanResMsg();
  // `resCode` was set first, yet `batchId` is written first, because the order follows the detail
  // table.
  EXPECT_EQ(van.vanResMsg, "batchId=12;resCode=00;");

  EXPECT_EQ(ResVan::parseVanResMsg(van.vanResMsg, "resCode"), "00");
  EXPECT_EQ(ResVan::parseVanResMsg(van.vanResMsg, "rrn"), std::nullopt);
  // Keys must match exactly, including case.
  EXPECT_EQ(ResVan::parseVanResMsg(van.vanResMsg, "RESCODE"), std::nullopt);
  EXPECT_EQ(ResVan::parseVanResMsg(std::nullopt, "resCode"), std::nullopt);
  // Only the first '=' splits a pair, so the value keeps any later '=' signs.
  EXPECT_EQ(ResVan::parseVanResMsg("a=b=c;", "a"), "b=c");

  van.aid = "";
  van.setVanResMsg();
  // The empty text is not none, so `aid` appears with an empty value between the other two
  // details.
  EXPECT_EQ(van.vanResMsg, "batchId=12;aid=;resCode=00;");
}

TEST(ResVanTest, DetailsTextToMapKeepsTheLaterOfRepeatedKeysAndSkipsBarePieces) {
  // "junk" has no '=' and is skipped. `aid` appears twice and the map keeps "A2".
  const auto pairs = ResVan::parseVanResMsgToMap("aid=A1;junk;rrn=9;aid=A2;");
  EXPECT_EQ(pairs, (std::map<std::string, std::string>{{"aid", "A2"}, {"rrn", "9"}}));
  EXPECT_TRUE(ResVan::parseVanResMsgToMap(std::nullopt).empty());
}

TEST(ResVanTest, RoundTripsATerminalAnswerMapThroughItsDetailsText) {
  // The answer mixes texts and numbers. `tax` is the number 91, which the amount readers accept,
  // but a number under a text key would throw.
  const Json answer = {{"paymentMethodCode", "KRB209"},
                       {"appType", "1"},
                       {"appNo", "30012345"},
                       {"appDatePriPtn", "20261214133000"},
                       {"cardNo", "123456******7890"},
                       {"amount", "1000"},
                       {"tax", 91},
                       {"gratuity", "x"},
                       {"cardReadType", "0"},
                       {"batchId", "B7"},
                       {"rrn", "R1"},
                       {"currencyCode", "398"},
                       {"secureReference", "S"},
                       {"transactionFee", "0"},
                       {"aid", "A0000000031010"},
                       {"resCode", "00"},
                       {"authorizedAmount", "1000"},
                       {"vanResMsg", "stale=1;"}};
  ResVan van;
  van.transactionNo = "T-1";
  van.fromMap(answer);
  // `transactionNo` is not read from the map, so the value set before `fromMap` survives.
  EXPECT_EQ(van.transactionNo, "T-1");
  EXPECT_EQ(van.appNo, "30012345");
  EXPECT_EQ(van.amount, 1000.0);
  EXPECT_EQ(van.tax, 91.0);
  // "x" cannot be read as a number and gives 0.
  EXPECT_EQ(van.gratuity, 0.0);
  // "0" is read as 0, which differs from the default of 1.
  EXPECT_EQ(van.cardReadType, 0);
  EXPECT_EQ(van.ctName, std::nullopt);  // absent key: none, not the empty text

  const auto pairs = ResVan::parseVanResMsgToMap(van.vanResMsg);
  for (const char* key : {"batchId", "rrn", "currencyCode", "secureReference", "transactionFee",
                          "aid", "resCode", "authorizedAmount"})
    EXPECT_EQ(pairs.at(key), answer[key].get<std::string>()) << key;
  // The "stale=1;" in the answer is replaced by the text rebuilt from the eight detail fields.
  EXPECT_EQ(*van.vanResMsg,
            "batchId=B7;rrn=R1;currencyCode=398;secureReference=S;transactionFee=0;"
            "aid=A0000000031010;resCode=00;authorizedAmount=1000;");

  ResVan again;
  again.fromMap(Json{{"vanResMsg", "batchId=1;"}, {"cardReadType", "card"}});
  // The map's "vanResMsg" is ignored and no detail key is present, so the rebuilt text is empty.
  // "card" is unreadable and gives 1.
  EXPECT_EQ(again.vanResMsg, "");
  EXPECT_EQ(again.cardReadType, 1);
}

TEST(ResVanTest, ANonTextValueUnderATextKeyFailsAfterTheFieldsBeforeIt) {
  ResVan van;
  // `appType` comes before `appNo` in the key table, so it is already set when "appNo" throws.
  EXPECT_THROW(van.fromMap(Json{{"appType", "2"}, {"appNo", 123}}), std::invalid_argument);
  EXPECT_EQ(van.appType, "2");
}

TEST(ResVanTest, ResetDiffersFromANewRecordInTransactionNoAndIssueType) {
  ResVan van;
  van.appNo = "1";
  van.amount = 5;
  van.cardReadType = 0;
  van.rrn = "R";
  van.reset();
  EXPECT_EQ(van.appNo, "");
  EXPECT_EQ(van.amount, 0.0);
  EXPECT_EQ(van.cardReadType, 1);
  EXPECT_EQ(van.rrn, std::nullopt);
  EXPECT_EQ(van.issueType, "99");
  EXPECT_EQ(van.transactionNo, std::nullopt);
  EXPECT_EQ(ResVan().issueType, "");
  EXPECT_EQ(ResVan().transactionNo, "");
}

}  // namespace
}  // namespace pelmo
