// Frame times while scrolling the cart page's 500-item menu grid, offscreen with the
// software renderer. Prints the 99th percentile and its ratio to 16.7 ms (goal: at most 1).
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

#include "AppContext.h"
#include "KioskFonts.h"

Q_IMPORT_QML_PLUGIN(KioskPlugin)

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication app(argc, argv);
  kiosk::installFontFallbacks();
  kiosk::AppContext context{{}};  // the views' `App`, without store or router
  QQuickView view;
  view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  // The cart page's item grid over 500 entries (a plain object stands in for the cart's menu
  // list); pictures fall back to the placeholder.
  const QByteArray qml = R"(import QtQuick
import Kiosk
ItemsWidget {
    width: 545; height: 600
    cart: ({ menuItems: Array.from({ length: 500 }, (_, n) => ({
        menuId: "m" + n, menuGroupId: "G", item: { itemId: "i" + n, name: "메뉴 " + n, price: 4500 + n * 100,
        isRecommended: n % 7 === 0, soldOut: n % 11 === 0 } })) })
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
  grid = grid->findChild<QQuickItem*>(QStringLiteral("itemGrid"));
  if (!grid) {
    std::fprintf(stderr, "no item grid\n");
    return 1;
  }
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
