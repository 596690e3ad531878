/*
 * Checks that a KeyIndex gives each key its position in the list it was built from, answers -1 for
 * keys it does not hold, ignores adds before build and records them after, and forgets everything
 * on clear.
 */
#include <gtest/gtest.h>

#include "db/KeyIndex.h"

namespace vt::db {
namespace {

TEST(KeyIndexTest, FindsDenseAndSpreadKeysAndKeysAddedLater) {
    KeyIndex index;
    EXPECT_FALSE(index.isBuilt());
    index.add(5, 0);  // not built yet: nothing recorded
    const std::vector<qint64> keys = {7, 3, 1'000'000'000'000, 0, 5};
    index.build(keys);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(index.positionOf(keys[i]), int(i)) << keys[i];
    // Neighbours of real keys, a negative key and keys beyond the largest must all miss.
    for (qint64 stranger : {1LL, 6LL, -1LL, 999'999'999'999LL, 2'000'000'000'000LL}) {
        EXPECT_EQ(index.positionOf(stranger), -1) << stranger;
    }
    index.add(8, 5);
    index.add(-4, 6);
    EXPECT_EQ(index.positionOf(8), 5);
    EXPECT_EQ(index.positionOf(-4), 6);
    index.clear();
    EXPECT_EQ(index.positionOf(7), -1);
}

}  // namespace
}  // namespace vt::db
