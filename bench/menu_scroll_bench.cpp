// Frame times while scrolling a 500-item menu grid, offscreen with the software renderer.
// Prints the 99th percentile and its ratio to 16.7 ms (goal: at most 1). The grid is a
// stand-in of the menu's cards (picture, name, price) until the cart grid exists.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "KioskFonts.h"

Q_IMPORT_QML_PLUGIN(KioskPlugin)

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication app(argc, argv);
  kiosk::installFontFallbacks();
  QQuickView view;
  view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  const QByteArray qml = R"(import QtQuick
import Kiosk
GridView {
    id: grid
    objectName: "grid"
    width: 1024; height: 600
    cellWidth: 200; cellHeight: 260
    model: 500
    delegate: Rectangle {
        required property int index
        width: 190; height: 250; radius: 12; color: "white"; border.color: "#D6D6D6"
        Rectangle { x: 8; y: 8; width: 174; height: 168; radius: 8; color: "#EEEEEE" }
        Text { x: 10; y: 184; text: "메뉴 " + index; font: ThemeTextSemiBold.k18 }
        Text { x: 10; y: 212; text: App.priceText(4500 + index * 100); font: ThemeTextBold.k19; color: "#E95B1A" }
    }
})";
  QQmlComponent component(view.engine());
  component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Grid.qml")));
  auto* grid = qobject_cast<QQuickItem*>(component.create());
  if (!grid) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return 1;
  }
  grid->setParentItem(view.contentItem());
  view.resize(1024, 600);
  view.show();
  view.grabWindow();

  std::vector<double> frames;
  const double contentHeight = grid->property("contentHeight").toDouble();
  double y = 0, step = 24;
  for (int frame = 0; frame < 600; ++frame) {
    y += step;
    if (y > contentHeight - 600 || y < 0) {
      step = -step;
      y += 2 * step;
    }
    QElapsedTimer clock;
    clock.start();
    grid->setProperty("contentY", y);
    view.grabWindow();  // renders the frame synchronously
    frames.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(frames.begin(), frames.end());
  const double p99 = frames[static_cast<std::size_t>(frames.size() * 0.99)];
  std::printf("%zu frames, p99 %.2f ms, ratio to 16.7 ms %.2f (goal <= 1)\n", frames.size(), p99, p99 / 16.7);
  return 0;
}
