// Errors raised by the table engine. Every failure of the store is reported as
// an Error with a code the callers can act on and a message that names the file
// and the fault; nothing inside the store is swallowed silently.
#pragma once

#include <stdexcept>
#include <string>

namespace zentavo::store {

enum class ErrorCode {
  FileInUse,      // exclusive open refused, or a lock held by another user (the system's error 1705)
  NotFound,       // file, field or tag that does not exist
  Corrupt,        // damaged file: the message says what is wrong
  Io,             // the operating system refused a read or write
  Encoding,       // text that the table's code page cannot hold
  Overflow,       // a number that does not fit its field
  BadExpression,  // an expression that does not parse or cannot be evaluated
  Invalid,        // a request that is wrong in itself (bad value, read-only table, ...)
};

const char* errorCodeName(ErrorCode code);

class Error : public std::runtime_error {
 public:
  Error(ErrorCode code, const std::string& message) : std::runtime_error(message), m_code(code) {}
  ErrorCode code() const { return m_code; }

 private:
  ErrorCode m_code;
};

[[noreturn]] void throwError(ErrorCode code, const std::string& message);

}  // namespace zentavo::store
