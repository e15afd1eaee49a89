// A customer who picks English, Japanese or Chinese reads no Korean: the tables' cells of
// those languages are in their own scripts, and the app's screens and controllers write no
// Korean of their own (their texts come from the tables, so each has all four languages).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "intl/AppIntl.h"

namespace kiosk {
namespace {

const QRegularExpression& hangul() {
  static const QRegularExpression pattern(QStringLiteral("[\\x{1100}-\\x{11FF}\\x{3130}-\\x{318F}\\x{AC00}-\\x{D7AF}]"));
  return pattern;
}

TEST(TextTables, EnglishJapaneseAndChineseCellsHoldNoHangul) {
  for (const char* language : {"en", "ja", "zh"}) {
    for (const QString& key : AppIntl::keys()) {
      // Every table names Korean in Korean, as each language is named in its own words.
      if (key == QLatin1String("korean")) continue;
      EXPECT_FALSE(AppIntl::tableText(language, key).contains(hangul()))
          << language << " " << key.toStdString() << ": " << AppIntl::tableText(language, key).toStdString();
    }
  }
}

TEST(TextTables, LanguagesAreNamedInTheirOwnWordsOutsideKorean) {
  for (const char* language : {"en", "ja", "zh"}) {
    EXPECT_EQ(AppIntl::tableText(language, "english"), "English") << language;
    EXPECT_EQ(AppIntl::tableText(language, "korean"), "한국어") << language;
    EXPECT_EQ(AppIntl::tableText(language, "japanese"), "日本語") << language;
    EXPECT_EQ(AppIntl::tableText(language, "chinese"), "中文") << language;
  }
}

// Files of app/ whose Korean is data, not the app's own text: tests and their fixtures, and
// the sample basket of the gallery popup (menu, category and option names as the back office
// sends them).
bool holdsData(const QString& path) {
  static const QStringList data = {QStringLiteral("/testing/"), QStringLiteral("/qml/tests/"), QStringLiteral("_test.cpp"),
                                   QStringLiteral("/popups/GalleryBasket.qml")};
  for (const QString& part : data) {
    if (path.contains(part)) return true;
  }
  return false;
}

TEST(TextTables, ScreensAndControllersWriteNoKoreanOfTheirOwn) {
  const QString root = QStringLiteral(KIOSK_APP_SOURCE_DIR);
  QDirIterator files(root, {"*.qml", "*.js", "*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  int read = 0;
  while (files.hasNext()) {
    const QString path = files.next();
    if (path.contains(QStringLiteral("/i18n/")) || holdsData(path)) continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    ++read;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (qsizetype at = 0; at < lines.size(); ++at) {
      EXPECT_FALSE(lines[at].contains(hangul())) << path.mid(root.size() + 1).toStdString() << ":" << at + 1 << ": "
                                                 << lines[at].trimmed().toStdString();
    }
  }
  EXPECT_GT(read, 0) << "the app's sources are found at " << root.toStdString();
}

}  // namespace
}  // namespace kiosk
