/*
 * Checks the term lookups on a fixture database: by id, by user-input text under the state filter,
 * and by four-character id. It also checks the error raised when two live terms share one user
 * input, and delete by key.
 */
#include "Database/Dao/I18NTermDao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Database/Sqlite/SqliteError.h"
#include "Database/testing/PosDatabaseFixture.h"

namespace pelmo::dao {
namespace {

using entity::I18NTerm;

// Builds a term whose english text is always "en"; the state defaults to "00".
I18NTerm term(std::optional<std::string> id, std::optional<std::string> input,
              std::optional<std::string> korean, std::optional<std::string> state = "00") {
  I18NTerm t;
  t.i18nTermId = std::move(id);
  t.userInput = std::move(input);
  t.korean = std::move(korean);
  t.english = "en";
  t.stateCode = std::move(state);
  return t;
}

TEST(I18NTermDao, TermsByIdByUserInputAndByFourCharacterId) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().i18NTermDao();
  // T1 has state "99" and T2 none, so the user-input lookup skips both. T3 has an empty user input
  // and no Korean text.
  dao.insertAll(std::vector<I18NTerm>{
      term("1001", "합계", "합계"), term("100", "short", "짧음"), term("10010", "long", "김"),
      term("가나다라", "한글아이디", "한글"), term("ABCD", "letters", "문자"),
      term("T1", "삭제됨", "삭제", "99"), term("T2", "상태없음", "없음", std::nullopt),
      term("T3", "", std::nullopt)});
  // A row with a NULL id counts in findAll, making nine rows, but matches neither findById nor the
  // four-character pattern.
  fixture.exec("INSERT INTO BA1_I18N_TER (I18N_TER_ID, USR_INPT) VALUES (NULL, 'no id')");

  EXPECT_EQ(dao.findById("가나다라")->korean, "한글");
  EXPECT_FALSE(dao.findById("9999"));
  EXPECT_FALSE(dao.findById("T3")->korean.has_value());

  struct Case {
    std::string input;
    std::optional<std::string> id;
  };
  // The lookup compares the whole text with `=`, so "합" finds nothing while the empty text finds
  // T3.
  for (const Case& c : std::vector<Case>{{"합계", "1001"},
                                         {"한글아이디", "가나다라"},
                                         {"삭제됨", std::nullopt},
                                         {"상태없음", std::nullopt},
                                         {"합", std::nullopt},
                                         {"", "T3"}}) {
    auto found = dao.findByUserInputAndStateCode(c.input, "99");
    EXPECT_EQ(found ? found->i18nTermId : std::nullopt, c.id) << c.input;
  }

  std::vector<std::string> four;
  for (const I18NTerm& t : dao.findAllByLangCode()) four.push_back(*t.i18nTermId);
  std::sort(four.begin(), four.end());
  // "100" and "10010" miss by length, and "가나다라" passes as four characters though it takes more
  // bytes in UTF-8.
  EXPECT_EQ(four, (std::vector<std::string>{"1001", "ABCD", "가나다라"}));
  EXPECT_EQ(dao.findAll().size(), 9u);
}

TEST(I18NTermDao, TwoLiveTermsOfOneUserInputAreAnError) {
  testing::PosDatabaseFixture fixture;
  auto& dao = fixture.db().i18NTermDao();
  EXPECT_FALSE(dao.findOrderByLastRevisionDatetime());
  dao.insertAll(
      std::vector<I18NTerm>{term("A", "영수증", "영수증"), term("B", "영수증", "영수증")});
  try {
    dao.findByUserInputAndStateCode("영수증", "99");
    FAIL() << "expected an error";
  } catch (const sqlite::SqliteError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Query returned more than one row for 'SELECT * FROM BA1_I18N_TER WHERE USR_INPT = "
              "?1 AND STAT_CD !=  ?2'");
  }
  // Deleting the unstored key "nope" raises no error; with B gone, A is the single live match.
  dao.deleteAll(std::vector<I18NTerm>{term("B", "", ""), term("nope", "", "")});
  EXPECT_EQ(dao.findByUserInputAndStateCode("영수증", "99")->i18nTermId, "A");
}

}  // namespace
}  // namespace pelmo::dao
