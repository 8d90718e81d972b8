/*
 * Names the error codes for messages and gives the store one function that throws them.
 */
#include "store/error.h"

namespace zentavo::store {

const char* errorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::FileInUse: return "file in use";
    case ErrorCode::NotFound: return "not found";
    case ErrorCode::Corrupt: return "corrupt";
    case ErrorCode::Io: return "i/o error";
    case ErrorCode::Encoding: return "encoding error";
    case ErrorCode::Overflow: return "overflow";
    case ErrorCode::BadExpression: return "bad expression";
    case ErrorCode::Invalid: return "invalid";
  }
  // Reached only by a value outside the enum; with no default label, compilers can warn about a
  // code left out.
  return "error";
}

void throwError(ErrorCode code, const std::string& message) { throw Error(code, message); }

}  // namespace zentavo::store
