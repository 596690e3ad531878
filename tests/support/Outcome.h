#pragma once

#include <gtest/gtest.h>

#include "db/Error.h"

namespace vt::test {

// Lets a test say that an operation succeeded, and show the failure's message where it did
// not: EXPECT_SUCCEEDED(control.refresh()).
inline ::testing::AssertionResult succeeded(const db::Status& status) {
    if (status.succeeded()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "failed (" << status.error().code << "): " << status.error().message.toStdString();
}

}  // namespace vt::test

#define EXPECT_SUCCEEDED(outcome) EXPECT_TRUE(::vt::test::succeeded(outcome))
#define ASSERT_SUCCEEDED(outcome) ASSERT_TRUE(::vt::test::succeeded(outcome))
