// The theme: the colours that carry a meaning across the screens, the dimming laid behind
// customer popups, and the text styles of the four weights. They are constants in C++ rather
// than QML singletons: Qt loads every QML singleton of a module whenever a view imports the
// module, so as documents they would be read, compiled and built before the first screen.
//
// A text style has one constant per design font size (k46 is 46 px), made as
// Qt.font({ family, weight, pixelSize, italic: false }) makes it. A style has no colour,
// spacing or line height; texts take their colour from where they are drawn and scale the
// size with Scaler.sp when they draw.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <utility>

namespace kiosk {

// Colour constants as a QML singleton. Every property is CONSTANT, and its static getter builds a
// fresh QColor on each read instead of storing one. Because there is no notify signal, a QML
// binding reads each colour once and never re-evaluates it, so changing a value here shows up only
// on the next launch.
class ThemeColor : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor accent READ accent CONSTANT)
  Q_PROPERTY(QColor disabledForeground READ disabledForeground CONSTANT)
  Q_PROPERTY(QColor darkText READ darkText CONSTANT)
  Q_PROPERTY(QColor grey70 READ grey70 CONSTANT)
  Q_PROPERTY(QColor greyA7 READ greyA7 CONSTANT)
  Q_PROPERTY(QColor grey8B READ grey8B CONSTANT)
  Q_PROPERTY(QColor divider READ divider CONSTANT)

 public:
  // QColor::fromRgb with one integer reads it as 0xRRGGBB with full alpha; each getter down to
  // divider follows the same form.
  static QColor accent() { return QColor::fromRgb(0xE95B1A); }
  // The only translucent colour in this class: white at half alpha, so whatever lies under a
  // disabled label shows through it.
  static QColor disabledForeground() { return QColor::fromRgbF(1, 1, 1, 0.5f); }
  static QColor darkText() { return QColor::fromRgb(0x3E3E3E); }
  static QColor grey70() { return QColor::fromRgb(0x707070); }
  static QColor greyA7() { return QColor::fromRgb(0xA7A7A7); }
  static QColor grey8B() { return QColor::fromRgb(0x8B8B8B); }
  static QColor divider() { return QColor::fromRgb(0xD6D6D6); }
};

// A singleton of its own holding only the dimming behind popups, with the same static, constant
// pattern as ThemeColor.
class ThemeLayoutColor : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor barrierColor READ barrierColor CONSTANT)

 public:
  // Black at 0.7 alpha, so the screen behind a customer popup stays visible but darkened.
  static QColor barrierColor() { return QColor::fromRgbF(0, 0, 0, 0.7f); }
};

// What the four weights share: the family and weight names and the making of a size.
class ThemeTextStyle : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString family READ family CONSTANT)
  Q_PROPERTY(int weight READ weight CONSTANT)

 public:
  // These are the same four family names that installFontFallbacks maps onto the Noto Sans CJK
  // faces, so renaming one here without changing it there loses the fallback.
  QString family() const { return family_; }
  // A CSS-style weight number, from 400 to 700 across the subclasses, which at casts straight to
  // QFont::Weight.
  int weight() const { return weight_; }

 protected:
  // Protected, so only the four weight subclasses build a style, each fixing its family and weight
  // for its whole life.
  ThemeTextStyle(QString family, int weight) : family_(std::move(family)), weight_(weight) {}
  // Returns a new QFont on each call, so two reads of the same kNN property give equal but
  // separate values.
  QFont at(int pixelSize) const;

 private:
  // Both fields are set only in the constructor and never change afterwards, which is what lets
  // every property stay CONSTANT.
  QString family_;
  int weight_;
};

