#include "app/library/database_error.hpp"

namespace quorvane::library {

DatabaseError::DatabaseError(int resultCode, const std::string& message)
    : std::runtime_error("SQLite error " + std::to_string(resultCode & 0xff) + ": " + message),
      resultCode_(resultCode),
      message_(message) {}

}  // namespace quorvane::library
