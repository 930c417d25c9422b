// What an input or output routine gives back: done, or a message saying why
// not; a read gives its value or the message.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace paint16 {

// Why something could not be done, as the user is told.
struct Failure {
  std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

// Done, or a Failure.
class [[nodiscard]] Status {
 public:
  Status() = default;  // done
  Status(Failure failure) : failed_(true), message_(std::move(failure.message)) {}  // NOLINT: a failure is a status

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Why it failed; empty when it did not.
  const std::string& message() const { return message_; }
  // The failure, to pass on as another routine's result.
  Failure failure() const { return fail(message_); }

 private:
  bool failed_ = false;
  std::string message_;
};

inline Status done() { return {}; }

// A value, or a Failure.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a result
  // A value of another type that becomes a T, as a derived class's pointer
  // becomes its base's.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, T> && !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result> && std::is_convertible_v<U &&, T>)
  Result(U&& value) : value_(T(std::forward<U>(value))) {}  // NOLINT: as a value is a result
  Result(Failure failure) : message_(std::move(failure.message)) {}  // NOLINT: a failure is a result

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Why it failed; empty when it did not.
  const std::string& message() const { return message_; }
  // Equal to a value: holds one, and that one.
  friend bool operator==(const Result& r, const T& value) { return r.ok() && *r == value; }
  // The failure alone, to pass on.
  Status status() const { return ok() ? Status() : Status(fail(message_)); }

 private:
  std::optional<T> value_;
  std::string message_;
};

}  // namespace paint16