// Bold, weight 700. Each kNN property is CONSTANT and reads at(NN), so a new size needs both a
// Q_PROPERTY line and a matching getter before QML can see it.
class ThemeTextBold : public ThemeTextStyle {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QFont k10 READ k10 CONSTANT)
  Q_PROPERTY(QFont k16 READ k16 CONSTANT)
  Q_PROPERTY(QFont k18 READ k18 CONSTANT)
  Q_PROPERTY(QFont k19 READ k19 CONSTANT)
  Q_PROPERTY(QFont k20 READ k20 CONSTANT)
  Q_PROPERTY(QFont k21 READ k21 CONSTANT)
  Q_PROPERTY(QFont k22 READ k22 CONSTANT)
  Q_PROPERTY(QFont k23 READ k23 CONSTANT)
  Q_PROPERTY(QFont k24 READ k24 CONSTANT)
  Q_PROPERTY(QFont k26 READ k26 CONSTANT)
  Q_PROPERTY(QFont k29 READ k29 CONSTANT)
  Q_PROPERTY(QFont k30 READ k30 CONSTANT)
  Q_PROPERTY(QFont k34 READ k34 CONSTANT)
  Q_PROPERTY(QFont k36 READ k36 CONSTANT)
  Q_PROPERTY(QFont k37 READ k37 CONSTANT)
  Q_PROPERTY(QFont k40 READ k40 CONSTANT)
  Q_PROPERTY(QFont k42 READ k42 CONSTANT)
  Q_PROPERTY(QFont k43 READ k43 CONSTANT)
  Q_PROPERTY(QFont k46 READ k46 CONSTANT)
  Q_PROPERTY(QFont k50 READ k50 CONSTANT)
  Q_PROPERTY(QFont k52 READ k52 CONSTANT)
  Q_PROPERTY(QFont k54 READ k54 CONSTANT)
  Q_PROPERTY(QFont k57 READ k57 CONSTANT)
  Q_PROPERTY(QFont k59 READ k59 CONSTANT)
  Q_PROPERTY(QFont k62 READ k62 CONSTANT)
  Q_PROPERTY(QFont k64 READ k64 CONSTANT)

 public:
  // A public default constructor: with QML_SINGLETON and no create function, the engine builds the
  // singleton through this constructor.
  ThemeTextBold() : ThemeTextStyle(QStringLiteral("PretendardBold"), 700) {}
  QFont k10() const { return at(10); }
  QFont k16() const { return at(16); }
  QFont k18() const { return at(18); }
  QFont k19() const { return at(19); }
  QFont k20() const { return at(20); }
  QFont k21() const { return at(21); }
  QFont k22() const { return at(22); }
  QFont k23() const { return at(23); }
  QFont k24() const { return at(24); }
  QFont k26() const { return at(26); }
  QFont k29() const { return at(29); }
  QFont k30() const { return at(30); }
  QFont k34() const { return at(34); }
  QFont k36() const { return at(36); }
  QFont k37() const { return at(37); }
  QFont k40() const { return at(40); }
  QFont k42() const { return at(42); }
  QFont k43() const { return at(43); }
  QFont k46() const { return at(46); }
  QFont k50() const { return at(50); }
  QFont k52() const { return at(52); }
  QFont k54() const { return at(54); }
  QFont k57() const { return at(57); }
  QFont k59() const { return at(59); }
  QFont k62() const { return at(62); }
  // The largest bold size; a bigger one, such as k92 in Regular, has to be added with a new
  // property and getter.
  QFont k64() const { return at(64); }
};

