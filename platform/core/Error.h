#pragma once
// Errors as values: a domain, a code and a readable message, plus a small
// result type for calls whose caller must decide what a failure means.
//
// Result and Status are [[nodiscard]] (and the build makes dropping one an
// error): a caller handles the failure, or says in code that dropping it is
// right with `.ignore()` and a comment giving the reason:
//
//     // Best effort: a stale temporary file is removed again at next launch.
//     core::removeItem(path).ignore();
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace core {

struct Error {
    std::string domain;
    int code = 0;
    std::string message;

    Error() = default;
    Error(std::string d, int c, std::string m) : domain(std::move(d)), code(c), message(std::move(m)) {}
    std::string description() const;
};

// Result<T>: either a value or an Error. Result<void> carries only the error.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // A result about to go away hands its value on rather than copying it
    // (`Data bytes = *archive();` moves).
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    // Drops the result on purpose; say why beside the call.
    void ignore() const {}

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : e_(std::move(error)) {}
    bool ok() const { return !e_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *e_; }
    // Drops the status on purpose; say why beside the call.
    void ignore() const {}

private:
    std::optional<Error> e_;
};

using Status = Result<void>;

}  // namespace core
