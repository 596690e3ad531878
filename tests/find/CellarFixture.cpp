/*
 * Provides the seven bottles and the CellarTest fixture. SetUp writes the bottles to the database
 * file and points Data1 at the default view, with the winery field bound. It collects data errors
 * instead of showing them, and shows an owner window for the dialogs. TearDown undoes this in
 * reverse order and checks the scripted answers.
 */
#include "CellarFixture.h"

#include "support/Outcome.h"

namespace vt::test {

const std::vector<Bottle>& sevenBottles() {
    // Built once. The seventh bottle has only a winery and a type, so its other fields are null.
    static const std::vector<Bottle> bottles = {
        {{"Winery", "Beaulieu Vineyard"},
         {"Type", "Pinot Noir"},
         {"Year", "1992"},
         {"Rating", 90},
         {"Mature", "1998"},
         {"Cellar", "A1"}},
        {{"Winery", "Beau Rivage"},
         {"Type", "Pinot Blanc"},
         {"Year", "1995"},
         {"Rating", 85},
         {"Mature", "2000"},
         {"Cellar", "A2"}},
        {{"Winery", "Caymus"},
         {"Type", "Cabernet"},
         {"Year", "1992"},
         {"Rating", 95},
         {"Mature", "2005"},
         {"Cellar", "B1"}},
        {{"Winery", "Joe \"Big\" Wines"},
         {"Type", "Merlot"},
         {"Year", "1990"},
         {"Rating", 80},
         {"Mature", "1996"},
         {"Cellar", "B2"}},
        {{"Winery", "Acacia"},
         {"Type", "Pinot Noir"},
         {"Year", "1998"},
         {"Rating", 88},
         {"Mature", "2003"},
         {"Cellar", "A1 top"}},
        {{"Winery", "beauregard"},
         {"Type", "Chardonnay"},
         {"Year", "1992"},
         {"Rating", 92},
         {"Mature", "1999"},
         {"Cellar", "C3"}},
        {{"Winery", "Zeller"}, {"Type", "Sekt"}},
    };
    return bottles;
}

void CellarTest::SetUp() {
    makeCellarWithBottles(folder.filePath(data::kDatabaseFile), sevenBottles());
    Data1.setDatabaseName(folder.filePath(data::kDatabaseFile));
    Data1.setRecordSource(data::kDefaultView);
    Data1.bind(&winery);
    // Errors are kept in errors and suppressed, so no message box interrupts a test and tests can
    // check that none came.
    Data1.onError = [this](const db::Error& error, bool& suppress) {
        errors << error.message;
        suppress = true;
    };
    ASSERT_SUCCEEDED(Data1.refresh());
    owner = std::make_unique<QWidget>();
    // A fixed geometry, so dialogs centred on it can be measured.
    owner->setGeometry(100, 80, 632, 434);
    owner->show();
}

void CellarTest::TearDown() {
    // Dialogs parented to the owner are destroyed with it, before the data they use is closed.
    owner.reset();
    Data1.close();
    EXPECT_EQ(prompter.remainingAnswers(), 0) << "scripted answers left unused";
}

find::DialogContext CellarTest::context() {
    return {&prompter, settingsFile()};
}

QString CellarTest::settingsFile() const {
    return folder.filePath(data::kSettingsFile);
}

QStringList CellarTest::wineries() {
    QStringList found;
    // An empty view is left alone. Otherwise the walk runs from the first record to eof and then
    // returns to the first.
    if (Data1.recordCount() == 0) return found;
    for ((void)Data1.moveFirst(); !Data1.eof(); (void)Data1.moveNext()) found << winery.text();
    (void)Data1.moveFirst();
    return found;
}

QStringList CellarTest::wineriesOf(const QString& recordSource) {
    // The new source stays in place afterwards.
    Data1.setRecordSource(recordSource);
    EXPECT_SUCCEEDED(Data1.refresh()) << recordSource.toStdString();
    return wineries();
}

}  // namespace vt::test