// Medium, weight 500, the style with the most sizes, built on the same pattern as the bold style.
class ThemeTextMedium : public ThemeTextStyle {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QFont k10 READ k10 CONSTANT)
  Q_PROPERTY(QFont k12 READ k12 CONSTANT)
  Q_PROPERTY(QFont k14 READ k14 CONSTANT)
  Q_PROPERTY(QFont k15 READ k15 CONSTANT)
  Q_PROPERTY(QFont k16 READ k16 CONSTANT)
  Q_PROPERTY(QFont k18 READ k18 CONSTANT)
  Q_PROPERTY(QFont k19 READ k19 CONSTANT)
  Q_PROPERTY(QFont k20 READ k20 CONSTANT)
  Q_PROPERTY(QFont k22 READ k22 CONSTANT)
  Q_PROPERTY(QFont k24 READ k24 CONSTANT)
  Q_PROPERTY(QFont k25 READ k25 CONSTANT)
  Q_PROPERTY(QFont k26 READ k26 CONSTANT)
  Q_PROPERTY(QFont k28 READ k28 CONSTANT)
  Q_PROPERTY(QFont k29 READ k29 CONSTANT)
  Q_PROPERTY(QFont k32 READ k32 CONSTANT)
  Q_PROPERTY(QFont k33 READ k33 CONSTANT)
  Q_PROPERTY(QFont k34 READ k34 CONSTANT)
  Q_PROPERTY(QFont k36 READ k36 CONSTANT)
  Q_PROPERTY(QFont k37 READ k37 CONSTANT)
  Q_PROPERTY(QFont k38 READ k38 CONSTANT)
  Q_PROPERTY(QFont k39 READ k39 CONSTANT)
  Q_PROPERTY(QFont k40 READ k40 CONSTANT)
  Q_PROPERTY(QFont k41 READ k41 CONSTANT)
  Q_PROPERTY(QFont k42 READ k42 CONSTANT)
  Q_PROPERTY(QFont k43 READ k43 CONSTANT)
  Q_PROPERTY(QFont k45 READ k45 CONSTANT)
  Q_PROPERTY(QFont k46 READ k46 CONSTANT)
  Q_PROPERTY(QFont k50 READ k50 CONSTANT)
  Q_PROPERTY(QFont k52 READ k52 CONSTANT)
  Q_PROPERTY(QFont k60 READ k60 CONSTANT)

 public:
  // Public for the same reason as the bold constructor: the QML engine creates the singleton with
  // it.
  ThemeTextMedium() : ThemeTextStyle(QStringLiteral("PretendardMedium"), 500) {}
  QFont k10() const { return at(10); }
  QFont k12() const { return at(12); }
  QFont k14() const { return at(14); }
  QFont k15() const { return at(15); }
  QFont k16() const { return at(16); }
  QFont k18() const { return at(18); }
  QFont k19() const { return at(19); }
  QFont k20() const { return at(20); }
  QFont k22() const { return at(22); }
  QFont k24() const { return at(24); }
  QFont k25() const { return at(25); }
  QFont k26() const { return at(26); }
  QFont k28() const { return at(28); }
  QFont k29() const { return at(29); }
  QFont k32() const { return at(32); }
  QFont k33() const { return at(33); }
  QFont k34() const { return at(34); }
  QFont k36() const { return at(36); }
  QFont k37() const { return at(37); }
  QFont k38() const { return at(38); }
  QFont k39() const { return at(39); }
  QFont k40() const { return at(40); }
  QFont k41() const { return at(41); }
  QFont k42() const { return at(42); }
  QFont k43() const { return at(43); }
  QFont k45() const { return at(45); }
  QFont k46() const { return at(46); }
  QFont k50() const { return at(50); }
  QFont k52() const { return at(52); }
  // Medium stops at 60, so a screen that needs a larger medium text has to add its size here
  // first.
  QFont k60() const { return at(60); }
};

