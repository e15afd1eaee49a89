/*
 * Answers every BasBL query by reading the POS database at the call, through the DAO accessors
 * inherited from BaseBL; no result is cached between calls. Helpers in the anonymous namespace
 * parse values stored as text in the rows: integer term ids, the "HHmm" close-business time, and
 * "1" flags. Translated text goes through getString, which picks the term column for OperationBL's
 * current language and puts "[id]" in front when code display is on. The payment methods chain
 * this terminal's "PAY" settings rows to basic data items, and the upload acknowledgements hand
 * the row found by id to markUploaded.
 */
#include "Database/BusinessLogic/BasBL.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <stdexcept>

#include "Database/BusinessLogic/DataFields.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/UploadMark.h"
#include "Database/Dao/BasicDataItemDao.h"
#include "Database/Dao/I18NTermDao.h"
#include "Database/Dao/StoreDao.h"
#include "Database/Dao/StorePlaceDao.h"
#include "Database/Dao/StoreTerminalBasicDataItemDao.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/Entity/RecordConventions.h"
#include "Util/CommonUtil.h"
#include "Util/ProcessValues.h"

namespace pelmo {
namespace {

// A payment method maps its property names to field numbers 3 through 20 at most.
constexpr const char* kPrinterTypes = "PRNTR_TP_CD";
constexpr const char* kPaymentGroup = "PAY";
constexpr std::size_t kMaxProperties = 18;

// A whole decimal number of exactly the given text; none otherwise.
std::optional<std::int64_t> integerOf(std::string_view text) {
  // std::from_chars accepts a leading '-' but not a '+', so a single '+' is skipped by hand first.
  // "+12" gives 12, "-5" gives -5, while "12a" (end short of last), "" and "+" give none.
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc() || end != last) return std::nullopt;
  return value;
}

// Hours and minutes of a close-business time "HHmm".
std::chrono::minutes closeBusinessCut(const std::string& text) {
  // Reading a digit checks its index first, so text shorter than four characters throws instead of
  // reading past its end; characters after the fourth are never read, so "12345" reads as 12:34.
  auto digit = [&](std::size_t i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
      throw std::invalid_argument("Malformed close-business time \"" + text +
                                  "\": four digits HHmm expected");
    return text[i] - '0';
  };
  const int hours = digit(0) * 10 + digit(1);
  const int minutes = digit(2) * 10 + digit(3);
  // "0530" passes and gives 5 h 30 min; "2400" and "1260" throw.
  if (hours > 23 || minutes > 59)
    throw std::invalid_argument("Malformed close-business time \"" + text +
                                "\": no such time of day");
  return std::chrono::hours(hours) + std::chrono::minutes(minutes);
}

bool isOn(const std::optional<std::string>& flag) {
  // Only the exact text "1" counts; an absent flag, "0" or "Y" are all off.
  return flag && *flag == "1";
}

}  // namespace

BasBL& BasBL::instance() {
  // A function-local static, built on the first call and shared by every caller after it.
  static BasBL bl;
  return bl;
}

// --- Settings rows and basic data addressed by code

std::optional<entity::StoreTerminalBasicDataItem> BasBL::getStoreTerminalBasicDataItem(
    const std::string& group, const std::string& item) {
  return storeTerminalBasicDataItemDao()
      .findByStoreTerminalBasicDataCodeNameAndStoreTerminalBasicDataItemCodeName(group, item);
}

void BasBL::saveStoreTerminalBasicDataItem(entity::StoreTerminalBasicDataItem row) {
  // Stamped before the existence check, so both the insert and the update write the new time.
  entity::updateTime(row);
  auto& dao = storeTerminalBasicDataItemDao();
  // A row with no id, or with an id that has no stored row, is inserted.
  if (row.storeTerminalBasicDataItemId &&
      dao.findById(*row.storeTerminalBasicDataItemId).has_value())
    dao.updateOne(row);
  else
    dao.insertOne(row);
}

std::optional<entity::BasicDataItem> BasBL::getBasicDataItem(const std::string& group,
                                                             const std::string& item) {
  return basicDataItemDao().findByBasicDataItemCodeNameAndBasicDataCodeName(group, item);
}

