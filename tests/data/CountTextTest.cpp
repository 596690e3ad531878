/*
 * Checks that bottleCount writes "bottle" only for a count of exactly 1 and "bottles" for every
 * other count, zero and negatives included. The locale formats only the number, and countOf makes
 * the same singular or plural choice for any pair of words.
 */
#include <gtest/gtest.h>

#include "data/CountText.h"

namespace vt::data {
namespace {

TEST(CountTextTest, OneBottleIsSingularEveryOtherCountPlural) {
    const struct {
        qint64 count;
        const char* text;
    } cases[] = {{0, "0 bottles"},   {1, "1 bottle"},    {2, "2 bottles"},
                 {-1, "-1 bottles"}, {21, "21 bottles"}, {1000000, "1000000 bottles"}};
    for (const auto& c : cases) EXPECT_EQ(bottleCount(c.count), c.text) << c.count;
}

TEST(CountTextTest, TheLocaleWritesTheNumber) {
    EXPECT_EQ(bottleCount(100000, QLocale(QLocale::English, QLocale::UnitedStates)),
              "100,000 bottles");
    EXPECT_EQ(bottleCount(1, QLocale(QLocale::German)), "1 bottle");
    EXPECT_EQ(countOf(1, "row", "rows"), "1 row");
    EXPECT_EQ(countOf(3, "row", "rows"), "3 rows");
}

}  // namespace
}  // namespace vt::data
