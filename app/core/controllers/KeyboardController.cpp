#include "controllers/KeyboardController.h"

#include <stdexcept>

namespace kiosk {

KeyboardController::KeyboardController(std::function<void()> onUpdate, QObject* parent)
    : OnScreenKeyboard(std::move(onUpdate), parent) {
  if (!this->onUpdate) throw std::invalid_argument("KeyboardController needs an update callback");
}

void KeyboardController::buildKeys(const KeyBuilder& keyBuilder) {
  appendRow(digitKeys, digitLabels, keyBuilder);
  appendRow(topKeys, topLabels, keyBuilder);
  appendRow(middleKeys, middleLabels, keyBuilder);
  appendRow(bottomKeys, bottomLabels, keyBuilder);
}

}  // namespace kiosk
