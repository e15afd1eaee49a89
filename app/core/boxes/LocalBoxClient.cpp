/*
 * Keeps the process-wide set of local key-value boxes behind one static pointer, which `init`
 * fills and `close` empties. Every getter and setter reaches the boxes through `opened`, which
 * throws std::logic_error while nothing is open. Getters turn an absent key into a default: no
 * baud rate, sound on, and the port, motion-graphic profile and pay animation chosen by platform.
 * Setters write through and return their argument. A stored receipt port is read through the
 * listed-port check and the serial-folder check.
 */
#include "boxes/LocalBoxClient.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "Util/KeyValueBox.h"
#include "boxes/Constants.h"
#include "platform/AppLog.h"
#include "platform/PlatformInfo.h"

namespace kiosk {
namespace {

// One box per setting. serialDir is held in canonical form so it can be compared directly with the
// canonical parent folder of a stored port.
struct Boxes {
  std::unique_ptr<pelmo::KeyValueBox> baudRate, port, sound, motionGraphic, motionGraphicImg;
  std::unique_ptr<pelmo::KeyValueBox> paymentMethod, pinAttempts;
  QString serialDir;
};

// A null pointer means closed; `isOpen` and `opened` both test it.
std::unique_ptr<Boxes>& boxes() {
  static std::unique_ptr<Boxes> open;
  return open;
}

Boxes& opened() {
  if (!boxes()) throw std::logic_error("the local boxes are not open");
  return *boxes();
}

QString toQ(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text) : QString();
}

// Index into the Constants profile and animation tables: 1 on Windows, 0 elsewhere.
int platformProfile() { return PlatformInfo::isWindows() ? 1 : 0; }

}  // namespace

void LocalBoxClient::init(const QString& folder, const QString& serialDir) {
  const std::filesystem::path path = folder.toStdString();
  // All boxes are opened into a fresh set, which is swapped in only at the end. If opening throws,
  // any earlier set stays in place. Calling init again replaces the open set.
  auto next = std::make_unique<Boxes>();
  const char* names[] = {"baudRateBox", "portBox", "soundBox", "motionGraphicBox", "motionGraphicImgBox"};
  std::unique_ptr<pelmo::KeyValueBox>* boxSlots[] = {&next->baudRate, &next->port, &next->sound,
                                                  &next->motionGraphic, &next->motionGraphicImg};
  for (int i = 0; i < 5; ++i) {
    *boxSlots[i] = std::make_unique<pelmo::KeyValueBox>(path, names[i]);
    const QString name = QString::fromLatin1(names[i]);
    AppLog::debug([name] { return QStringLiteral("Opened box ") + name; }, "LocalBox");
  }
  next->paymentMethod = std::make_unique<pelmo::KeyValueBox>(path, "paymentMethodBox");
  next->pinAttempts = std::make_unique<pelmo::KeyValueBox>(path, "pinAttemptBox");
  // Qt's canonicalFilePath gives an empty string for a path that does not exist. A missing serial
  // folder therefore behaves like none, and no folder device passes the port check.
  next->serialDir = serialDir.isEmpty() ? QString() : QFileInfo(serialDir).canonicalFilePath();
  boxes() = std::move(next);
}

bool LocalBoxClient::isOpen() { return boxes() != nullptr; }
void LocalBoxClient::close() { boxes().reset(); }

std::optional<QString> LocalBoxClient::getBaudRate() {
  auto value = opened().baudRate->getText("baudRateKey");
  AppLog::debug([&] { return QStringLiteral("baud rate: ") + toQ(value); }, "LocalBox");
  if (!value) return std::nullopt;
  return QString::fromStdString(*value);
}

QString LocalBoxClient::setBaudRate(const QString& rate) {
  opened().baudRate->put("baudRateKey", rate.toStdString());
  AppLog::info([&] { return QStringLiteral("baud rate set: ") + rate; }, "LocalBox");
  return rate;
}

QString LocalBoxClient::defaultPort() {
  return PlatformInfo::isWindows() ? QStringLiteral("COM5") : QStringLiteral("/dev/ttyS0");
}

bool LocalBoxClient::isListedPort(const QString& port) {
  // Linux lists /dev/ttyS0 to /dev/ttyS9. On Windows the break at i = 8 comes before the compare,
  // so only COM1 to COM8 are listed: "COM8" (i = 7) matches, "COM9" never does.
  for (int i = 0; i < 10; ++i) {
    const QString listed = PlatformInfo::isWindows() ? QStringLiteral("COM%1").arg(i + 1)
                                                     : QStringLiteral("/dev/ttyS%1").arg(i);
    if (PlatformInfo::isWindows() && i >= 8) break;
    if (port == listed) return true;
  }
  return false;
}

