/*
 * Tests the local settings boxes against a temporary box folder and a temporary serial folder.
 * Each test opens them fresh and closes them afterwards, resetting the platform override so one
 * test's platform does not leak into the next. Separate tests check price-text rounding and
 * grouping, and the device-size names before and after a language loads.
 */
#include "boxes/LocalBoxClient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Util/KeyValueBox.h"
#include "boxes/Constants.h"
#include "intl/AppIntl.h"
#include "platform/PlatformInfo.h"

namespace kiosk {
namespace {

class LocalBoxTest : public ::testing::Test {
 protected:
  // The fixture members are built anew for each test, so every test starts with empty boxes and
  // its own serial folder; QTemporaryDir removes both on destruction.
  void SetUp() override { LocalBoxClient::init(folder.path(), serial.path()); }
  void TearDown() override {
    LocalBoxClient::close();
    PlatformInfo::overrideWindows(std::nullopt);
  }
  QTemporaryDir folder, serial;
};

TEST_F(LocalBoxTest, EmptyBoxesGiveThePlatformFamilysDefaults) {
  struct Case {
    bool windows;
    QString port, profile, payGif;
  };
  // Both platform families are checked against the same empty boxes, which works because the
  // getters only read.
  const std::vector<Case> cases = {
      {true, "COM5", "베스트란 윈도우즈", "assets/gif/215_h_810_x_500_barcode_vestran_win.gif"},
      {false, "/dev/ttyS0", "QEV 안드로이드", "assets/gif/215_H_810_x_500_barcode.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    PlatformInfo::overrideWindows(c.windows);
    EXPECT_EQ(LocalBoxClient::getPort(), c.port);
    EXPECT_EQ(LocalBoxClient::getMotionGraphic(), c.profile);
    EXPECT_EQ(LocalBoxClient::getMotionGraphicImg(), c.payGif);
    EXPECT_TRUE(LocalBoxClient::getSoundOn());
    EXPECT_FALSE(LocalBoxClient::getBaudRate());
  }
}

TEST_F(LocalBoxTest, StoredValuesSurviveReopeningAndClearingGivesDefaultsAgain) {
  PlatformInfo::overrideWindows(false);
  LocalBoxClient::setBaudRate("115200");
  LocalBoxClient::setPort("/dev/ttyS3");
  LocalBoxClient::setSoundOn(false);
  LocalBoxClient::setMotionGraphic("태블릿 키오스크");
  LocalBoxClient::setMotionGraphicImg("assets/gif/101_V_B_424_x_270_pay.gif");
  // Reopening without a serial folder still gives /dev/ttyS3, since it is a listed port and needs
  // no folder check.
  LocalBoxClient::init(folder.path());
  EXPECT_EQ(LocalBoxClient::getBaudRate(), "115200");
  EXPECT_EQ(LocalBoxClient::getPort(), "/dev/ttyS3");
  EXPECT_FALSE(LocalBoxClient::getSoundOn());
  EXPECT_EQ(LocalBoxClient::getMotionGraphic(), "태블릿 키오스크");

  // clearAll leaves the boxes open, so the reads that follow give the Linux defaults.
  LocalBoxClient::clearAll();
  EXPECT_FALSE(LocalBoxClient::getBaudRate());
  EXPECT_EQ(LocalBoxClient::getPort(), "/dev/ttyS0");
  EXPECT_TRUE(LocalBoxClient::getSoundOn());
  EXPECT_EQ(LocalBoxClient::getMotionGraphicImg(), "assets/gif/215_H_810_x_500_barcode.gif");
}

TEST_F(LocalBoxTest, OnlyListedPortsOrDevicesInTheSerialFolderAreUsed) {
  PlatformInfo::overrideWindows(false);
  const QString pty = QDir(serial.path()).filePath("printer");
  struct Case {
    QString stored;
    QString used;
  };
  // In order: the last listed Linux port, one past the list, a Windows name on Linux, a file
  // outside the serial folder, a device inside it, and a path whose parent resolves above the
  // serial folder.
  const std::vector<Case> cases = {
      {"/dev/ttyS9", "/dev/ttyS9"},
      {"/dev/ttyS10", "/dev/ttyS0"},
      {"COM3", "/dev/ttyS0"},
      {"/etc/passwd", "/dev/ttyS0"},
      {pty, pty},
      {serial.path() + "/../elsewhere", "/dev/ttyS0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    LocalBoxClient::setPort(c.stored);
    EXPECT_EQ(LocalBoxClient::getPort(), c.used);
  }
  // COM8 is the last listed Windows port. COM9 is not listed, and no serial folder device can
  // match it, so the default is used.
  PlatformInfo::overrideWindows(true);
  LocalBoxClient::setPort("COM8");
  EXPECT_EQ(LocalBoxClient::getPort(), "COM8");
  LocalBoxClient::setPort("COM9");
  EXPECT_EQ(LocalBoxClient::getPort(), "COM5");
}

TEST_F(LocalBoxTest, AValueOfTheWrongKindFailsTheRead) {
  // A second handle on the same box stores text under the flag's key; the reopened client then
  // reads it and must throw.
  pelmo::KeyValueBox sound(folder.path().toStdString(), "soundBox");
  sound.put("soundOn", std::string("yes"));
  LocalBoxClient::init(folder.path());
  EXPECT_THROW(LocalBoxClient::getSoundOn(), pelmo::TypeError);
}

TEST(PriceText, WholeWonWithGroupingSignAndHalfUpRounding) {
  struct Case {
    double amount;
    const char* text;
  };
  // Halves go away from zero (0.5 to 1, -0.5 to -1, 1234.5 to 1235); 1234.49 rounds down. -0.4
  // becomes -0.0, which shows no sign.
  const std::vector<Case> cases = {
      {0, "0원"},          {12000, "12,000원"},     {1234567, "1,234,567원"}, {999, "999원"},
      {1000, "1,000원"},   {-1500, "-1,500원"},     {0.5, "1원"},             {1234.5, "1,235원"},
      {-0.5, "-1원"},      {1234.49, "1,234원"},    {-0.4, "0원"},            {100000000, "100,000,000원"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(currencyFormatter(c.amount), QString::fromUtf8(c.text)) << c.amount;
    EXPECT_EQ(getPriceMap(c.amount).text, QString::fromUtf8(c.text));
  }
}

TEST(Constants, DeviceSizesNameTheLayoutsInTheCurrentLanguage) {
  // With no language loaded the fixed words are used. After "en" loads, the names come from that
  // language.
  AppIntl::resetForTests();
  auto before = Constants::availableDeviceSizes();
  ASSERT_EQ(before.size(), 2);
  EXPECT_EQ(before[0].layoutNumber, 1);
  EXPECT_EQ(before[0].displayName, "horizontal");
  EXPECT_EQ(before[1].layoutNumber, 0);
  EXPECT_EQ(before[1].displayName, "vertical");
  AppIntl::loadNow("en");
  auto after = Constants::availableDeviceSizes();
  EXPECT_EQ(after[0].displayName, "Landscape");
  EXPECT_EQ(after[1].displayName, "Portrait");
  AppIntl::resetForTests();
}

}  // namespace
}  // namespace kiosk
