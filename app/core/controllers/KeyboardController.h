// The horizontal layout's keyboard model: upper-case letters and digits, typed as labelled.
// The owner's update callback is required. Qt thread only.
#pragma once

#include "controllers/OnScreenKeyboard.h"

namespace kiosk {

class KeyboardController : public OnScreenKeyboard {
  Q_OBJECT

 public:
  explicit KeyboardController(std::function<void()> onUpdate, QObject* parent = nullptr);

 protected:
  void buildKeys(const KeyBuilder& keyBuilder) override;
  QString typedFor(const QString& label) const override { return label; }
};

}  // namespace kiosk
