// A card refund from the returns page's controller through the real engine: a card sale paid
// on the terminal simulator is listed, refunded on the terminal, its cancellation receipt
// printed on a pseudo-terminal printer, and the reloaded list shows the cancellation.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "device/Device.h"
#include "tender/testing/TenderWorld.h"

#include "boxes/LocalBoxClient.h"
#include "controllers/RefundController.h"
#include "controllers/SoundController.h"
#include "di/AppServices.h"
#include "engine/EngineBridge.h"
#include "intl/AppIntl.h"
#include "nav/NavigationService.h"
#include "platform/AppLog.h"
#include "platform/AppTimers.h"
#include "store/Middlewares.h"
#include "testing/TestPeers.h"

// posix_spawnp below passes the test's own environment to socat through this.
extern char** environ;

namespace {

using namespace pelmo::testing;

// A socat pseudo-terminal pair: the engine writes to `port`, the test reads what arrives at
// the printer's end.
class PtyPrinter {
 public:
  // Links the two pty ends at folder/printer and folder/port, then polls up to 200 times 10 ms (2
  // s) for both links before opening the printer end.
  explicit PtyPrinter(const QString& folder)
      : port_((folder + "/port").toStdString()), printer_((folder + "/printer").toStdString()) {
    const std::string a = "pty,raw,echo=0,link=" + printer_;
    const std::string b = "pty,raw,echo=0,link=" + port_;
    const char* argv[] = {"socat", a.c_str(), b.c_str(), nullptr};
    // posix_spawnp searches PATH for socat; if the spawn fails, started_ stays false, no wait
    // happens and fd_ stays -1.
    started_ = posix_spawnp(&pid_, "socat", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    for (int n = 0; n < 200 && started_ && !(exists(port_) && exists(printer_)); ++n)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // O_NOCTTY keeps the pty from becoming this process's controlling terminal; O_NONBLOCK lets
    // drain return at once when nothing has arrived.
    fd_ = started_ ? ::open(printer_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK) : -1;
  }
  // Closes the read end, then stops socat and reaps it with waitpid.
  ~PtyPrinter() {
    if (fd_ >= 0) ::close(fd_);
    if (started_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // False when socat did not start or the printer link could not be opened.
  bool ready() const { return fd_ >= 0; }
  const std::string& port() const { return port_; }
  // Everything that arrived so far.
  std::string drain() {
    char buffer[4096];
    // Reads until read returns 0 or -1 (no data yet on the non-blocking fd); received_ keeps
    // everything, so each call returns the whole history, not only the new bytes.
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    return received_;
  }

 private:
  static bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
  std::string port_, printer_;
  pid_t pid_ = 0;
  bool started_ = false;
  int fd_ = -1;
  std::string received_;
};

class RefundEndToEnd : public TenderWorld {
 protected:
  RefundEndToEnd() {
    pelmo::BuildConfig::IS_ZUVRA = true;
    useInProcessPlatform();
    // This method's template prints "CARD SLIP" followed by the approval number, which is the text
    // the test waits for on the printer.
    method("PM-SLIP", "KRB209", "Card with slip", {{"TEMPLATE", "TPL-SLIP"}});
    pelmo::BaseBL::setReceiptLang({{9325, "Customer copy"}, {5830, "Signature"}});
    storeTemplateItem("TPL-SLIP", "<@START>\nCARD SLIP <@@APPROVAL_NUMBER@@>\n<@END>");
    // Field 6 points the receipt printer at the pty's port end, so whatever the engine prints
    // arrives at printer's read end.
    setting("DEV", "RECEIPT_PRINTER", {{1, "P1"}, {2, "02"}, {6, printer.port()}, {8, "57600"}});
    device_ = std::make_unique<ScopedDomain>("device", std::shared_ptr<pelmo::Domain>(pelmo::Device::instance()));

    // Reset first so that no service made for an earlier test is reused; the fixture's own
    // navigation, timers, admin and sound are put after the app services are registered.
    kiosk::Container::global().reset();
    kiosk::registerAppServices(*store, bridge);
    navigation->registerContext(&router);
    kiosk::Container::global().put<kiosk::NavigationService>(navigation);
    // Real Qt timers, so until only pumps events and moves no clock.
    kiosk::Container::global().put<kiosk::AppTimers>(std::make_shared<kiosk::QtTimers>());
    kiosk::Container::global().put<kiosk::AdminController>(admin);
    kiosk::Container::global().put<kiosk::SoundController>(sound);
    kiosk::LocalBoxClient::init(boxes.path());
    kiosk::AppIntl::loadNow(QStringLiteral("ko"));
  }
  ~RefundEndToEnd() override {
    pelmo::BaseBL::clearTermMaps();
    kiosk::Container::global().reset();
    kiosk::LocalBoxClient::close();
  }

  // Runs the Qt loop until the predicate holds (10 s at most).
  template <class Predicate>
  bool until(Predicate done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 10000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  // Declared before printer so that the folder exists when printer's constructor spawns socat into
  // it, and is removed only after printer has stopped socat.
  QTemporaryDir pairFolder;
  PtyPrinter printer{pairFolder.path()};
  QTemporaryDir boxes;
  kiosk::EngineBridge bridge{[] {}};
  std::unique_ptr<kiosk::Store> store = kiosk::makeAppStore(bridge);
  kiosk::AppRouter router{kiosk::AppRouter::appRoutes(
      std::make_shared<kiosk::AdminAccess>([] { return QString(); }))};
  std::shared_ptr<kiosk::NavigationService> navigation = std::make_shared<kiosk::NavigationService>();
  std::shared_ptr<kiosk::AdminController> admin = std::make_shared<kiosk::AdminController>();
  std::shared_ptr<kiosk::testing::RecordingAudioPlayer> player =
      std::make_shared<kiosk::testing::RecordingAudioPlayer>();
  std::shared_ptr<kiosk::SoundController> sound =
      std::make_shared<kiosk::SoundController>(player, *admin);
  // Set in the constructor after the printer setting is stored.
  std::unique_ptr<ScopedDomain> device_;
};

TEST_F(RefundEndToEnd, ACardSaleIsListedRefundedOnTheTerminalPrintedAndShownCancelled) {
  ASSERT_TRUE(printer.ready());
  // Each approval on the terminal needs its own approveNextCard; the refund below calls it again.
  approveNextCard();
  const Answer sale = pay(order({"TI"}), "PM-SLIP", 11000);
  ASSERT_EQ(sale.code, 200) << sale.message;
  const std::string receiptNo = sale.content["receiptNo"];
  ASSERT_EQ(payments().sessions(1).size(), 1u);

  kiosk::RefundController refund;
  // A fixed clock gives the sales list query the same date on every run.
  refund.clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(12, 0)); };
  refund.onReady();
  ASSERT_TRUE(until([&] { return !refund.saleRows.isEmpty() && router.entries().size() == 1; }));
  ASSERT_EQ(refund.saleRows.size(), 1);
  EXPECT_EQ(refund.saleRows[0].receiptNo.toStdString(), receiptNo);
  EXPECT_FALSE(refund.saleRows[0].isCanceled);
  EXPECT_EQ(refund.saleRows[0].approvalAmount, 11000);

  // Drain before the refund: nothing printed at the sale means any slip found later comes from the
  // cancellation.
  EXPECT_EQ(printer.drain(), "") << "the kiosk prints nothing at the sale";
  approveNextCard();
  refund.selectedIndex = 0;
  refund.cancelPayment(0);
  ASSERT_TRUE(until([&] { return !refund.isRefunding() && router.entries().size() == 1; }));
  // Exactly one sound prompt is recorded during the refund.
  EXPECT_EQ(player->played.size(), 1);

  const auto sessions = payments().sessions(2);
  ASSERT_EQ(sessions.size(), 2u);
  int cancellations = 0;
  // Of the two terminal sessions, exactly one request holds this marker, which the test counts as
  // the cancellation.
  for (const auto& session : sessions) cancellations += session.request.find("2101\x1c") != std::string::npos;
  EXPECT_EQ(cancellations, 1);

  std::string paper;
  // paper holds all printer output so far, since drain returns the whole history.
  ASSERT_TRUE(until([&] {
    paper = printer.drain();
    return paper.find("CARD SLIP") != std::string::npos;
  })) << paper;

  ASSERT_TRUE(until([&] { return refund.saleRows.size() == 2; }));
  for (const kiosk::SalesAccountsModel& row : refund.saleRows) {
    SCOPED_TRACE(row.receiptNo.toStdString());
    if (row.receiptNo.toStdString() == receiptNo) {
      EXPECT_TRUE(row.isOriginalSale) << "the sale now carries its cancellation";
      EXPECT_FALSE(row.isCanceled);
    } else {
      EXPECT_TRUE(row.isCanceled) << "the new row is the cancellation";
      EXPECT_EQ(row.approvalAmount, -11000);
    }
  }
  // The selection is cleared once the refund has finished.
  EXPECT_EQ(refund.selectedIndex, -1);
}

}  // namespace
