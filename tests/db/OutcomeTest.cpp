/*
 * Checks the outcome types used across the database layer: a Status that is a success when
 * default-built and otherwise carries an Error with a code and a message, and a Result<int> that
 * holds either a value read through * or an Error. The static asserts keep a Status from being
 * tested as a bare truth value. The last test checks that test::succeeded turns a failed Status
 * into a failing gtest assertion whose text carries the error's message.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "db/Error.h"
#include "support/Outcome.h"

namespace vt::db {
namespace {

// A failure must read as one at every call site, so neither outcome may be tested as a
// truth value without saying which way it asks.
static_assert(!std::is_convertible_v<Status, bool>);
static_assert(!std::is_constructible_v<bool, Status>);

TEST(OutcomeTest, AStatusSaysWhetherItFailedAndWhy) {
    const Status failure = Error{ErrNotOpen, QStringLiteral("No cellar is open.")};
    EXPECT_TRUE(failure.failed());
    EXPECT_FALSE(failure.succeeded());
    EXPECT_EQ(failure.error().code, ErrNotOpen);
    EXPECT_EQ(failure.error().message, QStringLiteral("No cellar is open."));

    const Status success;
    EXPECT_TRUE(success.succeeded());
    EXPECT_FALSE(success.failed());
}

TEST(OutcomeTest, AResultSaysWhetherItFailedAndWhy) {
    const Result<int> value = 3;
    EXPECT_TRUE(value.ok());
    EXPECT_TRUE(value.succeeded());
    EXPECT_FALSE(value.failed());
    EXPECT_EQ(*value, 3);

    const Result<int> failure = Error{ErrSyntax, QStringLiteral("Syntax error.")};
    EXPECT_TRUE(failure.failed());
    EXPECT_FALSE(failure.ok());
    EXPECT_EQ(failure.error().message, QStringLiteral("Syntax error."));
}

TEST(OutcomeTest, ATestOfSuccessShowsTheFailuresMessage) {
    const ::testing::AssertionResult failed =
        test::succeeded(Status(Error{ErrReadOnly, QStringLiteral("This view cannot be changed.")}));
    EXPECT_FALSE(failed);
    EXPECT_NE(std::string(failed.message()).find("This view cannot be changed."),
              std::string::npos);
    EXPECT_TRUE(test::succeeded(Status()));
}

}  // namespace
}  // namespace vt::db
