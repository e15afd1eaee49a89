/*
 * Tests template rendering end to end. The fixture seeds receipt terms, a term row and a few
 * stored templates in a SettingsWorld database. Each case stores its text as a fresh template and
 * renders it through GeneratePrintData. Cases are tables run by check, which puts the generated
 * template name in place of {T} in the expected text. The suites cover plain text, variables and
 * terms, command failures printed in place, loading errors, IF branches, the nesting cap, CHANGE
 * mappings and LIST rows, including which errors LIST logs.
 */
#include "device/serviceprint/template/BuildText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "Database/Dao/TemplateItemDao.h"
#include "Util/Log.h"
#include "device/serviceprint/template/GeneratePrintData.h"
#include "device/serviceprint/template/TemplateLoader.h"

namespace pelmo::serviceprint {
namespace {

// A fresh database per test, with the counter that makes template ids and names unique.
class Templates : public ::testing::Test {
 protected:
  Templates() {
    // Receipt terms keyed by four-digit numbers, read by "I18N.1001" and by CHANGE with FIND_DB.
    BaseBL::setReceiptLang({{1001, "합계"}, {1584, "임의발행"}});
    // A term with id T-100; the "term by id" case expects its text 안녕.
    world_.term("T-100", "Hello", "안녕");
    // ROW renders one row as its NAME followed by ';'. EMPTY renders nothing, and SELF lists
    // itself by its own ROWS key for the recursion cases.
    store("ROW", "<@@NAME@@>;");
    store("EMPTY", "");
    store("SELF", "<@@CMD_LIST TEMPLATE=SELF DATA_KEY=ROWS@@>");
  }
  // The receipt terms were set through BaseBL's static calls, so they are cleared here to keep
  // them out of other tests.
  ~Templates() override { BaseBL::clearTermMaps(); }

  // State "00" is the default for a template that should load. The GONE case stores "99", and
  // loading then reports it as not found.
  void store(const std::string& name, const std::string& text, const std::string& state = "00") {
    entity::TemplateItem row;
    // Ids come from the shared counter, so each stored or rendered row has its own id.
    row.templateItemId = "TI-" + std::to_string(++count_);
    row.name = name;
    row.template_ = text;
    row.cut = "1";
    row.stateCode = state;
    world_.db().templateItemDao().insertOne(row);
  }

  // Renders the text as a fresh template named "T<n>"; `name` gets that name.
  std::string render(const std::string& text, const Json& map, std::string* name = nullptr) {
    // The same counter names the rendered templates, so no two cases share a template row or a {T}
    // value.
    const std::string templateName = "T" + std::to_string(++count_);
    store(templateName, text);
    if (name) *name = templateName;
    // Goes through GeneratePrintData, the full render path, rather than calling BuildText alone.
    return GeneratePrintData::instance().parser(templateName, map);
  }

  // One table row: a label reported on failure, the template text, the binding map and the
  // expected output.
  struct Case {
    const char* what;
    std::string text;
    Json map;
    std::string expected;  // "{T}" stands for the template's name
  };
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      std::string name;
      std::string out = render(c.text, c.map, &name);
      std::string expected = c.expected;
      // Replaces every {T}, since one message may name the template more than once. Generated
      // names never contain "{T}", so the loop ends.
      for (auto at = expected.find("{T}"); at != std::string::npos; at = expected.find("{T}")) {
        expected.replace(at, 3, name);
      }
      // The label tells which row failed. EXPECT_EQ lets the remaining rows run after a mismatch.
      EXPECT_EQ(out, expected) << c.what;
    }
  }

  testing::SettingsWorld world_;
  int count_ = 0;
};

