#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "support/BuiltHelp.h"

namespace vt::test {
namespace {

// The help as a reader finds it: every page in the contents, every keyword of the index
// and every link leading to a page of the help, and to a place on it that is there.
class HelpPagesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(help.isReady()) << help.problem().toStdString(); }

    // Whether "page.html" or "page.html#place" names a page of the help, and a place on it.
    ::testing::AssertionResult leadsSomewhere(const QString& address) const {
        const QString name = address.section(QLatin1Char('#'), 0, 0);
        const QString place = address.section(QLatin1Char('#'), 1);
        if (!help.pages().contains(name)) {
            return ::testing::AssertionFailure() << "no page " << name.toStdString();
        }
        if (!place.isEmpty() && !help.page(name).contains(QStringLiteral("id=\"%1\"").arg(place))) {
            return ::testing::AssertionFailure() << "no place " << address.toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    BuiltHelp help;
};

TEST_F(HelpPagesTest, EveryPageIsInTheContents) {
    QSet<QString> listed;
    for (const QString& address : help.contents()) {
        EXPECT_TRUE(leadsSomewhere(address));
        listed << address.section(QLatin1Char('#'), 0, 0);
    }
    ASSERT_FALSE(help.pages().isEmpty());
    for (const QString& page : help.pages()) {
        EXPECT_TRUE(listed.contains(page)) << page.toStdString();
    }
}

TEST_F(HelpPagesTest, EveryKeywordLeadsToAPlaceOfTheHelp) {
    ASSERT_FALSE(help.keywords().isEmpty());
    for (const QString& keyword : help.keywords()) {
        const QStringList targets = help.keywordTargets(keyword);
        EXPECT_FALSE(targets.isEmpty()) << keyword.toStdString();
        for (const QString& target : targets) {
            EXPECT_TRUE(leadsSomewhere(target)) << keyword.toStdString();
        }
    }
}

TEST_F(HelpPagesTest, EveryLinkOfAPageLeadsToAPlaceOfTheHelp) {
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    for (const QString& page : help.pages()) {
        const QString source = help.page(page);
        EXPECT_FALSE(source.isEmpty()) << page.toStdString();
        for (const QRegularExpressionMatch& found : link.globalMatch(source)) {
            QString address = found.captured(1);
            if (address.startsWith(QLatin1Char('#'))) address.prepend(page);
            EXPECT_TRUE(leadsSomewhere(address)) << "in " << page.toStdString();
        }
    }
}

// The topics of the windows and the tasks are found by the words a user looks for.
TEST_F(HelpPagesTest, TheIndexFindsEachTopicByItsName) {
    const std::vector<std::pair<const char*, const char*>> topics = {
        {"File menu", "filemenu.html"},    {"Bottle List", "bottlelist.html"},
        {"Cellar Charts", "charts.html"},  {"Export Bottles", "export.html"},
        {"Import Bottles", "import.html"}, {"Earlier cellar program", "conversion.html"},
        {"Jet cellar", "conversion.html"}, {"vintrove-cli convert", "conversion.html#command"},
        {"Program folder", "layout.html"}, {"Installed program", "layout.html#installed"}};
    for (const auto& [keyword, target] : topics) {
        EXPECT_TRUE(help.keywords().contains(keyword)) << keyword;
        EXPECT_EQ(help.keywordTargets(keyword), QStringList(target)) << keyword;
    }
}

}  // namespace
}  // namespace vt::test
