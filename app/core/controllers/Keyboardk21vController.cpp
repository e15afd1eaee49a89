/*
 * Vertical keyboard model: a shift flag decides the case of the letter keys it builds and of each
 * letter it types, and the numbers-only form appends a backspace key map to the digit row. Built
 * keys keep the case they had at build time, while typedFor reads the flag at every press. A shift
 * therefore changes what is typed at once, before any rebuild.
 */
#include "controllers/Keyboardk21vController.h"

#include <QVariantMap>

namespace kiosk {

Keyboardk21vController::Keyboardk21vController(std::function<void()> update, bool numOnlyPad,
                                               QObject* parent)
    : OnScreenKeyboard(std::move(update), parent), numOnly(numOnlyPad) {}

void Keyboardk21vController::shift() {
  isUpperCase = !isUpperCase;
  emit changed();
}

void Keyboardk21vController::clear() {
  // An empty clear returns before textChanged, so the owner hears of no change; the tests count no
  // update for a clear on empty text.
  if (typedText.isEmpty()) return;
  typedText.clear();
  textChanged();
}

QVariant Keyboardk21vController::backspaceKey() {
  return QVariantMap{{QStringLiteral("kind"), QStringLiteral("backspace")},
                     {QStringLiteral("width"), 150},
                     {QStringLiteral("height"), 100},
                     {QStringLiteral("radius"), 14},
                     {QStringLiteral("leftMargin"), 10},
                     {QStringLiteral("color"), QStringLiteral("#5c5c5c")},
                     {QStringLiteral("iconColor"), QStringLiteral("#ffffff")},
                     {QStringLiteral("iconSize"), 77}};
}

void Keyboardk21vController::buildKeys(const KeyBuilder& keyBuilder) {
  appendRow(digitKeys, digitLabels, keyBuilder);
  if (numOnly) digitKeys.append(backspaceKey());
  const auto inCase = [this](const QStringList& labels) {
    QStringList out;
    for (const QString& label : labels) out << (isUpperCase ? label.toUpper() : label.toLower());
    return out;
  };
  appendRow(topKeys, inCase(topLabels), keyBuilder);
  appendRow(middleKeys, inCase(middleLabels), keyBuilder);
  appendRow(bottomKeys, inCase(bottomLabels), keyBuilder);
}

QString Keyboardk21vController::typedFor(const QString& label) const {
  return isUpperCase ? label.toUpper() : label.toLower();
}

}  // namespace kiosk
