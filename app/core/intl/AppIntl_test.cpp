/*
 * Checks the process-wide text registry through AppIntl's static calls and the instances they
 * return. Each test resets the registry, loads with loadNow or an awaited load, then reads texts
 * by key, as a bulk map, from one language's table or through an instance's accessors. The cases
 * fix exact cells, the Korean answers before any load and for a locale without a table, table
 * reuse for a locale with a country part, plain insertion of values, and the language-code
 * helpers.
 */
#include "intl/AppIntl.h"
#include "intl/AppLocalizationDelegate.h"

#include <gtest/gtest.h>

#include "testing/Await.h"

#include <QRegularExpression>

namespace kiosk {
namespace {

class AppIntlTest : public ::testing::Test {
 protected:
  // The reset runs before each test as well as after it, so a test starts with no current instance
  // even if other code in the process loaded one.
  void SetUp() override { AppIntl::resetForTests(); }
  void TearDown() override { AppIntl::resetForTests(); }
};

// Texts given for the four languages, byte for byte (odd ones included).
TEST_F(AppIntlTest, GivenTextsAreExact) {
  // One row per key; the ko, en, ja and zh columns are paired by index with the language names in
  // the loop below.
  struct Case {
    const char* key;
    const char* ko;
    const char* en;
    const char* ja;
    const char* zh;
  };
  const std::vector<Case> cases = {
      {"notification", "알림", "", "通知", "通知"},
      {"receiveNotification", "을 받으시겠어요?", "Do you want to receive\nNotification?", "を許諾しますか", "要接收通知吗？"},
      {"home", "홈 ", "Home ", "ホーム ", "首页"},
      {"accrualPoints", "적립 포인트", "Accumulated points\u00a0", "積立ポイント", "累积积分"},
      {"noItemsFound", "메뉴 리스트가 비어있어요! 다른 메뉴 리스트를 확인해주세요~", "No menu items here.",
       "メニューがありません。", "暂无菜品。"},
      {"check", "확인", "OK", "確認", "确认"},
      {"adminPassword", "비밀번호", "Password", "管理者パスワード", "密码"},
      {"retry", "Retry", "Retry", "もう一度", "重试"},
      {"english", "영어", "English", "English", "English"},
      {"korean", "한국어", "한국어", "한국어", "한국어"},
      {"japanese", "일본어", "日本語", "日本語", "日本語"},
      {"chinese", "중국어", "中文", "中文", "中文"},
      {"won", "{amount}원", "₩{amount}", "{amount}ウォン", "{amount}韩元"},
      {"seconds", "{count} 초", "{count} sec", "{count}秒", "{count} 秒"},
      {"emptyShoppingCart", "장바구니를 비울까요?", "Clear your cart?", "カートを空にしますか？", "要清空购物车吗？"},
      {"selectStore", "상점선택", "Please select a store.", "店舗を選択してください。", "请选择门店。"},
      {"paymentError", "결제중 불편을 드려 죄송합니다.\n결제를 다시 해주세요.",
       "We apologize for any inconvenience caused during the payment. \nPlease make payment again.",
       "ご不便をおかけして申し訳ありませんが、再度お支払いください。", "很抱歉结算过程给您造成不便。\n请重新结算。"},
      {"appName", "Z U V R a", "Z U V R a", "Z U V R a", "Z U V R a"},
      {"waitLoading", "로드하는 동안 기다려 주십시오...", "Loading, please wait...",
       "読み込み中です。しばらくお待ちください...", "正在加载，请稍候..."},
      {"creditCard", "신용카드", "Credit card", "クレジットカード", "信用卡"},
      {"dontUse", "미사용", "Don't use", "使用しない", "不使用"},
      {"stores", "상점", "Stores", "店舗", "门店"},
  };
  // For each key, every language is loaded in turn and the current text is compared as UTF-8
  // bytes, so a trailing space, a non-breaking space or an embedded newline must match exactly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const char* texts[] = {c.ko, c.en, c.ja, c.zh};
    const char* languages[] = {"ko", "en", "ja", "zh"};
    for (int i = 0; i < 4; ++i) {
      AppIntl::loadNow(languages[i]);
      EXPECT_EQ(AppIntl::text(c.key).toUtf8().toStdString(), std::string(texts[i])) << languages[i];
    }
  }
}

// For each listed key, the ja and zh cells must be non-blank, differ from both the ko and en cells
// and hold no Hangul syllable; zh must also hold a Han ideograph and no kana, and ja must hold
// kana or Han.
TEST_F(AppIntlTest, TranslatedCellsAreFilledInTheirOwnScript) {
  // Keys whose Japanese and Chinese texts are this table's own translations.
  const QStringList translated = {"agreePrivacyPolicy", "atHome", "close", "counterMeal", "enterPhoneNum",
                                  "loginError", "orderCompleted", "packagingOrder", "popularMenu",
                                  "selectionComplete", "shoppingBasket", "soldout", "waitMoment", "yesProceed"};
  // Unicode ranges of the Hiragana and Katakana blocks, the CJK Unified Ideographs block and the
  // Hangul Syllables block.
  const QRegularExpression kana(QStringLiteral("[\\x{3040}-\\x{30FF}]"));
  const QRegularExpression han(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"));
  const QRegularExpression hangul(QStringLiteral("[\\x{AC00}-\\x{D7AF}]"));
  for (const QString& key : translated) {
    SCOPED_TRACE(key.toStdString());
    // tableText reads one language's table without making it current, so this test loads nothing.
    const QString ko = AppIntl::tableText("ko", key), en = AppIntl::tableText("en", key);
    for (const char* language : {"ja", "zh"}) {
      const QString text = AppIntl::tableText(language, key);
      EXPECT_FALSE(text.trimmed().isEmpty()) << language;
      EXPECT_NE(text, ko) << language;
      EXPECT_NE(text, en) << language;
      EXPECT_FALSE(text.contains(hangul)) << language;
    }
    EXPECT_TRUE(AppIntl::tableText("zh", key).contains(han));
    EXPECT_FALSE(AppIntl::tableText("zh", key).contains(kana));
    const QString ja = AppIntl::tableText("ja", key);
    EXPECT_TRUE(ja.contains(kana) || ja.contains(han));
  }
}

// Before any load, text answers Korean and current throws. Loading fr, which has no table, still
// makes fr the current locale name, and its instance answers Korean, with placeholders filled as
// in Korean.
TEST_F(AppIntlTest, KoreanAnswersBeforeAnyLoadAndForLocalesWithoutATable) {
  EXPECT_FALSE(AppIntl::hasCurrent());
  EXPECT_THROW(AppIntl::current(), std::logic_error);
  EXPECT_EQ(AppIntl::text("makePayment"), "결제하기");
  AppIntl::loadNow("en");
  EXPECT_EQ(AppIntl::text("makePayment"), "Checkout");
  auto french = testing::await(AppIntl::load("fr"));
  EXPECT_FALSE(AppIntl::initializeMessages("fr"));
  EXPECT_EQ(AppIntl::currentLocale(), "fr");
  EXPECT_EQ(french->makePayment(), "결제하기");
  EXPECT_EQ(french->seconds(90), "90 초");
}

// texts() must hold exactly kAppIntlKeyCount entries, each equal to text() for its key, before any
// load and after each load, including ja_JP with a country part and fr without a table.
TEST_F(AppIntlTest, AllTextsAtOnceAnswerAsEachTextDoes) {
  auto expectEachKey = [](const char* when) {
    SCOPED_TRACE(when);
    const QHash<QString, QString> all = AppIntl::texts();
    EXPECT_EQ(all.size(), kAppIntlKeyCount);
    for (const QString& key : AppIntl::keys()) EXPECT_EQ(all.value(key), AppIntl::text(key)) << key.toStdString();
  };
  expectEachKey("before any load");
  for (const char* locale : {"en", "ja_JP", "zh", "ko", "fr"}) {
    AppIntl::loadNow(locale);
    expectEachKey(locale);
  }
  AppIntl::loadNow("ja");
  EXPECT_EQ(AppIntl::texts().value("makePayment"), AppIntl::tableText("ja", "makePayment"));
}

// ko_KR becomes the current locale name yet reads the ko table. Two later ko loads add no
// registered name, so the ko_KR load must already have registered ko; after zh, only the ko and zh
// tables have been built.
TEST_F(AppIntlTest, ALocaleWithACountryLoadsItsLanguageOnce) {
  auto korean = testing::await(AppIntl::load("ko_KR"));
  EXPECT_EQ(AppIntl::currentLocale(), "ko_KR");
  EXPECT_EQ(korean->makePayment(), "결제하기");
  const int names = AppIntl::registeredNames();
  AppIntl::loadNow("ko");
  AppIntl::loadNow("ko");
  EXPECT_EQ(AppIntl::registeredNames(), names);
  AppIntl::loadNow("zh");
  EXPECT_EQ(AppIntl::current()->makePayment(), "结算");
  EXPECT_EQ(AppIntl::builtTables(), 2) << "only the languages asked for are built";
}

// Values are inserted as given, with no digit grouping: won(78500) puts 78500 straight into each
// language's won text, before or after the currency word.
TEST_F(AppIntlTest, ValuesAreInsertedAsPlainText) {
  struct Case {
    const char* language;
    QString seconds, member, won, version, option3;
  };
  const std::vector<Case> cases = {
      {"ko", "60 초", "6625 회원님", "78500원", "테스트 버전 0.3.0", "[Size] 최대 2개까지 선택가능합니다."},
      {"en", "60 sec", "Member 6625", "₩78500", "Test version 0.3.0", "[Size] You can choose up to 2."},
      {"ja", "60秒", "6625 メンバー", "78500ウォン", "テスト版 0.3.0", "[Size] 最大2個まで選べます。"},
      {"zh", "60 秒", "6625 会员", "78500韩元", "测试版 0.3.0", "[Size] 最多可选2个。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    auto intl = AppIntl::loadNow(c.language);
    EXPECT_EQ(intl->seconds(60), c.seconds);
    EXPECT_EQ(intl->member(6625), c.member);
    EXPECT_EQ(intl->won(78500), c.won);
    EXPECT_EQ(intl->testVersion("0.3.0"), c.version);
    EXPECT_EQ(intl->optionCheck3("Size", 2), c.option3);
  }
  // A value that itself looks like a placeholder, {max}, is inserted literally and not filled a
  // second time.
  AppIntl::loadNow("ko");
  EXPECT_EQ(AppIntl::current()->optionCheck1("{max}"), "[{max}] 적어도 하나이상의 옵션을 선택해야 합니다.");
}

// strToLanguages accepts only the exact upper-case codes, so empty and lower-case eng both give
// ko. The delegate judges a locale by its language part alone, so ko_KR and en_US are supported
// and fr_FR is not.
TEST_F(AppIntlTest, LanguageCodesAndNames) {
  struct Case {
    QString code;
    Languages language;
    QString locale;
  };
  for (const Case& c : {Case{"ENG", Languages::en, "en"}, Case{"KOR", Languages::ko, "ko"},
                        Case{"CHN", Languages::zh, "zh"}, Case{"JPN", Languages::ja, "ja"},
                        Case{"", Languages::ko, "ko"}, Case{"eng", Languages::ko, "ko"}}) {
    EXPECT_EQ(strToLanguages(c.code), c.language) << c.code.toStdString();
    EXPECT_EQ(localeCode(strToLanguages(c.code)), c.locale);
  }
  EXPECT_EQ(settingsCode(Languages::zh), "CHN");
  auto intl = AppIntl::loadNow("ja");
  EXPECT_EQ(intl->languageName(Languages::en), "English");
  EXPECT_EQ(intl->languageName(Languages::ja), "日本語");
  EXPECT_EQ(AppIntl::loadNow("ko")->languageName(Languages::en), "영어");
  EXPECT_EQ(AppIntl::keys().size(), kAppIntlKeyCount);
  for (const char* name : {"ko_KR", "en_US", "ja", "zh_CN"}) EXPECT_TRUE(AppLocalizationDelegate::isSupported(QLocale(name))) << name;
  for (const char* name : {"fr_FR", "de"}) EXPECT_FALSE(AppLocalizationDelegate::isSupported(QLocale(name))) << name;
  // Pins the key count, so adding or removing a message key must also change this line.
  EXPECT_EQ(kAppIntlKeyCount, 190);
}

}  // namespace
}  // namespace kiosk
