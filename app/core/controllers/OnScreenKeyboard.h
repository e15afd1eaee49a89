// What the kiosk's two on-screen keyboard models share: the typed text, the key labels and
// the key views that the keyboard's view built with its key builder, row by row.
//
// A model outlives its views: `dispose` drops the key views, never the text. Every change
// of the text calls the owner's update callback (when one is set) and `changed`; a press
// that changes nothing calls neither. `onInit` always appends a new set of key views, so a
// view builds again only after `dispose`. Qt thread only.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace kiosk {

class OnScreenKeyboard : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString typedText READ typedTextValue NOTIFY changed)
  Q_PROPERTY(bool isInitialised READ isInitialisedValue NOTIFY changed)
  Q_PROPERTY(QStringList digitLabels READ digitLabelsValue CONSTANT)
  Q_PROPERTY(QStringList topLabels READ topLabelsValue CONSTANT)
  Q_PROPERTY(QStringList middleLabels READ middleLabelsValue CONSTANT)
  Q_PROPERTY(QStringList bottomLabels READ bottomLabelsValue CONSTANT)
  Q_PROPERTY(QVariantList digitKeys READ digitKeysValue NOTIFY changed)
  Q_PROPERTY(QVariantList topKeys READ topKeysValue NOTIFY changed)
  Q_PROPERTY(QVariantList middleKeys READ middleKeysValue NOTIFY changed)
  Q_PROPERTY(QVariantList bottomKeys READ bottomKeysValue NOTIFY changed)

 public:
  // Makes the key view of one label; the view's key sends that label to `onCharPress`.
  using KeyBuilder = std::function<QVariant(const QString& text)>;

  std::function<void()> onUpdate;  // none: nobody copies the text
  QString typedText;
  bool isInitialised = false;
  const QStringList digitLabels{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  const QStringList topLabels{"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"};
  const QStringList middleLabels{"A", "S", "D", "F", "G", "H", "J", "K", "L"};
  const QStringList bottomLabels{"Z", "X", "C", "V", "B", "N", "M"};
  QVariantList digitKeys, topKeys, middleKeys, bottomKeys;

  // Appends one key view per label, built with the builder, then marks the model ready.
  void onInit(const KeyBuilder& keyBuilder);
  // The same with the plain key views of `plainKey`, for views that draw keys from a model.
  Q_INVOKABLE void onInit();
  Q_INVOKABLE void onCharPress(const QString& label);
  Q_INVOKABLE void onBackspacePress();
  Q_INVOKABLE void dispose();

  // The plain key view of a label: {"kind": "char", "text": label}.
  static QVariant plainKey(const QString& text);

  QString typedTextValue() const { return typedText; }
  bool isInitialisedValue() const { return isInitialised; }
  QStringList digitLabelsValue() const { return digitLabels; }
  QStringList topLabelsValue() const { return topLabels; }
  QStringList middleLabelsValue() const { return middleLabels; }
  QStringList bottomLabelsValue() const { return bottomLabels; }
  QVariantList digitKeysValue() const { return digitKeys; }
  QVariantList topKeysValue() const { return topKeys; }
  QVariantList middleKeysValue() const { return middleKeys; }
  QVariantList bottomKeysValue() const { return bottomKeys; }

 signals:
  void changed();

 protected:
  explicit OnScreenKeyboard(std::function<void()> update, QObject* parent);
  // Appends the model's key rows.
  virtual void buildKeys(const KeyBuilder& keyBuilder) = 0;
  // What a key press adds to the text.
  virtual QString typedFor(const QString& label) const = 0;
  // The text changed: tell the owner and the views.
  void textChanged();
  static void appendRow(QVariantList& keys, const QStringList& labels, const KeyBuilder& build);
};

}  // namespace kiosk
