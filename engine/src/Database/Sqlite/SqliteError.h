// The error every database operation throws: the SQLite result code and its message.
//
// Messages are SQLite's own ("NOT NULL constraint failed: OD1_ODR_HIS_DEL.ID", "UNIQUE
// constraint failed: ...") or, for faults found by the access layer itself (a stored value
// of the wrong type, a second row where one was expected), a text that names the table and
// column concerned.
#pragma once

#include <stdexcept>
#include <string>

namespace pelmo::sqlite {

class SqliteError : public std::runtime_error {
 public:
  // code is a SQLite result code; SQLITE_ERROR for faults found by the access layer.
  SqliteError(int code, const std::string& message);

  int code() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace pelmo::sqlite
