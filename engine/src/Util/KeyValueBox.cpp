/*
 * Loads the box's JSON file into the in-memory map at construction and rewrites the whole file
 * from that map on every change. toJson and fromJson convert between the variant and JSON, with a
 * date-time wrapped in a one-key object. Before writing, each put or remove calls catchUp, which
 * waits for writes queued by putLater and turns a failure among them into unsaved_. putLater
 * shares a Background block with its write callback. The callback holds its own reference to that
 * block, so the mutex stays valid for the callback's last steps even after the box is gone.
 */
#include "Util/KeyValueBox.h"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Util/AtomicFile.h"
#include "Util/CommonUtil.h"
#include "Util/Log.h"
#include "Util/PrivateFiles.h"

namespace pelmo {
namespace {

constexpr const char* kTag = "KeyValueBox";
// A date-time is stored as {"dateTime": "yyyyMMddHHmmssSSS"}: JSON has no such type.
constexpr const char* kDateTimeKey = "dateTime";

// Integers stay JSON integers, so an int64 such as 9007199254740993 reads back exactly instead of
// losing precision as a double would.
nlohmann::json toJson(const KeyValueBox::Value& value) {
  struct Visitor {
    nlohmann::json operator()(const std::string& v) const { return v; }
    nlohmann::json operator()(std::int64_t v) const { return v; }
    nlohmann::json operator()(bool v) const { return v; }
    nlohmann::json operator()(LocalDateTime v) const {
      return {{kDateTimeKey, CommonUtil::convertDateForm1(v)}};
    }
  };
  return std::visit(Visitor{}, value);
}

// Accepts only the four shapes toJson writes. Anything else throws, e.g. 1.5 (a floating number)
// or a dateTime text of the wrong length, and load then moves the whole file aside.
KeyValueBox::Value fromJson(const nlohmann::json& j) {
  if (j.is_string()) return j.get<std::string>();
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<std::int64_t>();
  if (j.is_object() && j.size() == 1 && j.contains(kDateTimeKey) && j[kDateTimeKey].is_string()) {
    const auto text = j[kDateTimeKey].get<std::string>();
    // 17 characters is the length of yyyyMMddHHmmssSSS; any other length falls through to the
    // throw.
    if (text.size() == 17) return CommonUtil::convertStringToDate(text);
  }
  throw std::runtime_error("unsupported value " + j.dump());
}

}  // namespace

KeyValueBox::KeyValueBox(std::filesystem::path folder, std::string name)
    : path_(std::move(folder) / (name + ".json")), name_(std::move(name)) {
  // The folder is made before load, so a later save has somewhere to write.
  PrivateFiles::createFolder(path_.parent_path());
  load();
}

void KeyValueBox::load() {
  std::optional<std::string> content;
  try {
    content = AtomicFile::read(path_);
  } catch (const std::system_error& e) {
    // Any read error other than absence makes the box read-only, so no later put can replace a
    // file whose keys were never seen.
    readOnly_ = true;
    Log::e(kTag, "box \"" + name_ + "\" cannot be read (" + e.code().message() +
                     "); it is left as it is and nothing is saved to it until the next start");
    return;
  }
  if (!content) return;  // a new box
  try {
    const auto json = nlohmann::json::parse(*content);
    if (!json.is_object()) throw std::runtime_error("not an object");
    // Parsing into a separate map means a value that fails halfway leaves entries_ empty rather
    // than partly filled.
    std::map<std::string, Value> loaded;
    for (const auto& [key, value] : json.items()) loaded.emplace(key, fromJson(value));
    entries_ = std::move(loaded);
  } catch (const std::exception& e) {
    std::filesystem::path aside = path_;
    aside += ".corrupt";
    std::error_code ec;
    // The error_code overload keeps a failed rename from throwing out of the constructor; that
    // failure only shows in the log line.
    std::filesystem::rename(path_, aside, ec);
    Log::e(kTag, "box \"" + name_ + "\" is unreadable (" + e.what() + "); moved to " +
                     aside.string() + (ec ? " failed: " + ec.message() : "") + "; starting empty");
  }
}

KeyValueBox::~KeyValueBox() {
  settle();
}

void KeyValueBox::settle() {
  std::unique_lock lock(background_->mutex);
  // Returns at once when nothing is pending; the predicate also guards against spurious wakeups.
  background_->idle.wait(lock, [this] { return background_->pending == 0; });
}

void KeyValueBox::catchUp() {
  settle();
  std::lock_guard lock(background_->mutex);
  // Turning a background failure into unsaved_ makes the next put rewrite the file even when its
  // values match memory. Clearing failed means one failure is taken over only once.
  if (background_->failed) unsaved_ = true;
  background_->failed = false;
}

std::string KeyValueBox::content() const {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : entries_) json[key] = toJson(value);
  // Keys come out sorted because entries_ is a std::map; each value is indented by one space.
  return json.dump(1);
}