TEST_F(Templates, TextsVariablesTermsAndLineBreaks) {
  // A whole number prints as digits, but booleans, fractions and lists print the key. A four-digit
  // term id missing from the receipt terms prints nothing, while other unknown ids print
  // themselves. Only a command drops the line break after it: "\n\nA" after RULE leaves "\nA". A
  // top-level ENDIF is just an unbound variable.
  check({
      {"no tags, carriage returns removed", "line 1\r\nline 2\r", {}, "line 1\nline 2"},
      {"bound text", "A<@@KEY@@>B", {{"KEY", "x"}}, "AxB"},
      {"unbound", "A<@@KEY@@>B", Json::object(), "AN/AB"},
      {"bound to none", "A<@@KEY@@>B", {{"KEY", nullptr}}, "AN/AB"},
      {"whole number", "A<@@KEY@@>B", {{"KEY", 42}}, "A42B"},
      {"boolean writes the key", "A<@@KEY@@>B", {{"KEY", true}}, "AKEYB"},
      {"fraction writes the key", "A<@@KEY@@>B", {{"KEY", 1.5}}, "AKEYB"},
      {"list writes the key", "A<@@KEY@@>B", {{"KEY", Json::array({1})}}, "AKEYB"},
      {"term by four-digit number", "<@@I18N.1001@@>", {}, "합계"},
      {"four-digit term the map lacks", "[<@@I18N.9999@@>]", {}, "[]"},
      {"four characters, not a number", "<@@I18N.ABCD@@>", {}, "ABCD"},
      {"term by id", "<@@I18N.T-100@@>", {}, "안녕"},
      {"unknown term id", "<@@I18N.NO-TERM@@>", {}, "NO-TERM"},
      {"a command takes one line break", "<@@CMD_RULE x=1@@>\n\nA", {}, "\nA"},
      {"a variable keeps it", "<@@KEY@@>\nA", {{"KEY", "x"}}, "x\nA"},
      {"a term keeps it", "<@@I18N.ABCD@@>\nA", {}, "ABCD\nA"},
      {"top-level ENDIF is a variable", "<@@ENDIF@@>", {}, "N/A"},
      {"BARCODE prints nothing",
       "a<@@CMD_BARCODE CONTENTS=<##NO##> FORMAT=CODE128@@>\nb",
       {{"NO", "123"}},
       "ab"},
      {"RULE prints nothing", "a<@@CMD_RULE LINE=1@@>b", {}, "ab"},
  });
}

TEST_F(Templates, FailingCommandsPrintAFormatErrorInPlace) {
  // Each failure replaces only its own tag with "Format Err[template][message]", and the text
  // around it still prints. The line break after a failed command is dropped too: "a...\nb" gives
  // "a...b". The self-listing case ends because its innermost list is empty.
  check({
      {"tag without a space",
       "a<@@CMD_ENDIF@@>\nb",
       {},
       "aFormat Err[{T}][Command without attributes: CMD_ENDIF]b"},
      {"unknown command", "a<@@CMD_BOLD x=1@@>b", {}, "aFormat Err[{T}][Unknown command BOLD]b"},
      {"IF on a non-text",
       "x<@@CMD_IF HAVE_KEY=K HAVE_VALUE=5@@>Y<@@ELSE@@>N<@@ENDIF@@>z",
       {{"K", 5}},
       "xFormat Err[{T}][IF K is not a text]z"},
      {"LIST over a non-list",
       "a<@@CMD_LIST TEMPLATE=ROW DATA_KEY=ROWS@@>b",
       {{"ROWS", "x"}},
       "aFormat Err[{T}][LIST ROWS is not a list]b"},
      {"LIST row not a map",
       "<@@CMD_LIST TEMPLATE=ROW DATA_KEY=ROWS@@>",
       {{"ROWS", {1}}},
       "Format Err[{T}][LIST ROWS holds a row that is not a map]"},
      {"LIST of a missing template",
       "<@@CMD_LIST TEMPLATE=NOPE DATA_KEY=ROWS@@>",
       {{"ROWS", {{{"A", "1"}}}}},
       "Format Err[{T}][Template(NOPE) not found]"},
      {"LIST of itself ends, never overflows",
       "<@@CMD_LIST TEMPLATE=SELF DATA_KEY=ROWS@@>",
       {{"ROWS", {{{"ROWS", {{{"ROWS", {}}}}}}}}},
       ""},
      {"CHANGE without CHANGE_KEY",
       "<@@CMD_CHANGE DEFAULT_DATA=x@@>",
       {},
       "Format Err[{T}][CHANGE without CHANGE_KEY]"},
  });
  // A template that lists itself at every level fails at a fixed depth.
  std::string out = render("<@@CMD_LIST TEMPLATE=SELF DATA_KEY=ROWS@@>",
                           Json::parse(R"({"ROWS":[{"ROWS":[{"ROWS":[]}]}]})"));
  // Three levels of SELF ending in an empty list stay below the cap and print nothing.
  EXPECT_EQ(out, "");
  Json deep = Json::object();
  // Forty nested ROWS levels: SELF recurses once per level, so the cap of 16 must stop it first.
  for (int i = 0; i < 40; ++i) deep = Json{{"ROWS", Json::array({deep})}};
  out = render("<@@CMD_LIST TEMPLATE=SELF DATA_KEY=ROWS@@>", deep);
  // Checks only that the nesting message appears somewhere in the output.
  EXPECT_NE(out.find("Template(SELF) nested too deeply"), std::string::npos) << out;
}

