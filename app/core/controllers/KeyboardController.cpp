/*
 * Horizontal keyboard model: it refuses a missing update callback once the base has taken it, and
 * builds its four key rows from the shared labels without changing their case.
 */
#include "controllers/KeyboardController.h"

#include <stdexcept>

namespace kiosk {

KeyboardController::KeyboardController(std::function<void()> update, QObject* parent)
    : OnScreenKeyboard(std::move(update), parent) {
  if (!onUpdate) throw std::invalid_argument("KeyboardController needs an update callback");
}

void KeyboardController::buildKeys(const KeyBuilder& keyBuilder) {
  appendRow(digitKeys, digitLabels, keyBuilder);
  appendRow(topKeys, topLabels, keyBuilder);
  appendRow(middleKeys, middleLabels, keyBuilder);
  appendRow(bottomKeys, bottomLabels, keyBuilder);
}

}  // namespace kiosk
