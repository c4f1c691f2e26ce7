#ifndef TINDRAL_BASE_RESULT_H_
#define TINDRAL_BASE_RESULT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tindral {

// An expected failure: the text a user or a caller sees. Errors that come from
// a system call carry the OS code and read "message (os error N)".
struct Error {
  std::string text;
  std::optional<int64_t> os_code;

  static Error plain(std::string text) { return Error{std::move(text), std::nullopt}; }
};

// A value or an Error. Failures are values here: no exception crosses a layer.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : v_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // REQUIRES: ok().
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // REQUIRES: !ok().
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  // REQUIRES: !ok().
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

}  // namespace tindral

// Reads the Result of `expression`: on failure returns its Error from the
// enclosing function (whose Result type takes an Error), otherwise moves its
// value into `declaration`. So a chain of readers stops at its first failure,
// without an if-block around each of them:
//   TINDRAL_TRY_ASSIGN(std::string scope, read_string_argument(args, "scope"));
#define TINDRAL_TRY_ASSIGN(declaration, expression) \
  TINDRAL_TRY_ASSIGN_IMPL(TINDRAL_TRY_NAME(tindral_try_, __LINE__), declaration, expression)

#define TINDRAL_TRY_ASSIGN_IMPL(result, declaration, expression) \
  auto result = (expression);                                    \
  if (!result.ok()) return result.error();                       \
  declaration = std::move(result).value()

#define TINDRAL_TRY_NAME(prefix, line) TINDRAL_TRY_NAME_JOIN(prefix, line)
#define TINDRAL_TRY_NAME_JOIN(prefix, line) prefix##line

#endif  // TINDRAL_BASE_RESULT_H_
