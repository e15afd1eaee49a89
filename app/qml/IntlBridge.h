// The `Intl` singleton: the current language's texts for QML, refreshed on every load.
// `texts.<key>` binds a fixed text; the keys with values have functions, which a binding
// re-reads on a load only when it also reads `texts` (or `locale`). Qt thread only.
//
// `texts` is one JavaScript object per load, made in the singleton's engine: a binding reads
// a reference and one property of it. (Handed out as a map, every read would build a fresh
// object of all the keys' texts first.)
#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kiosk {

class IntlBridge : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Intl)
  QML_SINGLETON
  Q_PROPERTY(QJSValue texts READ texts NOTIFY textsChanged)
  Q_PROPERTY(QString locale READ locale NOTIFY textsChanged)

 public:
  explicit IntlBridge(QJSEngine* engine);
  static IntlBridge* create(QQmlEngine*, QJSEngine*);

  QJSValue texts() const { return texts_; }
  QString locale() const;

  Q_INVOKABLE void load(const QString& locale);
  Q_INVOKABLE QString seconds(int count) const;
  Q_INVOKABLE QString won(double amount) const;
  Q_INVOKABLE QString member(double number) const;
  Q_INVOKABLE QString testVersion(const QString& version) const;
  // Any key with values: its "{name}" placeholders filled from the map.
  Q_INVOKABLE QString format(const QString& key, const QVariantMap& values) const;
  // The key's words before and after one placeholder, the others filled from the map
  // (AppIntl::formatAround): a screen draws the words whole and what goes between on its own.
  Q_INVOKABLE QStringList around(const QString& key, const QString& placeholder, const QVariantMap& values) const;
  // A sentence whose emphasised words sit between "{accent}" and "{plain}", as styled text
  // with those words in the colour: each language puts the emphasis where its words fall.
  Q_INVOKABLE QString accented(const QString& key, const QString& color) const;
  // A language's name in its own table ("English", "日本語"), whatever the current language.
  Q_INVOKABLE QString ownName(const QString& code) const;

 signals:
  void textsChanged();

 private:
  void refresh();
  QJSEngine* engine_;
  QJSValue texts_;
};

}  // namespace kiosk