// --- Business day

std::string BasBL::getCommonDate(std::optional<LocalDateTime> moment) {
  LocalDateTime at = moment.value_or(Clock::current().now());
  const auto store = getStore();
  // No store row, an absent close time and an empty one all become "0000", which never shifts the
  // day.
  const std::string close = store && store->closeBusinessTime && !store->closeBusinessTime->empty()
                                ? *store->closeBusinessTime
                                : std::string("0000");
  if (close != "0000") {
    // The cut is that day's midnight plus HHmm. With close "0300", a moment at 02:10 lies before
    // the cut and takes the previous day's date; a moment at 03:00 exactly keeps its own date.
    const LocalDateTime cut = std::chrono::floor<std::chrono::days>(at) + closeBusinessCut(close);
    if (at < cut) at -= std::chrono::hours(24);
  }
  return CommonUtil::convertDateFormDateOnly(at);
}

// --- Store and terminal rows

std::optional<entity::Store> BasBL::getStore() {
  auto stores = storeDao().findAll();
  if (stores.empty()) return std::nullopt;
  // "First" is whatever order findAll returns.
  return std::move(stores.front());
}

void BasBL::setStore(entity::Store store) {
  entity::updateTime(store);
  // The upload flag is cleared whatever the caller passed, so the row always waits for the next
  // upload.
  store.synchronizedYn = false;
  auto& dao = storeDao();
  if (store.storeId && dao.findById(*store.storeId).has_value())
    dao.updateOne(store);
  else
    dao.insertOne(store);
}

std::optional<entity::StoreTerminal> BasBL::getStoreTerminalById(const std::string& id) {
  return storeTerminalDao().findById(id);
}

void BasBL::syncStore(const std::string& storeId, const std::string& uploadedRevision,
                      const std::string& serverRevision) {
  // The row is looked up afresh here; a row gone since the upload reaches markUploaded as none.
  markUploaded(storeDao(), storeDao().findById(storeId), uploadedRevision, serverRevision);
}

void BasBL::syncStoreTerminal(const std::string& storeTerminalId,
                              const std::string& uploadedRevision,
                              const std::string& serverRevision) {
  markUploaded(storeTerminalDao(), storeTerminalDao().findById(storeTerminalId), uploadedRevision,
               serverRevision);
}

void BasBL::syncBasicDataItem(const std::string& basicDataItemId,
                              const std::string& uploadedRevision,
                              const std::string& serverRevision) {
  markUploaded(basicDataItemDao(), basicDataItemDao().findById(basicDataItemId), uploadedRevision,
               serverRevision);
}

void BasBL::syncStoreTerminalBasicDataItem(const std::string& storeTerminalBasicDataItemId,
                                           const std::string& uploadedRevision,
                                           const std::string& serverRevision) {
  markUploaded(storeTerminalBasicDataItemDao(),
               storeTerminalBasicDataItemDao().findById(storeTerminalBasicDataItemId),
               uploadedRevision, serverRevision);
}

std::optional<std::string> BasBL::getStoreTerminalData1(std::string_view name) {
  // Checked first so that this query answers none instead of throwing while no database is open.
  if (!hasPosDatabase()) return std::nullopt;
  const auto terminal = getStoreTerminalById(currentStoreTerminalId);
  if (!terminal || !terminal->data1) return std::nullopt;
  std::string_view list = *terminal->data1;
  while (true) {
    const std::size_t end = list.find(';');
    const std::string_view entry = list.substr(0, end);
    // With the list "A;B=2;BB", the name "B" returns "B=2" (the whole entry, "B=" included) and
    // "BB" returns "BB"; "B" never matches "BB" because the character after it is not '='.
    if (entry == name ||
        (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '='))
      return std::string(entry);
    if (end == std::string_view::npos) return std::nullopt;
    // Skips past the ';' to the next entry; the last entry has no ';', so the npos check above
    // ends the loop.
    list.remove_prefix(end + 1);
  }
}

// --- Basic data

