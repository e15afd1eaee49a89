#include "controllers/AdminController.h"

#include "boxes/LocalBoxClient.h"
#include "platform/PlatformInfo.h"

namespace kiosk {

AdminController::AdminController(QObject* parent) : QObject(parent) {
  deviceSize = Constants::availableDeviceSizes().at(0);
  const int profile = PlatformInfo::isWindows() ? 1 : 0;
  receiptPortName = LocalBoxClient::defaultPort();
  motionGraphic = Constants::availableMotionGraphics().at(profile);
  payGifPath = Constants::payGif().at(profile);
  orderCompleteGifPath = Constants::orderCompleteGif().at(profile);
}

void AdminController::update(const QStringList& ids) {
  emit changed();
  for (const QString& id : ids) emit updated(id);
}

}  // namespace kiosk
