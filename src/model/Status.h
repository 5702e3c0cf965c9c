#pragma once
// One way to fail across the core, the MIDI layer and the command-line tool: a result that is
// either fine or carries a one-line reason fit to show the user as it is.

#include <optional>
#include <string>
#include <utility>

namespace ws {

// Empty error means success; otherwise a one-line reason fit to show the user.
struct [[nodiscard]] Status {
  std::string error;
  explicit operator bool() const { return error.empty(); }
  static Status Ok() { return {}; }
  static Status Fail(std::string reason) { return {std::move(reason)}; }
};

// A value, or the reason there is none.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts, as in std::expected
  Result(Status failure) : error_(std::move(failure.error)) {}  // NOLINT

  explicit operator bool() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }  // a move-only value is taken out with std::move(*result)
  const T* operator->() const { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

}  // namespace ws
