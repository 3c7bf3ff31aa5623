#pragma once

#include <stdexcept>
#include <string>

namespace quorvane::library {

// An error of the SQLite layer: the result code and SQLite's own message.
// what() reads "SQLite error <code>: <message>".
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int resultCode, const std::string& message);

    int resultCode() const { return resultCode_; }          // extended result code
    int primaryResultCode() const { return resultCode_ & 0xff; }
    const std::string& message() const { return message_; }

private:
    int resultCode_;
    std::string message_;
};

}  // namespace quorvane::library