std::shared_future<bool> KeyValueBox::putLater(std::map<std::string, Value> values) {
  std::promise<bool> stored;
  std::shared_future<bool> outcome = stored.get_future().share();
  if (readOnly_) {
    stored.set_value(false);
    return outcome;
  }
  catchUp();
  if (!unsaved_ && unchanged(values)) {
    stored.set_value(true);
    return outcome;
  }
  for (auto& [key, value] : values) entries_[key] = std::move(value);
  unsaved_ = false;
  {
    std::lock_guard lock(background_->mutex);
    // pending is raised before the write is queued, so a settle called right after this returns
    // already waits for it.
    ++background_->pending;
  }
  AtomicFile::writeLater(path_, content(),
                         [background = background_, name = name_,
                          stored = std::make_shared<std::promise<bool>>(std::move(stored))](
                             std::exception_ptr failure) {
                           if (failure) {
                             std::string why = "unknown error";
                             try {
                               // Rethrowing is the only way to read the message held in an
                               // exception_ptr. An exception not derived from std::exception keeps
                               // the "unknown error" text.
                               std::rethrow_exception(failure);
                             } catch (const std::exception& e) {
                               why = e.what();
                             } catch (...) {
                             }
                             Log::e(kTag, "box \"" + name + "\" was not saved: " + why);
                           }
                           {
                             std::lock_guard lock(background->mutex);
                             // The callback records the failure only in Background. The next
                             // catchUp on the owner thread turns it into unsaved_.
                             if (failure) background->failed = true;
                             --background->pending;
                             background->idle.notify_all();
                           }
                           // The future is fulfilled after pending drops, so a caller woken by
                           // get() also finds settle satisfied.
                           stored->set_value(!failure);
                         });
  return outcome;
}

// Rewrites the whole file. On failure unsaved_ is set so the next put retries even an unchanged
// value, while memory keeps what was put.
bool KeyValueBox::save() {
  catchUp();
  try {
    AtomicFile::write(path_, content());
    unsaved_ = false;
    return true;
  } catch (const std::exception& e) {
    Log::e(kTag, "box \"" + name_ + "\" was not saved: " + e.what());
    unsaved_ = true;
    return false;
  }
}

// An absent key gives none. A key holding another alternative throws TypeError naming the key, the
// box and the wanted type, e.g. getFlag on a stored text.
template <typename T>
std::optional<T> KeyValueBox::get(const std::string& key, const char* typeName) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  if (const T* value = std::get_if<T>(&it->second)) return *value;
  throw TypeError("Stored value of \"" + key + "\" in box \"" + name_ + "\" is not " + typeName);
}

std::optional<std::string> KeyValueBox::getText(const std::string& key) const {
  return get<std::string>(key, "a text");
}
std::optional<std::int64_t> KeyValueBox::getInteger(const std::string& key) const {
  return get<std::int64_t>(key, "an integer");
}
std::optional<bool> KeyValueBox::getFlag(const std::string& key) const {
  return get<bool>(key, "a flag");
}
std::optional<LocalDateTime> KeyValueBox::getDateTime(const std::string& key) const {
  return get<LocalDateTime>(key, "a date-time");
}

std::optional<KeyValueBox::Value> KeyValueBox::getValue(const std::string& key) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::string KeyValueBox::storedText(const Value& value) {
  // Compact output (indent -1), with invalid UTF-8 replaced rather than throwing, so any text
  // value can be shown.
  return toJson(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool KeyValueBox::holds(const std::string& key, const Value& value) const {
  const auto it = entries_.find(key);
  // Variant equality compares the alternative first, so the integer 1 never equals the flag true.
  return it != entries_.end() && it->second == value;
}

bool KeyValueBox::unchanged(const std::map<std::string, Value>& values) const {
  return std::all_of(values.begin(), values.end(),
                     [this](const auto& entry) { return holds(entry.first, entry.second); });
}

bool KeyValueBox::put(const std::string& key, Value value) {
  if (readOnly_) return false;
  catchUp();
  // A value the file already holds costs no rewrite: each one is two disk flushes.
  if (!unsaved_ && holds(key, value)) return true;
  entries_[key] = std::move(value);
  return save();
}

bool KeyValueBox::put(std::map<std::string, Value> values) {
  if (readOnly_) return false;
  catchUp();
  if (!unsaved_ && unchanged(values)) return true;
  for (auto& [key, value] : values) entries_[key] = std::move(value);
  return save();
}

bool KeyValueBox::remove(const std::string& key) {
  if (readOnly_) return false;
  catchUp();
  // Removing an absent key writes nothing and still reports success.
  if (entries_.erase(key) == 0) return true;
  return save();
}

}  // namespace pelmo
