/*
 * Runs report.cashierOutReport through the report domain with CashierOutPrinting installed as its
 * cashier-out printer and a test print platform in place. It checks the bytes that reach a
 * pseudo-terminal, and the answer when the platform refuses the page. The constructor stores a
 * one-section REPORT template, points the TEMPLATE_REPORT1 setting at it and swaps in the printer;
 * the destructor restores the previous printer and platform.
 */
#include "device/serviceprint/CashierOutPrinting.h"

#include <gtest/gtest.h>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/CashierBL.h"
#include "Database/BusinessLogic/testing/SalesWorld.h"
#include "Database/Dao/TemplateItemDao.h"
#include "device/serviceprint/testing/PrintPlatform.h"
#include "device/serviceprint/testing/PtyPair.h"
#include "pelmo/FacadeTesting.h"
#include "pelmo/Pelmo.h"
#include "store/Report.h"

namespace pelmo::serviceprint {
namespace {

using pelmo::testing::answerOf;
using pelmo::testing::onEngine;
using pelmo::testing::PrintPlatform;

class CashierOutPrintingTest : public pelmo::testing::SalesWorld {
 protected:
  CashierOutPrintingTest() {
    // The receipt terms set here are dropped again by clearTermMaps in the destructor, so they do
    // not carry over into other tests.
    BaseBL::setReceiptLang({{1585, "Sales"}, {9405, "Approved"}, {9407, "Cancelled"}});
    entity::TemplateItem report;
    report.templateItemId = "REPORT";
    report.name = "REPORT";
    // The <@@...@@> fields between <@START> and <@END> are filled from the report's totals; the
    // test then looks for the filled line on the port.
    report.template_ =
        "<@START>\nCASHIER OUT <@@OPEN_DATE_TIME@@> cash in <@@CASH_IN_COUNT@@>\n<@END>";
    report.cut = "1";
    report.stateCode = "00";
    db_->templateItemDao().insertOne(report);
    setting("TEMPLATE", "TEMPLATE_REPORT1", {{1, "REPORT"}});
    previous_ = store::setCashierOutPrinter(std::make_shared<CashierOutPrinting>());
    platform_ = onEngine([] { return PrintPlatform::install(); });
  }
  ~CashierOutPrintingTest() override {
    onEngine([] { PrintPlatform::uninstall(); });
    store::setCashierOutPrinter(previous_);
    BaseBL::clearTermMaps();
    cashierInEmployeeId.reset();
  }
  Json report() {
    return answerOf([] { return Pelmo::invoke("report.cashierOutReport", Json::object()); });
  }

  std::shared_ptr<PrintPlatform> platform_;
  std::shared_ptr<store::CashierOutPrinter> previous_;
  pelmo::testing::ScopedDomain domain_{"report", std::make_shared<store::Report>()};
};

TEST_F(CashierOutPrintingTest, TheReportPrintsOnTheReceiptPrinterOrAnswersItsRefusal) {
  using Type = CashierBL_CASHDRAWLOG;
  // One cashier-in followed by one payment log gives cashInCountSum 1, which the template prints
  // as "cash in 1".
  ASSERT_TRUE(CashierBL::instance().cashierInProcess("01", BillCountList(13, "0"),
                                                     Type::CASHDRAWLOG_INPUTTYPE_RESERVE, 10000,
                                                     kTerminalId));
  CashierBL::instance().addCashdrawLog(Type::CASHDRAWLOG_INPUTTYPE_PAYMENT, 500, "", "", "01",
                                       kTerminalId, std::nullopt);
  pelmo::testing::PtyPair pty;
  ASSERT_FALSE(pty.path().empty());
  // Points the platform at the pty so the printed bytes can be read back from its other end.
  onEngine([&] { platform_->port = pty.path(); });
  Json printed = report();
  EXPECT_EQ(printed["common"]["resCode"], 200);
  EXPECT_EQ(printed["content"]["cashInCountSum"], 1);
  const std::string bytes = pty.readUntil("cash in 1", 1);
  EXPECT_NE(bytes.find("CASHIER OUT 2026/03/05 10:20 cash in 1"), std::string::npos) << bytes;

  // The printer refuses the page: the report answers the printer's message.
  onEngine([&] {
    // With no port, and a failure keyed on the page text "CASHIER OUT", the platform refuses the
    // page, and the report's 500 answer carries the printer's message.
    platform_->port.reset();
    platform_->failures["CASHIER OUT"] = "Out of paper";
  });
  Json refused = report();
  EXPECT_EQ(refused["common"]["resCode"], 500);
  EXPECT_EQ(refused["common"]["resMessage"], "Out of paper");
}

}  // namespace
}  // namespace pelmo::serviceprint