// Regular, weight 400, with the fewest sizes; its k92 is the largest size among all four styles.
class ThemeTextRegular : public ThemeTextStyle {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QFont k16 READ k16 CONSTANT)
  Q_PROPERTY(QFont k20 READ k20 CONSTANT)
  Q_PROPERTY(QFont k22 READ k22 CONSTANT)
  Q_PROPERTY(QFont k28 READ k28 CONSTANT)
  Q_PROPERTY(QFont k32 READ k32 CONSTANT)
  Q_PROPERTY(QFont k33 READ k33 CONSTANT)
  Q_PROPERTY(QFont k34 READ k34 CONSTANT)
  Q_PROPERTY(QFont k38 READ k38 CONSTANT)
  Q_PROPERTY(QFont k40 READ k40 CONSTANT)
  Q_PROPERTY(QFont k54 READ k54 CONSTANT)
  Q_PROPERTY(QFont k60 READ k60 CONSTANT)
  Q_PROPERTY(QFont k92 READ k92 CONSTANT)

 public:
  // Only the family and weight differ from the other styles; at does the rest.
  ThemeTextRegular() : ThemeTextStyle(QStringLiteral("PretendardRegular"), 400) {}
  QFont k16() const { return at(16); }
  QFont k20() const { return at(20); }
  QFont k22() const { return at(22); }
  QFont k28() const { return at(28); }
  QFont k32() const { return at(32); }
  QFont k33() const { return at(33); }
  QFont k34() const { return at(34); }
  QFont k38() const { return at(38); }
  QFont k40() const { return at(40); }
  QFont k54() const { return at(54); }
  QFont k60() const { return at(60); }
  // At design scale this is 92 px.
  QFont k92() const { return at(92); }
};

// SemiBold, weight 600, the last of the four families that installFontFallbacks substitutes.
class ThemeTextSemiBold : public ThemeTextStyle {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QFont k13 READ k13 CONSTANT)
  Q_PROPERTY(QFont k14 READ k14 CONSTANT)
  Q_PROPERTY(QFont k18 READ k18 CONSTANT)
  Q_PROPERTY(QFont k19 READ k19 CONSTANT)
  Q_PROPERTY(QFont k21 READ k21 CONSTANT)
  Q_PROPERTY(QFont k22 READ k22 CONSTANT)
  Q_PROPERTY(QFont k24 READ k24 CONSTANT)
  Q_PROPERTY(QFont k26 READ k26 CONSTANT)
  Q_PROPERTY(QFont k33 READ k33 CONSTANT)
  Q_PROPERTY(QFont k36 READ k36 CONSTANT)
  Q_PROPERTY(QFont k38 READ k38 CONSTANT)
  Q_PROPERTY(QFont k40 READ k40 CONSTANT)
  Q_PROPERTY(QFont k41 READ k41 CONSTANT)
  Q_PROPERTY(QFont k42 READ k42 CONSTANT)
  Q_PROPERTY(QFont k43 READ k43 CONSTANT)
  Q_PROPERTY(QFont k44 READ k44 CONSTANT)
  Q_PROPERTY(QFont k45 READ k45 CONSTANT)
  Q_PROPERTY(QFont k48 READ k48 CONSTANT)
  Q_PROPERTY(QFont k52 READ k52 CONSTANT)
  Q_PROPERTY(QFont k57 READ k57 CONSTANT)

 public:
  // As in the other styles, the family string must match the name installFontFallbacks uses.
  ThemeTextSemiBold() : ThemeTextStyle(QStringLiteral("PretendardSemiBold"), 600) {}
  QFont k13() const { return at(13); }
  QFont k14() const { return at(14); }
  QFont k18() const { return at(18); }
  QFont k19() const { return at(19); }
  QFont k21() const { return at(21); }
  QFont k22() const { return at(22); }
  QFont k24() const { return at(24); }
  QFont k26() const { return at(26); }
  QFont k33() const { return at(33); }
  QFont k36() const { return at(36); }
  QFont k38() const { return at(38); }
  QFont k40() const { return at(40); }
  QFont k41() const { return at(41); }
  QFont k42() const { return at(42); }
  QFont k43() const { return at(43); }
  QFont k44() const { return at(44); }
  QFont k45() const { return at(45); }
  QFont k48() const { return at(48); }
  QFont k52() const { return at(52); }
  // Sizes that are not listed, such as 50 here, are missing from SemiBold even where other weights
  // have them, and QML gets undefined when it reads one.
  QFont k57() const { return at(57); }
};

}  // namespace kiosk
