/*
 * Tests the print service against a fake print platform installed on the engine thread and a
 * catalog world that holds templates, settings and items. Each test stores template rows and
 * TEMPLATE settings and runs a print or a row builder on the engine. It then reads back the
 * platform's recorded calls, its printed pages or the captured log. Groups, template order and cut
 * modes are checked case by case, and overlapping documents are checked for arrival order both in
 * the platform's record and in the bytes that reach a pseudo-terminal. The job watcher and the
 * printer error table are tested apart from rendering.
 */
#include "device/serviceprint/PrintService.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/testing/CatalogWorld.h"
#include "Database/Dao/SetEntityDao.h"
#include "Database/Dao/TemplateItemDao.h"
#include "Database/Util/CultureManager.h"
#include "device/serviceprint/testing/PrintPlatform.h"
#include "device/serviceprint/testing/PtyPair.h"
#include "pelmo/ApiException.h"
#include "pelmo/FacadeTesting.h"
#include "Util/CommonUtil.h"
#include "Util/Clock.h"

namespace pelmo::serviceprint {
namespace {

using pelmo::testing::answerOf;
using pelmo::testing::LogCapture;
using pelmo::testing::onEngine;
using pelmo::testing::PrintPlatform;

// True when any captured log line contains the text as a substring, so a warning matches without
// the rest of its line.
bool logged(LogCapture& log, const std::string& text) {
  for (const std::string& line : log.lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Each test gets a fresh catalog world and print platform; the destructor removes the platform on
// the engine thread and clears the term maps again.
class PrintServiceTest : public ::testing::Test {
 protected:
  PrintServiceTest() {
    // The receipt terms the rows below expect, such as "Discount", "Surcharge", "Takeout", "min",
    // "held" and "Amount", come from this table and not from stored data.
    BaseBL::setReceiptLang({{5286, "min"}, {5532, "held"}, {1700, "Item"}, {1344, "Qty"}, {1148, "Amount"}, {1612, "Discount"},
                            {9398, "Surcharge"}, {9461, "Takeout"}});
    // Installed on the engine thread, where the print service runs; the shared pointer lets tests
    // set failures, the port and the job status and read the calls afterwards.
    platform_ = onEngine([] { return PrintPlatform::install(); });
  }
  ~PrintServiceTest() override {
    onEngine([] { PrintPlatform::uninstall(); });
    BaseBL::clearTermMaps();
  }

  // Stores a template row with state code "00" under the id; the cut defaults to "1", and a cut
  // given as text such as "x" is kept as is so rendering has to deal with it.
  void storeTemplate(const std::string& id, const std::string& text,
                     std::optional<std::string> cut = "1") {
    entity::TemplateItem row;
    row.templateItemId = id;
    row.name = "N-" + id;
    row.template_ = text;
    row.cut = std::move(cut);
    row.stateCode = "00";
    world_.db().templateItemDao().insertOne(row);
  }

  // Runs the print and answers its error text, or "" when it printed.
  std::string print(const std::string& printer, const Json& map, bool immediate) {
    // Folds every outcome into one string: "" when printed, the result code and message for an
    // ApiException (for example "500 Out of paper"), and "error " plus the text for any other
    // exception.
    Json answer = answerOf([&] {
      // The arguments are taken by value so the coroutine owns its own copies after the enclosing
      // lambda has returned.
      auto work = [](std::string printer, Json map, bool immediate) -> asio::awaitable<Json> {
        try {
          co_await PrintService::instance().print(printer, map, immediate);
        } catch (const ApiException& error) {
          co_return std::to_string(error.resCode()) + " " + error.message().value_or("");
        } catch (const std::exception& error) {
          co_return std::string("error ") + error.what();
        }
        co_return "";
      }(printer, map, immediate);
      return Reply::spawn(Engine::instance().executor(), std::move(work));
    });
    return answer.get<std::string>();
  }

  pelmo::testing::CatalogWorld world_;
  std::shared_ptr<PrintPlatform> platform_;
};

TEST_F(PrintServiceTest, GroupsPickTheirTemplatesAndSkipWhatIsMissing) {
  storeTemplate("A", "page A <@@TITLE@@>");
  storeTemplate("B", "");  // renders empty
  storeTemplate("C", "page C");
  storeTemplate("X", "bad cut", "x");
  // Group settings list template ids by position: OrderBill uses A, B and C, where B renders
  // empty, and the TicketReceipt and REWARD_QR cases both read TEMPLATE_REPORT2, whose first id
  // has no row.
  world_.setting("TEMPLATE", "TEMPLATE_ORDER_BILL", {{1, "A"}, {2, "B"}, {3, "C"}});
  world_.setting("TEMPLATE", "TEMPLATE_REPORT2", {{1, "MISSING"}, {2, "C"}});
  world_.setting("TEMPLATE", "TEMPLATE_CASH_RECEIPT", {{1, "X"}, {2, "C"}});
  // The Receipt group takes the template named in its pay method's basic data: PM1 names C, while
  // PM2 has only a TID entry, so its receipt finds no template.
  world_.basicData("PAY_MTHD", "KRC001", {{1, "1"}, {2, "TEMPLATE"}, {3, "C"}}, "PM1");
  world_.basicData("PAY_MTHD", "KRC002", {{1, "1"}, {2, "TID"}, {3, "7"}}, "PM2");

  struct Case {
    const char* what;
    Json map;
    bool immediate;
    std::vector<std::string> pages;  // texts each page holds, in order
    std::string warning;
    std::string error;
  };
  // Each case gives the expected pages in order, a log warning and the print's answer. Printed at
  // once, the empty B ends the document after A, while queued printing skips B and goes on to C.
  // The bad cut "x" counts as 0 when printed at once, but it fails the queued print before any
  // page is sent.
  const Case cases[] = {
      {"immediate stops at the empty rendering", {{"START", "OrderBill"}, {"TITLE", "t"}}, true,
       {"page A t"}, "html file empty", ""},
      {"queued goes on after it", {{"START", "OrderBill"}, {"TITLE", "t"}}, false,
       {"page A t", "page C"}, "html file empty", ""},
      {"a missing template row is skipped", {{"START", "TicketReceipt"}}, true, {"page C"},
       "template is null id is MISSING", ""},
      {"the reward QR shares the ticket's templates", {{"START", "REWARD_QR"}}, false,
       {"page C"}, "", ""},
      {"a receipt takes its method's template", {{"START", "Receipt"}, {"PAY_METHOD_CD", "PM1"}},
       true, {"page C"}, "", ""},
      {"a method without a template prints nothing",
       {{"START", "Receipt"}, {"PAY_METHOD_CD", "PM2"}}, true, {}, "no print template for: Receipt",
       ""},
      {"a receipt without a method prints nothing", {{"START", "Receipt"}}, true, {},
       "no print template for: Receipt", ""},
      {"an unknown group prints nothing", {{"START", "Other"}}, true, {},
       "no print template for: Other", ""},
      {"no group", {{"TITLE", "t"}}, true, {}, "missing template filename", ""},
      {"no map", nullptr, true, {}, "print map null", ""},
      {"a cut that is no number counts 0 at once", {{"START", "CashReceipt"}}, true,
       {"bad cut", "page C"}, "", ""},
      {"and fails a queued job before anything prints", {{"START", "CashReceipt"}}, false, {},
       "", "error template X has a cut mode that is not a number: x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    // The calls are cleared for each case so printed() reports only this case's pages.
    onEngine([&] { platform_->calls.clear(); });
    EXPECT_EQ(print("receipt", c.map, c.immediate), c.error);
    std::vector<std::string> pages = onEngine([&] { return platform_->printed(); });
    // The page count must match exactly; after that, each expected text only has to appear inside
    // the page at the same position, so markup around it is allowed.
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
      EXPECT_NE(pages[i].find(c.pages[i]), std::string::npos) << pages[i];
    if (!std::string(c.warning).empty()) {
      EXPECT_TRUE(logged(log, c.warning));
    }
  }
  // The cut mode and the immediate flag go with each page.
  onEngine([&] { platform_->calls.clear(); });
  // CashReceipt renders X (cut "x") and then C (cut "1"); printed at once, X goes out with cutMode
  // 0 and C with 1, and each call carries the immediate flag and the printer name.
  ASSERT_EQ(print("receipt", {{"START", "CashReceipt"}}, true), "");
  onEngine([&] {
    ASSERT_EQ(platform_->calls.size(), 2u);
    EXPECT_EQ(platform_->calls[0].params["cutMode"], 0);
    EXPECT_EQ(platform_->calls[1].params["cutMode"], 1);
    EXPECT_EQ(platform_->calls[1].params["immediate"], true);
    EXPECT_EQ(platform_->calls[1].params["printerName"], "receipt");
  });
}

TEST_F(PrintServiceTest, OverlappingDocumentsPrintInArrivalOrderAndAFailureStopsOnlyItsOwn) {
  storeTemplate("P1", "<@@WHO@@> one");
  storeTemplate("P2", "<@@WHO@@> two");
  world_.setting("TEMPLATE", "TEMPLATE_ORDER_BILL", {{1, "P1"}, {2, "P2"}});
  // The platform refuses the page rendered as "jam one" with this message, so the jam document
  // fails on its first page.
  onEngine([&] { platform_->failures["jam one"] = "Out of paper"; });

  // Three documents handed over in one turn: none waits for the other's answers.
  Json results = answerOf([&] {
    auto work = []() -> asio::awaitable<Json> {
      auto one = [](std::string who) -> asio::awaitable<Json> {
        try {
          Json map = {{"START", "OrderBill"}, {"WHO", who}};
          co_await PrintService::instance().print("receipt", map, true);
          co_return "printed";
        } catch (const ApiException& error) {
          co_return std::to_string(error.resCode()) + " " + error.message().value_or("");
        }
      };
      auto executor = Engine::instance().executor();
      // All three are spawned before any of them is awaited, so the service sees three overlapping
      // prints for the same printer.
      Reply a = Reply::spawn(executor, one("first"));
      Reply b = Reply::spawn(executor, one("jam"));
      Reply c = Reply::spawn(executor, one("last"));
      Json all = Json::array();
      all.push_back(co_await a.get());
      all.push_back(co_await b.get());
      all.push_back(co_await c.get());
      co_return all;
    }();
    return Reply::spawn(Engine::instance().executor(), std::move(work));
  });
  // Only the jam document fails, answering 500 with the printer's message; the documents before
  // and after it still print.
  EXPECT_EQ(results, (Json{"printed", "500 Out of paper", "printed"}));
  std::vector<std::string> pages = onEngine([&] { return platform_->printed(); });
  std::vector<std::string> firstWords;
  // Pages are cut to their first line for comparison: the refused "jam one" is in the record, "jam
  // two" never reaches the platform, and "last" follows after it.
  for (const std::string& page : pages) firstWords.push_back(page.substr(0, page.find('\n')));
  EXPECT_EQ(firstWords, (std::vector<std::string>{"first one", "first two", "jam one",
                                                  "last one", "last two"}));
}

TEST_F(PrintServiceTest, TwoOverlappingPrintsReachThePtyWholeAndContiguous) {
  pelmo::testing::PtyPair pty;
  // The pty's path becomes the platform's printer port below, so the real bytes sent can be read
  // back.
  ASSERT_FALSE(pty.path().empty());
  storeTemplate("P1", "<@START>\n<@@WHO@@>-page-1\n<@END>");
  storeTemplate("P2", "<@START>\n<@@WHO@@>-page-2\n<@END>");
  world_.setting("TEMPLATE", "TEMPLATE_ORDER_BILL", {{1, "P1"}, {2, "P2"}});
  onEngine([&] {
    platform_->port = pty.path();
    // Both documents are handed over in one engine turn without awaiting, so only the service's
    // per-printer queue keeps them apart.
    PrintService::instance().receiptPrint(Json{{"START", "OrderBill"}, {"WHO", "alpha"}}, true);
    PrintService::instance().receiptPrint(Json{{"START", "OrderBill"}, {"WHO", "bravo"}}, true);
  });
  // Reads until "-page-" has been seen four times, one for each page; the search below needs each
  // text after the end of the previous one, so any interleaving of alpha and bravo fails.
  const std::string bytes = pty.readUntil("-page-", 4);
  const std::vector<std::string> order = {"alpha-page-1", "alpha-page-2", "bravo-page-1",
                                          "bravo-page-2"};
  std::size_t at = 0;
  for (const std::string& text : order) {
    const std::size_t found = bytes.find(text, at);
    ASSERT_NE(found, std::string::npos) << text;
    at = found + text.size();
  }
  // Runs the engine's pending work before the fixture is torn down.
  pelmo::testing::drainEngine();
}

TEST_F(PrintServiceTest, ItemRowsOfSalesBillsAndKitchenTickets) {
  auto tea = world_.item("TEA", "Tea");
  world_.put(tea);
  auto cake = world_.item("CAKE", "Cake");
  // Cake is marked not for the kitchen and Bun has its flag unset; the set item SET (sale type
  // "S") has two parts, Tea with quantity 1.5 and Bun with 2.5.
  cake.kitchenPrinterOutputYn = false;
  world_.put(cake);
  auto noFlag = world_.item("BUN", "Bun");
  noFlag.kitchenPrinterOutputYn.reset();
  world_.put(noFlag);
  auto set = world_.item("SET", "Lunch");
  set.saleTypeCode = "S";
  world_.put(set);
  for (int n = 1; n <= 2; ++n) {
    entity::SetEntity part;
    part.setEntityId = "SE" + std::to_string(n);
    part.setItemId = "SET";
    part.entityItemId = n == 1 ? "TEA" : "BUN";
    part.setEntitySerialNumber = std::to_string(n);
    part.quantity = n + 0.5;
    part.stateCode = "00";
    world_.db().setEntityDao().insertOne(part);
  }
  const CultureManager& culture = CultureManager::instance();
  // Negative amounts are written as "-" followed by the currency format of the absolute value,
  // which is how the rows show them.
  auto money = [&](double v) {
    return v < 0 ? "-" + culture.currencyFormat(-v) : culture.currencyFormat(v);
  };
  // Writes each row as "name|quantity|amount", with "~" when the row has no ITEM_AMOUNT, so memo
  // and option rows can be told apart from priced ones.
  auto names = [](const Json& rows) {
    std::vector<std::string> out;
    for (const Json& r : rows)
      out.push_back(r["ITEM_PRODUCT_NAME"].get<std::string>() + "|" +
                    r["ITEM_QTY"].get<std::string>() + "|" +
                    (r.contains("ITEM_AMOUNT") ? r["ITEM_AMOUNT"].get<std::string>() : "~"));
    return out;
  };

  // Sale lines: discount term by sign, sub-lines, option lines.
  auto saleLine = [](std::string item, double qty, double supply, double discount,
                     std::int64_t upper = 0, std::string option = "000") {
    entity::SalesHistoryItem line;
    line.itemId = std::move(item);
    line.quantity = qty;
    line.supplyAmount = supply;
    line.discountAmount = discount;
    line.orderDiscountAmount = 0;
    line.upperItemSerialNumber = upper;
    line.orderOptionCode = std::move(option);
    return line;
  };
  Json sale = Json::object();
  onEngine([&] {
    // Traced: Tea 2 with supply 2500 and discount 500 shows 3000 and a Discount row of -500; the
    // negative Tea line flips both signs; Cake's discount of -300 shows 2000 with a Surcharge row
    // of 300 and a Takeout row for option "001"; the Bun sub-line (upper 1) gets a "- " prefix;
    // the Bun line with option "002" adds no row.
    PrintService::addSaleLineRows(
        sale, {saleLine("TEA", 2, 2500, 500), saleLine("TEA", -2, -2500, -500),
               saleLine("CAKE", 1, 2300, -300, 0, "001"), saleLine("BUN", 1, 0, 0, 1),
               saleLine("BUN", 1, 100, 0, 0, "002")});
  });
  EXPECT_EQ(names(sale["ORDER_ITEM_LIST"]),
            (std::vector<std::string>{
                "Tea|2|" + money(3000), "- Discount| |" + money(-500),
                "Tea|-2|" + money(-3000), "- Discount| |" + money(500),
                "Cake|1|" + money(2000), "- Surcharge| |" + money(300), "  Takeout| |~",
                "- Bun|1|" + money(0)}));
  EXPECT_EQ(sale["ITEM_AMOUNT_SUBJECT"], "Amount");
  // Cake's kitchen flag is false, and the Bun sub-line, whose item flag was unset, reads "true".
  EXPECT_EQ(sale["ORDER_ITEM_LIST"][4]["ITEM_KITCHEN_PRINT_YN"], "false");
  EXPECT_EQ(sale["ORDER_ITEM_LIST"][7]["ITEM_KITCHEN_PRINT_YN"], "true");

  // Order lines: memo rows with the changed-quantity memo last.
  auto orderLine = [](std::string item, double qty, double supply, double menuDiscount,
                      std::vector<std::pair<std::string, std::string>> memos = {}) {
    entity::OrderHistoryItem line;
    line.itemId = std::move(item);
    line.quantity = qty;
    line.supplyAmount = supply;
    line.menuDiscountAmount = menuDiscount;
    line.orderDiscountAmount = 0;
    line.orderOptionCode = "000";
    std::vector<entity::OrderHistoryKitchenMemo> list;
    for (auto& [id, text] : memos) {
      entity::OrderHistoryKitchenMemo memo;
      memo.kitchenMemoId = id;
      memo.kitchenMemo = text;
      list.push_back(memo);
    }
    line.orderHistoryKitchenMemoList = list;
    return line;
  };
  std::vector<entity::OrderHistoryItem> order = {
      orderLine("TEA", 1, 1300, 100, {{"9999999", "Qty 2 -> 1"}, {"M1", "no ice"}, {"M2", "hot"}}),
      orderLine("CAKE", 1, 2000, 0, {{"9999999", ""}}),
      orderLine("SET", 1, 5000, 0),
      orderLine("BUN", 3, 300, 0)};
  // Held lines: the whole minutes left, none under a minute.
  const LocalDateTime now = Clock::current().now();
  // 330 seconds ahead is 5.5 minutes, shown as "5min held"; Cake is 30 seconds ahead, under a
  // minute, so nothing is added to its name.
  order[3].orderHoldingTime = CommonUtil::convertDateForm1(now + std::chrono::seconds(330));
  order[1].orderHoldingTime = CommonUtil::convertDateForm1(now + std::chrono::seconds(30));
  std::optional<Json> bill, ticket, noTicket, noBill;
  onEngine([&] {
    bill = PrintService::orderBill(Json::object(), order);
    ticket = PrintService::orderSummary(Json::object(), order);
    // Cake alone gives no kitchen row because its kitchen flag is false, so there is no ticket; an
    // empty line list gives no bill.
    noTicket = PrintService::orderSummary(Json::object(), {orderLine("CAKE", 1, 2000, 0)});
    noBill = PrintService::orderBill(Json::object(), {});
  });
  ASSERT_TRUE(bill && ticket);
  EXPECT_FALSE(noTicket);
  EXPECT_FALSE(noBill);
  EXPECT_EQ((*bill)["START"], "OrderBill");
  // The bill's item amount is supply plus menu discount (1300 + 100 = 1400), followed by a
  // Discount row of -100 and then the memos, with the "9999999" memo last; the set is listed
  // without its parts, and Cake's empty memo adds no row.
  EXPECT_EQ(names((*bill)["ORDER_ITEM_LIST"]),
            (std::vector<std::string>{"Tea|1|" + money(1400), "- Discount| |" + money(-100),
                                      "  no ice| |~", "  hot| |~", "  Qty 2 -> 1| |~",
                                      "Cake|1|" + money(2000), "Lunch|1|" + money(5000),
                                      "Bun(5min held)|3|" + money(300)}));
  EXPECT_EQ((*ticket)["START"], "OrderKitchen");
  EXPECT_FALSE(ticket->contains("ITEM_AMOUNT_SUBJECT"));
  // The ticket drops Cake, shows no amounts and lists the set's parts numbered, each with the
  // whole part of its quantity: 1.5 as 1 and 2.5 as 2.
  EXPECT_EQ(names((*ticket)["KITCHEN_ORDER_ITEM_LIST"]),
            (std::vector<std::string>{"Tea|1|~", "  no ice| |~", "  hot| |~",
                                      "  Qty 2 -> 1| |~", "Lunch|1|~", "1) Tea(1)| |~",
                                      "2) Bun(2)| |~", "Bun(5min held)|3|~"}));
}

TEST_F(PrintServiceTest, JobWatcherFollowsEventsAndGivesUpAfterItsTimeOut) {
  Printer& printer = Printer::instance();
  // The status the platform answers when asked; with remain 2 and total 3 the log later shows
  // "(2/3)".
  platform_->jobStatus = Json{{"remain", 2}, {"total", 3}};
  auto nextCalls = [&] {
    std::vector<Json> out;
    for (const auto& call : platform_->calls)
      if (call.name == "device.nextPrint") out.push_back(call.params["next"]);
    return out;
  };
  onEngine([&] {
    // An hour keeps the time-out from firing while the events are driven by hand.
    printer.setTimeout(std::chrono::hours(1));
    // 3000 starts a job stamped with time 1; the lines below show that only a 3001 with the same
    // time clears busy.
    printer.handleEvent(3000, {{"time", 1}});
    PrintService::instance().nextPrint(true, false);  // busy: nothing happens
    // This finish carries time 2, so it belongs to another job and the watcher stays busy.
    printer.handleEvent(3001, {{"time", 2}, {"remain", 1}, {"total", 4}});  // another job
  });
  pelmo::testing::drainEngine();
  LogCapture log;
  onEngine([&] {
    EXPECT_TRUE(printer.isBusy());
    EXPECT_TRUE(nextCalls().empty());  // the progress shows, but the printer is busy
    // The matching finish clears busy, and its error code -2 is logged as Out of paper with number
    // 3.
    printer.handleEvent(3001, {{"time", 1}, {"errCode", -2}});
    EXPECT_FALSE(printer.isBusy());
    PrintService::instance().nextPrint(true, true);  // asks the status: 2 of 3 remain
  });
  // Drained several times so the status request and the steps that follow it finish before the log
  // and the calls are checked.
  pelmo::testing::drainEngine();
  pelmo::testing::drainEngine();
  pelmo::testing::drainEngine();
  EXPECT_TRUE(logged(log, "[printer]Error: Out of paper (3)"));
  EXPECT_TRUE(logged(log, "[printer]Print next page (2/3)"));
  onEngine([&] { EXPECT_EQ(nextCalls(), (std::vector<Json>{true})); });

  // A job that never finishes: the watcher gives up and continues without the next page.
  onEngine([&] {
    platform_->calls.clear();
    // A 1 ms time-out makes the next job expire almost at once.
    printer.setTimeout(std::chrono::milliseconds(1));
    printer.handleEvent(3000, {{"time", 5}});
  });
  // Polls for at most about a second, in 5 ms steps, until the time-out has cleared busy.
  for (int i = 0; i < 200 && onEngine([&] { return printer.isBusy(); }); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(logged(log, "[printer]Not responding"));
  onEngine([&] {
    EXPECT_FALSE(printer.isBusy());
    // Giving up sends exactly one nextPrint, with next false.
    EXPECT_EQ(nextCalls(), (std::vector<Json>{false}));
    // The watcher is a process-wide instance, so its 60 s time-out is put back for later tests.
    printer.setTimeout(std::chrono::seconds(60));
  });
}

TEST(PrinterErrors, PlatformCodesMapToNumbersAndTexts) {
  // Several platform codes share one number and text: -4, -4101 and -4103 all read 2 Overheated,
  // and 7 reads 6 Not responding.
  const std::pair<std::int64_t, PrinterError> cases[] = {
      {-4099, {1, "Busy"}},         {-4, {2, "Overheated"}},    {-4101, {2, "Overheated"}},
      {-4103, {2, "Overheated"}},   {-2, {3, "Out of paper"}},  {-4104, {3, "Out of paper"}},
      {-4115, {4, "Low power"}},    {-3, {5, "Cover opened"}},  {7, {6, "Not responding"}},
  };
  for (const auto& [code, want] : cases) {
    PrinterError got = printerError(code);
    EXPECT_EQ(got.number, want.number) << code;
    EXPECT_EQ(got.text, want.text) << code;
  }
}

}  // namespace
}  // namespace pelmo::serviceprint
