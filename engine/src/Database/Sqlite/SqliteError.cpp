/*
 * Keeps the SQLite result code beside the message held by std::runtime_error.
 */
#include "Database/Sqlite/SqliteError.h"

namespace pelmo::sqlite {

SqliteError::SqliteError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

}  // namespace pelmo::sqlite
