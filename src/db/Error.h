#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <variant>

namespace vt::db {

// A failure as a value: a number the caller may test and a message for the user.
struct Error {
    int code = 0;
    QString message;
};

// Error numbers of our own; SQLite's result codes are passed through unchanged above 1000.
enum ErrorCode : int {
    ErrSyntax = 1,           // a query text that does not parse
    ErrUnknownName = 2,      // a column or table that the cellar does not have
    ErrNoCurrentRecord = 3,  // an operation that needs a current row while there is none
    ErrBadBookmark = 4,      // a bookmark of a row that is not in the view
    ErrNotOpen = 5,          // no database is open
    ErrFileNotFound = 6,     // the database file does not exist
    ErrReadOnly = 7,         // a write to a view that cannot be written
    ErrSqliteBase = 1000,
};

// The failure of an operation that needs an open database.
Error notOpenError();
// The failure of a write to a cellar file that can only be read.
Error readOnlyCellarError();

// The outcome of an operation that gives nothing back: it succeeded, or it failed with an
// error. It has no truth value of its own, so that every test of it says which of the two
// it asks about (`if (data.commit().failed())`), and it may not be dropped unread.
class [[nodiscard]] Status {
public:
    Status() = default;  // succeeded
    Status(Error error) : error_(std::move(error)) {}

    bool failed() const { return error_.has_value(); }
    bool succeeded() const { return !failed(); }
    // Only of a failure.
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

// A value on success, the error otherwise; true when it succeeded.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    bool succeeded() const { return ok(); }
    bool failed() const { return !ok(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(state_); }
    T& value() & { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    // The value, or `fallback` on failure: for a read whose failure means the same as none.
    T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }
    const Error& error() const { return std::get<Error>(state_); }

private:
    std::variant<T, Error> state_;
};

}  // namespace vt::db
