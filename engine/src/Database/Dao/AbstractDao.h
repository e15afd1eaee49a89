// The common base of every access object: the shared writes of one table and the query
// helpers that its derived access objects build their operations on.
//
// Writes: insertOne (INSERT OR REPLACE), updateOne (UPDATE OR ABORT by primary key),
// deleteOne (by primary key), and their list forms, each list one transaction (nested in the
// caller's transaction scope when one is open). An empty list executes nothing. An access
// object holds only the write adapters its table is given; calling another write throws
// std::logic_error. When a change listener is given, the table name is announced after an
// insert, after an update or delete that changed a row, and once after a list write.
//
// Queries take their arguments in declared order, bound to ?1, ?2 ...; a std::vector
// argument is an IN list, written as "?*" in the text and spread into placeholders numbered
// after the other arguments. A single-row query that finds two rows throws
// "Query returned more than one row for '<sql>'".
//
// Holds a shared reference to its connection. Engine thread only. Every SQLite failure
// reaches the caller unchanged as SqliteError.
#pragma once

#include <sqlite3.h>

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Database/ChangeListener.h"
#include "Database/Dao/QuerySql.h"
#include "Database/Dao/RecordParts.h"
#include "Database/Dao/RowMapping.h"
#include "Database/Sqlite/Connection.h"
#include "Database/Sqlite/SqliteError.h"
#include "Database/Sqlite/Transaction.h"

namespace pelmo::dao {

// Which write adapters an access object holds.
struct DaoWrites {
  bool insert = false;
  bool update = false;
  bool remove = false;
};

namespace detail {

template <class T>
struct IsList : std::false_type {};
template <class T, class A>
struct IsList<std::vector<T, A>> : std::true_type {};

inline void bindArg(sqlite::Statement& s, int i, std::string_view v) {
  s.bindText(i, v);
}
inline void bindArg(sqlite::Statement& s, int i, const std::string& v) {
  s.bindText(i, v);
}
inline void bindArg(sqlite::Statement& s, int i, const char* v) {
  s.bindText(i, v);
}
inline void bindArg(sqlite::Statement& s, int i, double v) {
  s.bindDouble(i, v);
}
inline void bindArg(sqlite::Statement& s, int i, bool v) {
  s.bindInt64(i, v ? 1 : 0);
}
inline void bindArg(sqlite::Statement& s, int i, std::nullptr_t) {
  s.bindNull(i);
}
template <std::integral T>
requires(!std::same_as<T, bool>) void bindArg(sqlite::Statement& s, int i, T v) {
  s.bindInt64(i, static_cast<std::int64_t>(v));
}
template <class T>
void bindArg(sqlite::Statement& s, int i, const std::optional<T>& v) {
  if (v)
    bindArg(s, i, *v);
  else
    s.bindNull(i);
}

}  // namespace detail

template <class R>
class AbstractDao {
 public:
  using Record = R;

  void insertOne(const R& record) {
    require(writes_.insert, "insert");
    auto statement = database_->prepare(insertSql());
    bindRecord(*statement, record);
    statement->run();
    announce();
  }

  // A plain insert: fails (SqliteError, constraint) instead of replacing a stored row
  // whose key or unique index it repeats.
  void insertNew(const R& record) {
    require(writes_.insert, "insert");
    auto statement = database_->prepare(plainInsertSql());
    bindRecord(*statement, record);
    statement->run();
    announce();
  }

  void updateOne(const R& record) {
    require(writes_.update, "update");
    auto statement = database_->prepare(updateSql());
    bindRecord(*statement, record);
    bindKey(*statement, record, static_cast<int>(R::kColumns.size()) + 1);
    statement->run();
    if (database_->changes() > 0) announce();
  }

  void deleteOne(const R& record) {
    require(writes_.remove, "delete");
    auto statement = database_->prepare(deleteSql());
    bindKey(*statement, record, 1);
    statement->run();
    if (database_->changes() > 0) announce();
  }

  void insertAll(std::span<const R> records) { insertAll(WholeRecords<R>(records)); }

  // The same, each part written as soon as it is ready, all in one transaction.
  void insertAll(const RecordParts<R>& records) {
    require(writes_.insert, "insert");
    writeAll(records, insertSql(), [](sqlite::Statement& s, const R& r) { bindRecord(s, r); });
  }

  void updateAll(std::span<const R> records) {
    require(writes_.update, "update");
    writeAll(WholeRecords<R>(records), updateSql(), [](sqlite::Statement& s, const R& r) {
      bindRecord(s, r);
      bindKey(s, r, static_cast<int>(R::kColumns.size()) + 1);
    });
  }

  void deleteAll(std::span<const R> records) {
    require(writes_.remove, "delete");
    writeAll(WholeRecords<R>(records), deleteSql(), [](sqlite::Statement& s, const R& r) { bindKey(s, r, 1); });
  }

