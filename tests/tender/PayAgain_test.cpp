// A card sale voided, its order paid again, and the new sale voided by its sale id: the whole
// engine on a temporary data folder, the terminal simulator answering its card exchanges and
// the back-office simulator taking its uploads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <api/v1/sync_messages.pb.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "BackOfficeSim.h"
#include "DataFolder.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Engine.h"
#include "EngineDomains.h"
#include "TermSim.h"
#include "Util/MyPrefs.h"
#include "grpc/GRpcClient.h"
#include "payment/ReqVestranPtrm.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"
#include "tender/testing/CardStore.h"

namespace {

namespace fs = std::filesystem;
using pelmo::Json;
using pelmo::testing::answerOf;
using pelmo::testing::onEngine;

constexpr const char* kUploadSales = "/api.v1.BusinessService/UploadSales";

bool eventually(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

struct Answer {
  std::int64_t code = 0;
  std::string message;
  Json content;
};

Answer command(const std::string& name, const Json& params) {
  const Json answer = answerOf([&] { return pelmo::Pelmo::invoke(name, params); });
  Answer out;
  if (answer.is_null()) return out;
  out.code = answer["common"]["resCode"].get<std::int64_t>();
  const Json& message = answer["common"]["resMessage"];
  out.message = message.is_string() ? message.get<std::string>() : "";
  out.content = answer.contains("content") ? answer["content"] : Json();
  return out;
}


// The service code of a request frame (after STX and the four-digit length): "0101" an
// approval, "2101" a cancel.
std::string serviceOf(const termsim::Session& session) {
  return session.request.size() >= 9 ? session.request.substr(5, 4) : std::string();
}

TEST(PayAgain, VoidPayAgainAndVoidTheNewSaleEachPaymentOnceAtTheTerminalAndInTheUpload) {
  char pattern[] = "/tmp/kiosk-payagain-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  const fs::path data = root / "data";
  fs::create_directories(data / "prefs");
  std::ofstream(data / "prefs" / "default.json") << R"({"storeId": "S1"})";
  std::ofstream(data / "prefs" / "store.json") << R"({"S1.storeTerminalId": "TRM1"})";
  termsim::TermSim terminal;  // approves and cancels whatever it is asked
  backoffice::BackOfficeSim backOffice;

  pelmo::DataFolder::set(data);
  pelmo::installEngineDomains();
  ASSERT_EQ(command("device.initDevice", Json{{"IS_ZUVRA", true}, {"SERVER_REGION", "ALL"}}).code,
            200);
  onEngine([&] {
    pelmo::testing::storeCardStore(pelmo::posDatabaseSlot.get());
    pelmo::payment::ReqVestranPtrm::instance().setPort(terminal.Port());
    pelmo::GRpcClient& client = pelmo::gRpcClient();
    client.setUrl(backOffice.grpcUrl());
    client.setAuthUrl(backOffice.authUrl());
  });
  const backoffice::Credentials credentials;
  auto login = [&]() -> asio::awaitable<bool> {
    co_return co_await pelmo::gRpcClient().login(credentials.domain, credentials.id,
                                                 credentials.password, credentials.userType);
  };
  ASSERT_TRUE(asio::co_spawn(pelmo::Engine::instance().executor(), login(), asio::use_future).get());
  // The card page is answered at once, as a customer at the terminal would.
  auto pay = onEngine([] {
    return pelmo::Pelmo::listenEvent("PAY", [](const Json& event) {
      if (event.value("type", "") != "showPage") return;
      Json params = event;
      params.erase("type");
      pelmo::Pelmo::invoke("tender.processPayment", params);
    });
  });

  const Answer saved =
      command("order.saveOrder", Json{{"items", Json::array({Json{{"itemId", "TI"}, {"qty", 1}}})}});
  ASSERT_EQ(saved.code, 200) << saved.message;
  const Json payment = {{"orderId", saved.content["orderId"]},
                        {"paymentMethodCode", "PM-CARD"},
                        {"amount", 11000},
                        {"currency", "KR"}};
  const Answer first = command("tender.approvePayment", payment);
  ASSERT_EQ(first.code, 200) << first.message;
  const std::string firstReceipt = first.content["receiptNo"];
  const Answer firstVoid =
      command("tender.cancelPayment", {{"receiptNo", firstReceipt}, {"amount", 11000}});
  ASSERT_EQ(firstVoid.code, 200) << firstVoid.message;

  const Answer again = command("tender.approvePayment", payment);
  ASSERT_EQ(again.code, 200) << again.message;
  const std::string salesId = again.content["salesId"];
  const std::string ownReceipt = again.content["receiptNo"];
  EXPECT_NE(ownReceipt, firstReceipt);
  const Answer detail = command("tender.getSaleDetails", {{"salesId", salesId}});
  ASSERT_EQ(detail.code, 200) << detail.message;
  ASSERT_EQ(detail.content["salesAccounts"].size(), 1u) << detail.content.dump();
  EXPECT_EQ(detail.content["salesAccounts"][0]["receiptNo"], ownReceipt);
  EXPECT_EQ(detail.content["totalAmount"], 11000.0);

  const Answer secondVoid = command("tender.cancelPayment", {{"salesId", salesId}, {"amount", 11000}});
  ASSERT_EQ(secondVoid.code, 200) << secondVoid.message;
  EXPECT_FALSE(secondVoid.content.contains("otherReceipts")) << secondVoid.content.dump();

  // One request per payment and one cancel per void reached the terminal.
  ASSERT_TRUE(eventually([&] { return terminal.Sessions().size() >= 4; }));
  std::map<std::string, int> asked;
  for (const termsim::Session& session : terminal.Sessions()) ++asked[serviceOf(session)];
  EXPECT_EQ(asked, (std::map<std::string, int>{{"0101", 2}, {"2101", 2}}));

  // The uploads each command started, then one more for anything left: every row the back
  // office holds, by its key, as last sent.
  auto upload = []() -> asio::awaitable<void> { co_await pelmo::gRpcClient().uploadSales(); };
  asio::co_spawn(pelmo::Engine::instance().executor(), upload(), asio::use_future).get();
  using Key = std::tuple<std::string, std::int32_t, std::int32_t>;
  std::map<std::pair<std::string, std::int32_t>, std::string> sales;
  std::map<Key, api::v1::table::SalesAccountHistory> payments;
  for (const auto& received : backOffice.received(kUploadSales)) {
    if (!received.accepted) continue;
    const auto content = received.as<api::v1::SalesData>().content();
    for (const auto& sale : content.saleshistory())
      sales[{sale.commondate(), sale.saleserialnumber()}] = sale.statecode();
    for (const auto& row : content.salesaccounthistory())
      payments[{row.commondate(), row.saleserialnumber(), row.salesaccountserialnumber()}] = row;
  }
  ASSERT_EQ(sales.size(), 2u) << "the voided sale and the new one";
  // Each payment stands under one sale, and the new sale holds its own payment and its void.
  std::map<std::string, int> underSales;
  std::map<std::pair<std::string, std::int32_t>, std::vector<std::string>> bySale;
  for (const auto& [key, row] : payments) {
    const std::pair<std::string, std::int32_t> sale{std::get<0>(key), std::get<1>(key)};
    if (!sales.count(sale)) continue;  // the order's own rows, given up when it was finalised
    ++underSales[row.receiptnumber()];
    bySale[sale].push_back(row.receiptnumber());
  }
  EXPECT_EQ(underSales[firstReceipt], 1);
  EXPECT_EQ(underSales[ownReceipt], 1);
  for (const auto& [receipt, count] : underSales) EXPECT_EQ(count, 1) << receipt;
  const std::vector<std::string> newSale = {ownReceipt, secondVoid.content["receiptNo"]};
  bool found = false;
  for (const auto& [sale, receipts] : bySale)
    if (std::find(receipts.begin(), receipts.end(), ownReceipt) != receipts.end()) {
      EXPECT_EQ(receipts, newSale);
      found = true;
    }
  EXPECT_TRUE(found) << "the new sale's payment was uploaded";

  onEngine([&] {
    pay.cancel();
    // A write of the box waits for the marker's clearing still on its way to the disk.
    EXPECT_EQ(pelmo::MyPrefs::instance().transactionNo(), "") << "every void was recorded";
    EXPECT_TRUE(pelmo::MyPrefs::instance().setTransaction("", ""));
    pelmo::posDatabaseSlot.set(nullptr);
    pelmo::traceDatabaseSlot.set(nullptr);
  });
  fs::remove_all(root);
}

}  // namespace
