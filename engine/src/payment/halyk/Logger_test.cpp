/*
 * Tests masking on form, JSON, nested JSON, plain, empty and overly deep input. Also tests that
 * stored rows need a transaction id, follow the direction grouping, exclude the Authorization
 * header, and that `saveLogs` turns immediate saving back on.
 */
#include "payment/halyk/Logger.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/ApprovalSrLogDao.h"
#include "pelmo/PeerJson.h"
#include "pelmo/testing/NestedJson.h"

namespace pelmo::halyk {
namespace {

TEST(HalykLogger, SecretsAreMaskedInFormsAndJson) {
  // Each pair is an input body and its expected masked text; the form case shows that an escaped
  // value is still masked whole.
  const std::pair<std::string, std::string> cases[] = {
      {"client_id=kiosk&client_secret=s%3Dcret&grant_type=client_credentials",
       "client_id=kiosk&client_secret=********&grant_type=client_credentials"},
      {R"({"access_token":"a1","refresh_token":"r1","token_type":"Bearer"})",
       R"({"access_token":"********","refresh_token":"********","token_type":"Bearer"})"},
      {R"({"Data":{"Token":"t"},"Errors":[]})", R"({"Data":{"Token":"********"},"Errors":[]})"},
      {"plain text", "plain text"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Logger::maskSecrets(in), out) << in;
  // A body nested too deeply to be read cannot have its secrets found: none of it is logged.
  EXPECT_EQ(Logger::maskSecrets(R"({"access_token":"a1","x":)" + testing::nestedJsonText(300000) + "}"),
            kTooDeepText);
}

TEST(HalykLogger, LinesOfOneDirectionFormOneRowAndNeedATransaction) {
  testing::SettingsWorld world;
  Logger logger;
  const http::Request post{"POST", "http://bank/qr/code", {{"Authorization", "Bearer secret-1"}}, R"({"amount":1.0})"};
  const http::Request get{"GET", "http://bank/qr/status/5", {{"Authorization", "Bearer secret-1"}}, ""};
  const http::Response reply{200, "OK", R"({"status":"new"})"};

  // Without a transaction id the lines are dropped.
  logger.onRequest(post);
  // Immediate saving is on by default, so `saveLogs` already ran and dropped the line for lack of
  // an id.
  EXPECT_TRUE(world.db().approvalSrLogDao().findNotSynced().empty());
  EXPECT_EQ(logger.pendingLines(), 0u);

  logger.setTransactionId("TX-1");
  // With an id set and immediate saving on, the request and reply are stored at once as two rows.
  logger.onRequest(post);
  logger.onResponse(post, reply);
  logger.clearLogs();  // polling: nothing stored until saveLogs
  // A GET logs no body and an error with no reply logs one line, so these three calls leave three
  // pending lines.
  logger.onRequest(get);
  logger.onError(get, nullptr);
  logger.onRequest(get);
  EXPECT_FALSE(logger.immediateSaving());
  EXPECT_EQ(logger.pendingLines(), 3u);
  // The three pending lines alternate direction, so they become three rows, five in all.
  logger.saveLogs();

  const auto rows = world.db().approvalSrLogDao().findNotSynced();
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& row : rows) {
    EXPECT_EQ(row.approvalTransactionNumber, "TX-1");
    // Headers are never logged, so the bearer value appears in no row.
    EXPECT_EQ(row.logData->find("secret-1"), std::string::npos);
    seen.emplace_back(*row.srType, *row.logData);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"0", "POST http://bank/qr/code\n{\"amount\":1.0}"},
                      {"1", "200 http://bank/qr/code\n{\"status\":\"new\"}"},
                      {"0", "GET http://bank/qr/status/5"},
                      {"1", "null http://bank/qr/status/5"},
                      {"0", "GET http://bank/qr/status/5"}}));
  EXPECT_TRUE(logger.immediateSaving());
}

}  // namespace
}  // namespace pelmo::halyk
