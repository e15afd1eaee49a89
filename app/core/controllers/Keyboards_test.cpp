// The two on-screen keyboard models: what each key press types, when the owner hears of
// it, and how the key rows are built and dropped.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "controllers/KeyboardController.h"
#include "controllers/Keyboardk21vController.h"

namespace kiosk {
namespace {

// The builder of the tests' key views: the label itself.
QVariant labelKey(const QString& text) { return text; }

// Turns key views into text: a map key (the backspace, or a key built by the model) by its kind,
// any other key by its string value, so label rows and the pad's backspace compare as plain lists.
QStringList texts(const QVariantList& keys) {
  QStringList out;
  for (const QVariant& key : keys) {
    out << (key.typeId() == QMetaType::QVariantMap ? key.toMap().value("kind").toString()
                                                   : key.toString());
  }
  return out;
}

TEST(KeyboardControllerTest, TypesTheLabelsAsTheyAreAndCallsBackOnlyOnAChange) {
  struct Case {
    QStringList presses;  // "<" is backspace
    QString typed;
    int updates;
  };
  // Each press that changes the text counts once, and a backspace on empty text counts nothing, so
  // {W,<,<,<} gives two updates: the W, then the first backspace.
  const Case cases[] = {
      {{"A", "1", "Z"}, "A1Z", 3},
      {{"Q", "<"}, "", 2},
      {{"<"}, "", 0},
      {{"W", "<", "<", "<"}, "", 2},
      {{"P", "9", "<", "0"}, "P0", 4},
  };
  for (const Case& c : cases) {
    int updates = 0;
    KeyboardController keyboard([&updates] { ++updates; });
    for (const QString& press : c.presses) {
      if (press == "<") keyboard.onBackspacePress();
      else keyboard.onCharPress(press);
    }
    EXPECT_EQ(keyboard.typedText, c.typed) << c.presses.join(",").toStdString();
    EXPECT_EQ(updates, c.updates) << c.presses.join(",").toStdString();
  }
}

TEST(KeyboardControllerTest, OnInitAppendsEveryRowAndDisposeDropsOnlyTheKeys) {
  KeyboardController keyboard([] {});
  // Only the horizontal model throws on an empty callback; the vertical one accepts it.
  EXPECT_THROW(KeyboardController(std::function<void()>()), std::invalid_argument);
  EXPECT_FALSE(keyboard.isInitialised);
  keyboard.onInit(labelKey);
  EXPECT_TRUE(keyboard.isInitialised);
  EXPECT_EQ(texts(keyboard.digitKeys), keyboard.digitLabels);
  EXPECT_EQ(texts(keyboard.topKeys), keyboard.topLabels);
  EXPECT_EQ(texts(keyboard.middleKeys), keyboard.middleLabels);
  EXPECT_EQ(texts(keyboard.bottomKeys), keyboard.bottomLabels);

  keyboard.onInit(labelKey);  // a second build without dispose doubles every row
  // The label lists hold 10 digits, 10 top, 9 middle and 7 bottom letters, so two builds give 20,
  // 20, 18 and 14 keys.
  EXPECT_EQ(keyboard.digitKeys.size(), 20);
  EXPECT_EQ(keyboard.topKeys.size(), 20);
  EXPECT_EQ(keyboard.middleKeys.size(), 18);
  EXPECT_EQ(keyboard.bottomKeys.size(), 14);

  keyboard.onCharPress("K");
  keyboard.dispose();
  EXPECT_TRUE(keyboard.digitKeys.isEmpty() && keyboard.topKeys.isEmpty() &&
              keyboard.middleKeys.isEmpty() && keyboard.bottomKeys.isEmpty());
  // dispose clears the key lists only, so isInitialised stays true and the typed K survives for
  // the rebuilt views.
  EXPECT_TRUE(keyboard.isInitialised);
  EXPECT_EQ(keyboard.typedText, "K");  // the text outlives the views
  keyboard.onInit(labelKey);
  EXPECT_EQ(keyboard.digitKeys.size(), 10);

  // Views that draw keys from the model get plain key maps.
  keyboard.dispose();
  // Without a builder, each key is a map holding its text and the kind char.
  keyboard.onInit();
  EXPECT_EQ(keyboard.topKeys.first().toMap().value("text").toString(), "Q");
  EXPECT_EQ(keyboard.topKeys.first().toMap().value("kind").toString(), "char");
}

TEST(Keyboardk21vControllerTest, LettersFollowTheShiftStateEvenBeforeTheKeysAreRebuilt) {
  struct Case {
    QStringList presses;  // "^" shift, "<" backspace, "#" clear
    QString typed;
    int updates;
  };
  // Lower case is the starting state, so a and A both type a. Shift calls no update but flips the
  // case, so {^,a,B} types AB with two updates and a double shift types q. The last case counts
  // only the typed 7 and the first backspace, because a second backspace and a clear on empty text
  // change nothing.
  const Case cases[] = {
      {{"a", "A", "1"}, "aa1", 3},
      {{"^", "a", "B"}, "AB", 2},
      {{"^", "^", "Q"}, "q", 1},
      {{"x", "#"}, "", 2},
      {{"#", "<"}, "", 0},
      {{"7", "<", "<", "#"}, "", 2},
  };
  for (const Case& c : cases) {
    int updates = 0;
    Keyboardk21vController keyboard([&updates] { ++updates; });
    keyboard.onInit(labelKey);
    for (const QString& press : c.presses) {
      if (press == "^") keyboard.shift();
      else if (press == "<") keyboard.onBackspacePress();
      else if (press == "#") keyboard.clear();
      else keyboard.onCharPress(press);
    }
    EXPECT_EQ(keyboard.typedText, c.typed) << c.presses.join(",").toStdString();
    EXPECT_EQ(updates, c.updates) << c.presses.join(",").toStdString();
    EXPECT_EQ(keyboard.isEdited(), !c.typed.isEmpty());
  }

  // Without a callback every press still types.
  Keyboardk21vController silent;
  silent.onCharPress("Z");
  silent.onBackspacePress();
  silent.onCharPress("Y");
  silent.clear();
  EXPECT_EQ(silent.typedText, "");
}

TEST(Keyboardk21vControllerTest, RowsAreBuiltInTheShiftCaseAndTheNumberPadEndsWithBackspace) {
  Keyboardk21vController letters;
  letters.onInit(labelKey);
  EXPECT_EQ(texts(letters.digitKeys), letters.digitLabels);
  EXPECT_EQ(texts(letters.topKeys).first(), "q");
  EXPECT_EQ(texts(letters.bottomKeys).last(), "m");

  // The view's shift key: shift, dispose, build again.
  letters.shift();
  // The keys are still lower case: shift changes only the flag, and the keys keep their built case
  // until dispose and onInit.
  EXPECT_EQ(texts(letters.topKeys).first(), "q");  // not rebuilt by the shift itself
  letters.dispose();
  letters.onInit(labelKey);
  // Rebuilt under upper case, the letter rows equal the labels, so the labels themselves are upper
  // case.
  EXPECT_EQ(texts(letters.topKeys), letters.topLabels);
  EXPECT_EQ(texts(letters.middleKeys), letters.middleLabels);
  EXPECT_EQ(letters.digitKeys.size(), 10);
  letters.onInit(labelKey);
  // A build without dispose appends, so the middle row doubles from 9 to 18 keys.
  EXPECT_EQ(letters.middleKeys.size(), 18);

  Keyboardk21vController pad({}, true);
  pad.onInit(labelKey);
  QStringList expected = pad.digitLabels;
  expected << "backspace";
  EXPECT_EQ(texts(pad.digitKeys), expected);
  const QVariantMap backspace = pad.digitKeys.last().toMap();
  EXPECT_EQ(backspace.value("width").toInt(), 150);
  EXPECT_EQ(backspace.value("height").toInt(), 100);
  EXPECT_EQ(backspace.value("radius").toInt(), 14);
  EXPECT_EQ(backspace.value("iconSize").toInt(), 77);
  EXPECT_EQ(backspace.value("color").toString(), "#5c5c5c");
  // dispose also drops the backspace, so the rebuild ends the digit row with exactly one.
  pad.dispose();
  pad.onInit(labelKey);
  EXPECT_EQ(texts(pad.digitKeys), expected);
}

TEST(Keyboardk21vControllerTest, ViewsHearOfEveryChange) {
  Keyboardk21vController keyboard;
  QSignalSpy changed(&keyboard, &OnScreenKeyboard::changed);
  keyboard.onInit();
  keyboard.onCharPress("1");
  keyboard.shift();
  keyboard.dispose();
  // One changed signal each for onInit, the press, shift and dispose.
  EXPECT_EQ(changed.count(), 4);
  EXPECT_EQ(keyboard.property("typedText").toString(), "1");
  EXPECT_TRUE(keyboard.property("isUpperCase").toBool());
  EXPECT_TRUE(keyboard.property("isEdited").toBool());
}

}  // namespace
}  // namespace kiosk