TEST_F(Templates, LoadingFailures) {
  // Variable tags become "@@CHANGE_VAR@@" followed by their text. Empty pieces are kept: the empty
  // tag and the empty text after it each give an element.
  EXPECT_EQ(TemplateLoader::parseTemplate("a<@@X@@>b<@@@@>"),
            (std::vector<std::string>{"a", "@@CHANGE_VAR@@X", "b", "@@CHANGE_VAR@@", ""}));
  // An unclosed tag. The error names character 9, where its "<@@" starts, counting from 0.
  store("OPEN", "a<@@X@@>b<@@Y");
  // State "99" is not loadable, so GONE fails the same way as a template that was never stored.
  store("GONE", "text", "99");
  struct Failure {
    std::string name, error;
  } cases[] = {
      {"OPEN", "Template tag without \"@@>\" at character 9"},
      {"NOPE", "Template(NOPE) not found"},
      {"GONE", "Template(GONE) not found"},
  };
  // Loading errors are not turned into format errors: buildTemplate throws them to its caller.
  for (const auto& c : cases) {
    try {
      BuildText::buildTemplate(c.name, Json::object());
      ADD_FAILURE() << c.name << " rendered";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

TEST_F(Templates, IfChoosesItsBranch) {
  // The four line breaks around the branches are dropped or kept so that the taken branch gives
  // "yes\nrest". The break after CMD_IF and the one before "rest" go; the one ending the chosen
  // branch stays.
  const std::string branches = "<@@CMD_IF HAVE_KEY=K@@>\nyes\n<@@ELSE@@>\nno\n<@@ENDIF@@>\nrest";
  // Builds an IF that compares K with the given HAVE_VALUE and prints Y or N.
  const auto compare = [](const char* value) {
    return "<@@CMD_IF HAVE_KEY=K HAVE_VALUE=" + std::string(value) + "@@>Y<@@ELSE@@>N<@@ENDIF@@>";
  };
  // Two nested IFs; each ENDIF closes the innermost open IF.
  const std::string nested =
      "<@@CMD_IF HAVE_KEY=A@@>a<@@CMD_IF HAVE_KEY=B@@>b<@@ELSE@@>nb<@@ENDIF@@>A<@@ELSE@@>na"
      "<@@ENDIF@@>.";
  // Any bound value, even "" or false, passes a bare HAVE_KEY, while null and missing do not.
  // notnull and null match in any case. '|' lists alternatives, and a number matches its digits.
  // An error inside a taken branch prints its bare message, but a non-text binding in the body
  // fails the whole IF. Without an ENDIF, output appears only when the taken then-branch meets an
  // ELSE.
  check({
      {"bound to empty text", branches, {{"K", ""}}, "yes\nrest"},
      {"bound to false", branches, {{"K", false}}, "yes\nrest"},
      {"missing", branches, Json::object(), "no\nrest"},
      {"bound to none", branches, {{"K", nullptr}}, "no\nrest"},
      {"no HAVE_KEY", "<@@CMD_IF HAVE_VALUE=x@@>Y<@@ELSE@@>N<@@ENDIF@@>", {{"K", "x"}}, "N"},
      {"notnull", compare("notnull"), {{"K", "v"}}, "Y"},
      {"NotNull of none", compare("NotNull"), {{"K", nullptr}}, "N"},
      {"NULL of none", compare("NULL"), {{"K", nullptr}}, "Y"},
      {"null of a text", compare("null"), {{"K", "v"}}, "N"},
      {"A against upper-case A", compare("A"), {{"K", "A"}}, "N"},
      {"A against lower-case a", compare("A"), {{"K", "a"}}, "Y"},
      {"digits", compare("1"), {{"K", "1"}}, "Y"},
      {"plain value against none", compare("Y"), {{"K", nullptr}}, "N"},
      {"1|2 against 2", compare("1|2"), {{"K", "2"}}, "Y"},
      {"1|2 against 3", compare("1|2"), {{"K", "3"}}, "N"},
      {"alternatives keep case", compare("Y|N"), {{"K", "y"}}, "N"},
      {"alternatives against a number", compare("1|2"), {{"K", 2}}, "Y"},
      {"alternatives name null", compare("1|null"), {{"K", nullptr}}, "Y"},
      {"nested, both", nested, {{"A", "1"}, {"B", "1"}}, "abA."},
      {"nested, outer only", nested, {{"A", "1"}}, "anbA."},
      {"nested, neither", nested, Json::object(), "na."},
      {"error inside the body stays in the branch",
       "<@@CMD_IF HAVE_KEY=A@@>x<@@CMD_FOO y=1@@>z<@@ENDIF@@>",
       {{"A", "1"}},
       "xUnknown command FOOz"},
      {"variables and terms in the body",
       "<@@CMD_IF HAVE_KEY=A@@><@@B@@>/<@@I18N.1001@@><@@ENDIF@@>",
       {{"A", "1"}},
       "N/A/합계"},
      {"a non-text variable in the body fails the IF",
       "<@@CMD_IF HAVE_KEY=A@@><@@A@@><@@ENDIF@@>.",
       {{"A", 1}},
       "Format Err[{T}][IF body binding A is not a text]."},
      {"no ENDIF, then met ELSE",
       "<@@CMD_IF HAVE_KEY=A@@>then<@@ELSE@@>else",
       {{"A", "1"}},
       "then"},
      {"no ENDIF, else branch is lost", "<@@CMD_IF HAVE_KEY=A@@>then<@@ELSE@@>else", {}, ""},
      {"no ELSE and no ENDIF", "<@@CMD_IF HAVE_KEY=A@@>then", {{"A", "1"}}, ""},
  });
}

// A template from the back office may nest IFs thousands deep: the nest ends at a fixed
// depth with the template's format error in place of the outermost IF, and the rest prints.
TEST_F(Templates, IfsNestedBeyondTheCapPrintOneFormatErrorInPlace) {
  // Wraps inner in depth IFs on A. Each IF adds "(" before its body, ")" after it, and "-" in its
  // ELSE. With A unbound, the outermost ELSE prints a single "-".
  const auto nest = [](int depth, const std::string& inner) {
    std::string text = "a";
    for (int i = 0; i < depth; ++i) text += "<@@CMD_IF HAVE_KEY=A@@>(";
    text += inner;
    for (int i = 0; i < depth; ++i) text += ")<@@ELSE@@>-<@@ENDIF@@>";
    return text + "b";
  };
  // The template itself holds one of the 16 levels, so 15 IFs fill the cap. A 16th IF is refused,
  // and so is a CHANGE inside the 15th IF, while a CHANGE inside 14 IFs prints.
  const std::string change = "<@@CMD_CHANGE CHANGE_KEY=A CHANGE_VALUE=1 CHANGE_DATA=one@@>";
  // The error replaces the whole nest, outermost IF included, and the "b" after it still prints.
  // The doubled 50000 case shows that the next nest is read normally after the first, even with A
  // unbound.
  check({
      {"15 levels print", nest(15, "x"), {{"A", "1"}},
       "a" + std::string(15, '(') + "x" + std::string(15, ')') + "b"},
      {"15 levels take their ELSE", nest(15, "x"), Json::object(), "a-b"},
      {"a CHANGE inside 14 levels", nest(14, change), {{"A", "1"}},
       "a" + std::string(14, '(') + "one" + std::string(14, ')') + "b"},
      {"a CHANGE inside 15 levels", nest(15, change), {{"A", "1"}},
       "aFormat Err[{T}][CHANGE nested too deeply]b"},
      {"16 levels", nest(16, "x"), {{"A", "1"}}, "aFormat Err[{T}][IF nested too deeply]b"},
      {"50000 levels", nest(50000, "x"), {{"A", "1"}},
       "aFormat Err[{T}][IF nested too deeply]b"},
      {"50000 levels, twice", nest(50000, "x") + nest(20, "y"), Json::object(),
       "aFormat Err[{T}][IF nested too deeply]baFormat Err[{T}][IF nested too deeply]b"},
  });
}

TEST_F(Templates, ChangeMapsCodes) {
  // Maps K's value by position: the n-th CHANGE_VALUE entry selects the n-th CHANGE_DATA entry, so
  // "02" gives Cash. A value with no match gives DEFAULT_DATA.
  const std::string payment =
      "<@@CMD_CHANGE CHANGE_KEY=K CHANGE_VALUE=01|02 CHANGE_DATA=Card|Cash DEFAULT_DATA=Other@@>";
  // With FIND_DB=Y or FIND_DB=1, the chosen entry is a receipt term number and its text prints; a
  // missing term falls back to the default. Leaving K unbound is accepted only when no lists are
  // given. A quoted value still keeps only its first word.
  check({
      {"mapped", payment, {{"K", "02"}}, "Cash"},
      {"unmapped gives the default", payment, {{"K", "03"}}, "Other"},
      {"quotes are removed",
       "<@@CMD_CHANGE CHANGE_KEY=K CHANGE_VALUE='01|02' CHANGE_DATA=\"Card|Cash\"@@>",
       {{"K", "01"}},
       "Card"},
      {"a quoted value keeps its first word",
       "<@@CMD_CHANGE CHANGE_KEY=K DEFAULT_DATA=\"two words\"@@>", Json::object(), "two"},
      {"to a receipt term",
       "<@@CMD_CHANGE CHANGE_KEY=K CHANGE_VALUE=A|B CHANGE_DATA=1001|1584 FIND_DB=Y@@>",
       {{"K", "B"}},
       "임의발행"},
      {"FIND_DB off",
       "<@@CMD_CHANGE CHANGE_KEY=K CHANGE_VALUE=A|B CHANGE_DATA=1001|1584 FIND_DB=no@@>",
       {{"K", "B"}},
       "1584"},
      {"FIND_DB of a missing term",
       "<@@CMD_CHANGE CHANGE_KEY=K CHANGE_VALUE=A CHANGE_DATA=x FIND_DB=1 DEFAULT_DATA=d@@>",
       {{"K", "A"}},
       "d"},
      {"nothing bound, no lists", "<@@CMD_CHANGE CHANGE_KEY=K DEFAULT_DATA=D@@>", Json::object(),
       "D"},
      {"bound, no CHANGE_DATA",
       "<@@CMD_CHANGE CHANGE_KEY=K CHANGE_VALUE=01@@>",
       {{"K", "01"}},
       "Format Err[{T}][CHANGE needs both CHANGE_VALUE and CHANGE_DATA]"},
      {"fewer data than values",
       "<@@CMD_CHANGE CHANGE_KEY=K CHANGE_VALUE=01|02 CHANGE_DATA=Card@@>",
       {{"K", "01"}},
       "Format Err[{T}][CHANGE_DATA has fewer entries than CHANGE_VALUE]"},
      {"unbound key with lists", payment, Json::object(),
       "Format Err[{T}][CHANGE_KEY K is not bound]"},
      {"no text and no default",
       "<@@CMD_CHANGE CHANGE_KEY=K CHANGE_VALUE=01 CHANGE_DATA=x@@>",
       {{"K", "02"}},
       "Format Err[{T}][CHANGE found no text for K and has no DEFAULT_DATA]"},
  });
}

TEST_F(Templates, ListRendersRowsAlone) {
  // Builds list rows, each with a NAME and a filter value F.
  const auto rows = [](std::vector<std::pair<std::string, std::string>> namesAndFilters) {
    Json list = Json::array();
    for (auto& [name, filter] : namesAndFilters) list.push_back({{"NAME", name}, {"F", filter}});
    return list;
  };
  // With FILTER_KEY and FILTER_VALUE, rows print while F equals 1, and the first mismatch ends the
  // list.
  const std::string filtered =
      "<@@CMD_LIST TEMPLATE=ROW DATA_KEY=ROWS FILTER_KEY=F FILTER_VALUE=1@@>";
  // A row template sees only its row, not the outer map, so NAME prints N/A there. An unbound list
  // prints nothing, and FILTER_VALUE without FILTER_KEY prints no rows.
  check({
      {"all rows",
       "<@@CMD_LIST TEMPLATE=ROW DATA_KEY=ROWS@@>|",
       {{"ROWS", rows({{"a", "1"}, {"b", "2"}})}},
       "a;b;|"},
      {"the first mismatch ends the list",
       filtered,
       {{"ROWS", rows({{"a", "1"}, {"b", "2"}, {"c", "1"}})}},
       "a;"},
      {"filter value without key",
       "<@@CMD_LIST TEMPLATE=ROW DATA_KEY=ROWS FILTER_VALUE=1@@>",
       {{"ROWS", rows({{"a", "1"}})}},
       ""},
      {"only the row is bound",
       "<@@CMD_LIST TEMPLATE=ROW DATA_KEY=ROWS@@>",
       {{"NAME", "outer"}, {"ROWS", Json::array({Json::object()})}},
       "N/A;"},
      {"unbound list", "[<@@CMD_LIST TEMPLATE=ROW DATA_KEY=ROWS@@>]", Json::object(), "[]"},
  });

  std::vector<std::string> lines;
  // Captures every log line from the three renders below; the previous sink is restored after
  // them.
  auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  // Three renders of order lists, one empty and two through the EMPTY template, must log exactly
  // the two errors expected below between them.
  render("<@@CMD_LIST TEMPLATE=ROW DATA_KEY=ORDER_ITEM_LIST@@>",
         {{"ORDER_ITEM_LIST", Json::array()}});
  render("<@@CMD_LIST TEMPLATE=EMPTY DATA_KEY=ORDER_ITEM_LIST@@>",
         {{"ORDER_ITEM_LIST", {{{"A", "1"}}}}});
  render("<@@CMD_LIST TEMPLATE=EMPTY DATA_KEY=KITCHEN_ORDER_ITEM_LIST@@>",
         {{"KITCHEN_ORDER_ITEM_LIST", {{{"A", "1"}}}}});
  Log::setSink(previous);
  std::vector<std::string> errors;
  for (const auto& line : lines) {
    // Only error lines, which start with "E:", are compared; other log levels are ignored.
    if (line.starts_with("E:")) errors.push_back(line);
  }
  EXPECT_EQ(errors, (std::vector<std::string>{"E:[LISTCvt]No order items",
                                              "E:[LISTCvt]No kitchen order items"}));
}

}  // namespace
}  // namespace pelmo::serviceprint