QString LocalBoxClient::getPort() {
  Boxes& open = opened();
  const auto stored = open.port->getText("portKey");
  QString port = stored ? QString::fromStdString(*stored) : defaultPort();
  // The default is used unchecked; only a stored value is filtered. An unlisted value is kept only
  // if its resolved parent folder is exactly the serial folder. "<serial>/printer" passes even if
  // the file is absent, while "<serial>/../elsewhere" resolves to the serial folder's parent and
  // falls back.
  if (stored && !isListedPort(port)) {
    const QString parent = QFileInfo(QFileInfo(port).absolutePath()).canonicalFilePath();
    const bool inSerialDir = !open.serialDir.isEmpty() && parent == open.serialDir;
    if (!inSerialDir) {
      qWarning().noquote() << "kiosk: the stored receipt port" << port
                           << "is not a known port; using" << defaultPort();
      port = defaultPort();
    }
  }
  AppLog::debug([&] { return QStringLiteral("port: ") + port; }, "LocalBox");
  return port;
}

QString LocalBoxClient::setPort(const QString& port) {
  opened().port->put("portKey", port.toStdString());
  AppLog::info([&] { return QStringLiteral("port set: ") + port; }, "LocalBox");
  return port;
}

// An absent flag counts as sound on.
bool LocalBoxClient::getSoundOn() { return opened().sound->getFlag("soundOn").value_or(true); }

bool LocalBoxClient::setSoundOn(bool on) {
  opened().sound->put("soundOn", on);
  AppLog::info([&] { return QStringLiteral("sound set: %1").arg(on); }, "LocalBox");
  return on;
}

QString LocalBoxClient::getMotionGraphic() {
  auto value = opened().motionGraphic->getText("motionGraphic");
  // With nothing stored, the profile name comes from the Constants list at the platform's index.
  return value ? QString::fromStdString(*value) : Constants::availableMotionGraphics()[platformProfile()];
}

QString LocalBoxClient::setMotionGraphic(const QString& profile) {
  opened().motionGraphic->put("motionGraphic", profile.toStdString());
  AppLog::info([&] { return QStringLiteral("motion graphic set: ") + profile; }, "LocalBox");
  return profile;
}

QString LocalBoxClient::getMotionGraphicImg() {
  auto value = opened().motionGraphicImg->getText("motionGraphicImg");
  return value ? QString::fromStdString(*value) : Constants::payGif()[platformProfile()];
}

QString LocalBoxClient::setMotionGraphicImg(const QString& path) {
  opened().motionGraphicImg->put("motionGraphicImg", path.toStdString());
  AppLog::info([&] { return QStringLiteral("motion graphic image set: ") + path; }, "LocalBox");
  return path;
}

std::optional<QString> LocalBoxClient::getPaymentMethod() {
  auto value = opened().paymentMethod->getText("paymentMethodCode");
  if (!value) return std::nullopt;
  return QString::fromStdString(*value);
}

QString LocalBoxClient::setPaymentMethod(const QString& code) {
  opened().paymentMethod->put("paymentMethodCode", code.toStdString());
  AppLog::info([&] { return QStringLiteral("payment method set: ") + code; }, "LocalBox");
  return code;
}

std::pair<qint64, qint64> LocalBoxClient::getPinAttempts() {
  const pelmo::KeyValueBox& box = *opened().pinAttempts;
  // Each field defaults to 0 on its own, so a record with only one key still reads.
  return {box.getInteger("wrongInARow").value_or(0), box.getInteger("lockedUntilMs").value_or(0)};
}

void LocalBoxClient::setPinAttempts(qint64 wrongInARow, qint64 lockedUntilMs) {
  // Both fields go in a single put call, written together.
  opened().pinAttempts->put({{"wrongInARow", std::int64_t{wrongInARow}}, {"lockedUntilMs", std::int64_t{lockedUntilMs}}});
}

void LocalBoxClient::clearAll() {
  Boxes& open = opened();
  open.baudRate->remove("baudRateKey");
  open.port->remove("portKey");
  open.sound->remove("soundOn");
  open.motionGraphic->remove("motionGraphic");
  open.motionGraphicImg->remove("motionGraphicImg");
  open.paymentMethod->remove("paymentMethodCode");
}

}  // namespace kiosk
