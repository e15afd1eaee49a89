/*
 * Implements the shared keyboard model. `onInit` fills the key rows through the subclass's
 * `buildKeys`, and presses edit `typedText` through the subclass's `typedFor`. Every text change
 * goes through `textChanged`, which calls the owner's callback before emitting `changed`.
 * `dispose` clears only the four key-view lists; the text and `isInitialised` keep their values.
 */
#include "controllers/OnScreenKeyboard.h"

#include <QVariantMap>

namespace kiosk {

OnScreenKeyboard::OnScreenKeyboard(std::function<void()> update, QObject* parent)
    : QObject(parent), onUpdate(std::move(update)) {}

void OnScreenKeyboard::onInit(const KeyBuilder& keyBuilder) {
  // An empty builder falls back to `plainKey`, so `buildKeys` always gets a callable builder from
  // this call.
  buildKeys(keyBuilder ? keyBuilder : KeyBuilder(&OnScreenKeyboard::plainKey));
  isInitialised = true;
  emit changed();
}

void OnScreenKeyboard::onInit() { onInit(KeyBuilder(&OnScreenKeyboard::plainKey)); }

void OnScreenKeyboard::onCharPress(const QString& label) {
  typedText += typedFor(label);
  textChanged();
}

void OnScreenKeyboard::onBackspacePress() {
  if (typedText.isEmpty()) return;
  typedText.chop(1);
  textChanged();
}

void OnScreenKeyboard::dispose() {
  digitKeys.clear();
  topKeys.clear();
  middleKeys.clear();
  bottomKeys.clear();
  emit changed();
}

QVariant OnScreenKeyboard::plainKey(const QString& text) {
  return QVariantMap{{QStringLiteral("kind"), QStringLiteral("char")},
                     {QStringLiteral("text"), text}};
}

void OnScreenKeyboard::textChanged() {
  // The callback runs before `changed`, so when an owner trims `typedText` here
  // (`RefundController::_onUpdate` does), the keyboard's views read the trimmed text.
  if (onUpdate) onUpdate();
  emit changed();
}

void OnScreenKeyboard::appendRow(QVariantList& keys, const QStringList& labels,
                                 const KeyBuilder& build) {
  for (const QString& label : labels) keys.append(build(label));
}

}  // namespace kiosk
