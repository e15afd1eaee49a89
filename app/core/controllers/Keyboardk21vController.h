// The vertical layout's keyboard model: letters in the case of its shift state, digits, and
// in the numbers-only form (the returns page's search pad) a backspace key that ends the
// digit row. The update callback is optional.
//
// `shift` changes what the next letter press types at once; the letter keys show the new
// case only after the view rebuilds them (`dispose`, then `onInit`). Qt thread only.
#pragma once

#include "controllers/OnScreenKeyboard.h"

namespace kiosk {

class Keyboardk21vController : public OnScreenKeyboard {
  Q_OBJECT
  Q_PROPERTY(bool numOnly READ numOnlyValue CONSTANT)
  Q_PROPERTY(bool isUpperCase READ isUpperCaseValue NOTIFY changed)
  Q_PROPERTY(bool isEdited READ isEdited NOTIFY changed)

 public:
  explicit Keyboardk21vController(std::function<void()> onUpdate = {}, bool numOnly = false,
                                  QObject* parent = nullptr);

  const bool numOnly;
  bool isUpperCase = false;

  Q_INVOKABLE void shift();
  Q_INVOKABLE void clear();
  bool isEdited() const { return !typedText.isEmpty(); }

  // The backspace key of the numbers-only pad: {"kind": "backspace"} with its look (design
  // units and colours); its tap runs `onBackspacePress`.
  static QVariant backspaceKey();

  bool numOnlyValue() const { return numOnly; }
  bool isUpperCaseValue() const { return isUpperCase; }

 protected:
  void buildKeys(const KeyBuilder& keyBuilder) override;
  QString typedFor(const QString& label) const override;
};

}  // namespace kiosk
