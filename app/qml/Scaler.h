// The `Scaler` singleton: turns design units of the layout's design size (1024 x 600
// horizontal, 1080 x 1920 vertical) into screen units. Widths by the width factor, heights
// by the height factor, radii by the smaller one, font sizes by the width factor, "small"
// sizes by the smaller of the value and its font size. Qt thread only.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kiosk {

class Scaler : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(qreal designWidth READ designWidth NOTIFY changed)
  Q_PROPERTY(qreal designHeight READ designHeight NOTIFY changed)
  Q_PROPERTY(qreal screenWidth READ screenWidth WRITE setScreenWidth NOTIFY changed)
  Q_PROPERTY(qreal screenHeight READ screenHeight WRITE setScreenHeight NOTIFY changed)

 public:
  static Scaler* instance();
  static Scaler* create(QQmlEngine*, QJSEngine*);

  qreal designWidth() const { return designWidth_; }
  qreal designHeight() const { return designHeight_; }
  qreal screenWidth() const { return screenWidth_; }
  qreal screenHeight() const { return screenHeight_; }
  void setScreenWidth(qreal width);
  void setScreenHeight(qreal height);

  // Sets the design size from the layout flag; the root view calls it on every build.
  Q_INVOKABLE void handleScreenSize();
  Q_INVOKABLE void setDesignSize(qreal width, qreal height);
  Q_INVOKABLE qreal w(qreal value) const { return value * screenWidth_ / designWidth_; }
  Q_INVOKABLE qreal h(qreal value) const { return value * screenHeight_ / designHeight_; }
  Q_INVOKABLE qreal r(qreal value) const;
  Q_INVOKABLE qreal sp(qreal value) const { return w(value); }
  Q_INVOKABLE qreal small(qreal value) const;

 signals:
  void changed();

 private:
  Scaler() = default;  // one process-wide instance, handed to every QML engine by `create`
  qreal designWidth_ = 1024, designHeight_ = 600;
  qreal screenWidth_ = 1024, screenHeight_ = 600;
};

}  // namespace kiosk