std::optional<entity::BasicDataItem> BasBL::getBasicDataItemById(const std::string& codeName) {
  return basicDataItemDao().findByBasicDataItemCodeName(codeName);
}

std::vector<entity::BasicDataItem> BasBL::getBasicDataItems() {
  return basicDataItemDao().findAllByBasicDataCodeName(kPrinterTypes);
}

BasBL::Text BasBL::getBasicDataItemNameByCode(std::string_view code) {
  // A linear scan over the printer types; the first item with that code name wins.
  for (const auto& item : getBasicDataItems()) {
    if (item.basicDataItemCodeName && *item.basicDataItemCodeName == code)
      return getString(item.i18nTermId, item.basicDataItemName);
  }
  return std::nullopt;
}

std::optional<entity::BasicDataItem> BasBL::getCultureInfo() {
  auto item = getBasicDataItemById("CI100");
  // An item whose DAT_1 is not exactly "1" counts as missing.
  if (!item || !isOn(item->data1)) return std::nullopt;
  return item;
}

BasBL::Text BasBL::getCashReceiptAgent() {
  auto item = getBasicDataItemById("CA100");
  if (!item) return std::nullopt;
  return item->data1;
}

// --- Translatable terms

const BasBL::Text& BasBL::termColumn(const entity::I18NTerm& term, std::string_view language) {
  // The returned reference points into `term`, so it must not outlive the term it came from.
  if (language == "KOR") return term.korean;
  if (language == "JPN") return term.japanese;
  if (language == "CHI") return term.chinese;
  if (language == "GER") return term.german;
  if (language == "SPA") return term.spanish;
  if (language == "POR") return term.portuguese;
  if (language == "VIE") return term.vietnamese;
  if (language == "FRA") return term.french;
  if (language == "RUS") return term.russian;
  if (language == "ARA") return term.arabic;
  if (language == "THA") return term.thai;
  if (language == "KAZ") return term.kazakhstan;
  return term.english;
}

namespace {

// With code display on, the term id "1234" and the text "OK" give "[1234]OK"; an absent id gives
// "[]OK".
std::string withCode(const entity::I18NTerm& term, std::string text) {
  if (!OperationBL::instance().isShowCode()) return text;
  return "[" + term.i18nTermId.value_or("") + "]" + text;
}

}  // namespace

BasBL::Text BasBL::getString(const Text& termId, const Text& fallback) {
  if (!termId) return fallback;
  const auto term = i18NTermDao().findById(*termId);
  if (!term) return fallback;
  // The language is read from OperationBL at every call, so a language switch shows at once.
  const std::string language = OperationBL::instance().getLanguage();
  // An absent column gives "" here, not the fallback; only a missing id or a missing term gives
  // the fallback.
  return withCode(*term, termColumn(*term, language).value_or(""));
}

BasBL::Text BasBL::getEngString(const Text& termId, const Text& fallback) {
  if (!termId) return fallback;
  const auto term = i18NTermDao().findById(*termId);
  // Unlike getString, an absent English column falls back instead of giving "".
  if (!term || !term->english) return fallback;
  return withCode(*term, *term->english);
}

BasBL::Text BasBL::getUserInputString(const Text& text, const Text& fallback) {
  if (!text) return fallback;
  // The term is found by the typed text with state "99" and then translated by its own id through
  // getString, so a term without an id also gives the fallback.
  const auto term = i18NTermDao().findByUserInputAndStateCode(*text, "99");
  if (!term) return fallback;
  return getString(term->i18nTermId, fallback);
}

std::vector<entity::I18NTerm> BasBL::getI18NTermList() {
  return i18NTermDao().findAll();
}