  sqlite::Connection& database() const { return *database_; }

 protected:
  AbstractDao(std::shared_ptr<sqlite::Connection> database, DaoWrites writes,
              const ChangeListener* changes)
      : database_(std::move(database)), writes_(writes), changes_(changes) {
    if (!database_) throw std::invalid_argument("An access object needs an open database");
  }
  ~AbstractDao() = default;
  AbstractDao(const AbstractDao&) = delete;
  AbstractDao& operator=(const AbstractDao&) = delete;

  // The one matching row as a record, none when no row matches.
  template <class Out = R, class... Args>
  std::optional<Out> querySingle(std::string_view sql, const Args&... args) {
    auto statement = prepareQuery(sql, args...);
    if (!statement->step()) return std::nullopt;
    RecordReader<Out> reader(*statement);
    Out record = reader.read(*statement);
    if (statement->step())
      throw sqlite::SqliteError(1,
                                "Query returned more than one row for '" + statement->sql() + "'");
    return record;
  }

  // Every row, in the order the database returns them.
  template <class Out = R, class... Args>
  std::vector<Out> queryList(std::string_view sql, const Args&... args) {
    auto statement = prepareQuery(sql, args...);
    std::vector<Out> records;
    if (!statement->step()) return records;
    RecordReader<Out> reader(*statement);
    do {
      records.push_back(reader.read(*statement));
    } while (statement->step());
    return records;
  }

  // The first column of the first row as a whole number; none for no row or NULL. Serves
  // counts and highest numbers, where reading whole records would cost a row each.
  template <class... Args>
  std::optional<std::int64_t> queryNumber(std::string_view sql, const Args&... args) {
    auto statement = prepareQuery(sql, args...);
    if (!statement->step() || statement->columnType(0) == SQLITE_NULL) return std::nullopt;
    return statement->columnInt64(0);
  }

  // A statement that returns no rows; announces nothing.
  template <class... Args>
  void execute(std::string_view sql, const Args&... args) {
    prepareQuery(sql, args...)->run();
  }

 private:
  static const std::string& insertSql() {
    static const std::string sql = QuerySql::insertOrReplace(R::schema());
    return sql;
  }
  static const std::string& plainInsertSql() {
    static const std::string sql = QuerySql::insert(R::schema());
    return sql;
  }
  static const std::string& updateSql() {
    static const std::string sql = QuerySql::updateOrAbort(R::schema());
    return sql;
  }
  static const std::string& deleteSql() {
    static const std::string sql = QuerySql::deleteByKey(R::schema());
    return sql;
  }

  static void require(bool held, const char* write) {
    if (!held)
      throw std::logic_error("The access object of " + std::string(R::kTableName) + " has no " +
                             write + " adapter");
  }

  void announce() const {
    if (changes_ != nullptr) changes_->announce(R::kTableName);
  }

  template <class Bind>
  void writeAll(const RecordParts<R>& records, const std::string& sql, Bind bind) {
    if (records.size() == 0) return;
    {
      sqlite::Transaction transaction(*database_);
      auto statement = database_->prepare(sql);
      records.forEach([&](std::span<const R> part) {
        for (const R& record : part) {
          bind(*statement, record);
          statement->run();
          statement->rewind();
        }
      });
      transaction.commit();
    }
    announce();
  }

  template <class... Args>
  sqlite::Connection::Lease prepareQuery(std::string_view sql, const Args&... args) {
    constexpr std::size_t kLists = (std::size_t{detail::IsList<Args>::value} + ... + 0);
    constexpr std::size_t kOthers = sizeof...(Args) - kLists;
    std::string text;
    if constexpr (kLists > 0) {
      std::array<std::size_t, kLists> sizes{};
      std::size_t j = 0;
      (
          [&](const auto& arg) {
            if constexpr (detail::IsList<std::decay_t<decltype(arg)>>::value)
              sizes[j++] = arg.size();
          }(args),
          ...);
      text = QuerySql::expandLists(sql, kOthers, sizes);
    } else {
      text = sql;
    }
    auto statement = database_->prepare(text);
    [[maybe_unused]] int nextOther = 1;
    [[maybe_unused]] int nextListed = static_cast<int>(kOthers) + 1;
    (
        [&](const auto& arg) {
          if constexpr (detail::IsList<std::decay_t<decltype(arg)>>::value) {
            for (const auto& element : arg) detail::bindArg(*statement, nextListed++, element);
          } else {
            detail::bindArg(*statement, nextOther++, arg);
          }
        }(args),
        ...);
    return statement;
  }

  std::shared_ptr<sqlite::Connection> database_;
  DaoWrites writes_;
  const ChangeListener* changes_;
};

}  // namespace pelmo::dao