BaseBL::TermMap BasBL::getI18NTermSparseArrayForApp(std::string_view language) {
  static constexpr std::string_view kKnown[] = {"KOR", "JPN", "CHI", "GER", "SPA", "POR",
                                                "VIE", "FRA", "RUS", "ARA", "THA", "KAZ"};
  // The known codes are the ones termColumn maps; any other code reads English only.
  const bool known = std::find(std::begin(kKnown), std::end(kKnown), language) != std::end(kKnown);
  TermMap terms;
  for (const auto& term : i18NTermDao().findAllByLangCode()) {
    if (!term.i18nTermId) continue;
    // Terms whose ids do not parse are skipped. "0012" and "12" both give key 12, and the later of
    // the two wins.
    const auto key = integerOf(*term.i18nTermId);
    if (!key) continue;
    std::optional<std::string> text;
    if (language == "ENG") {
      // Under "ENG", an absent English text is stored as "" and never skipped.
      text = term.english.value_or("");
    } else if (known) {
      const Text& column = termColumn(term, language);
      // A known language whose column is absent or empty takes English, which may itself be absent
      // and then skips the term.
      text = column && !column->empty() ? column : term.english;
    } else {
      text = term.english;
    }
    // An absent English text of an unknown language stays out rather than reading as "".
    if (text) terms[*key] = *text;
  }
  return terms;
}

std::vector<entity::StorePlace> BasBL::getStorePlaceList() {
  return storePlaceDao().findAllOrderByIsDefaultAndLastRevisionDatetime();
}

// --- Payment methods

std::vector<std::string> BasBL::getPaymentList() {
  std::vector<std::string> ids;
  // Rows come in the DAO's order, and each row's code name is used as the basic data id of its
  // method.
  for (const auto& row : getStoreTerminalBasicDataItems()) {
    if (!isOn(row.data1) || !row.storeTerminalBasicDataItemCodeName) continue;
    const auto method = getStorePayment(*row.storeTerminalBasicDataItemCodeName);
    // Both flags must be "1": the terminal's row enables the method, and the method's own DAT_1
    // must be on as well.
    if (!method || !isOn(method->data1) || !method->basicDataItemId) continue;
    ids.push_back(*method->basicDataItemId);
  }
  return ids;
}

std::optional<entity::BasicDataItem> BasBL::getStorePayment(const std::string& id) {
  return basicDataItemDao().findById(id);
}

std::optional<entity::StoreTerminalBasicDataItem> BasBL::getStoreTerminalPayment(
    const std::string& id) {
  // The settings row of the "PAY" group whose item code is `id`.
  return getStoreTerminalBasicDataItem(kPaymentGroup, id);
}

std::vector<entity::StoreTerminalBasicDataItem> BasBL::getStoreTerminalBasicDataItems() {
  return storeTerminalBasicDataItemDao().findAllByStoreTerminalBasicDataCodeName(kPaymentGroup);
}

BasBL::Text BasBL::getPaymentType(const std::string& id) {
  const auto method = getStorePayment(id);
  if (!method) return std::nullopt;
  return method->basicDataItemCodeName;
}

// "Card@@|Bank||Ref" gives "Card", "Bank", "" and "Ref". An empty DAT_2 gives one empty name, and
// only one trailing "@@" is removed from each piece.
std::vector<std::string> BasBL::propertyNames(const Text& data2) {
  std::vector<std::string> names;
  if (!data2) return names;
  std::string_view rest = *data2;
  while (true) {
    const std::size_t end = rest.find('|');
    std::string_view name = rest.substr(0, end);
    if (name.ends_with("@@")) name.remove_suffix(2);
    names.emplace_back(name);
    if (end == std::string_view::npos) return names;
    rest.remove_prefix(end + 1);
  }
}

std::vector<std::string> BasBL::getPaymentPropertyNames(const std::string& id) {
  const auto method = getStorePayment(id);
  if (!method) return {};
  return propertyNames(method->data2);
}

std::map<std::string, BasBL::Text> BasBL::getPaymentProperties(const std::string& id) {
  std::map<std::string, Text> properties;
  const auto method = getStorePayment(id);
  if (!method) return properties;
  const auto names = propertyNames(method->data2);
  // Names past the eighteenth are ignored; name i reads field number i + 3, and a field that
  // DataFields::at does not return (null) leaves that name out.
  for (std::size_t i = 0; i < names.size() && i < kMaxProperties; ++i) {
    if (const auto* value = DataFields::at(*method, static_cast<int>(i) + 3))
      properties[names[i]] = *value;
  }
  return properties;
}

}  // namespace pelmo
