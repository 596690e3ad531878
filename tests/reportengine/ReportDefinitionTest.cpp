/*
 * Tests the reading of report definition files. readReportDefinition loads a file by its path, and
 * parseReportDefinition reads text given with the file name to use in messages. Either one yields
 * a ReportDefinition of settings, columns, totals and named formulas, or an error whose message
 * names the file and, for a bad line, its line number. The tests read the report files in the
 * folder named by VINTROVE_PROGRAM_DIR, a text that sets every setting, and a set of malformed,
 * missing and binary files.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "reportengine/ReportDefinition.h"
#include "support/TempFolder.h"

namespace vt::reportengine {
namespace {

const char* const kReportFiles[] = {"winewinery.rpt", "winetype.rpt", "wineyear.rpt",
                                    "winerate.rpt",   "winecllr.rpt", "winemat.rpt",
                                    "custm.rpt"};

TEST(ReportDefinition, TheProgramFolderHoldsTheSevenReportFiles) {
    // If the variable is unset, the empty path makes QDir name the current directory, and the
    // files are looked for there.
    const QDir program(qEnvironmentVariable("VINTROVE_PROGRAM_DIR"));
    for (const char* name : kReportFiles) {
        const db::Result<ReportDefinition> definition =
            readReportDefinition(program.filePath(QLatin1String(name)));
        // The message after ASSERT_TRUE is evaluated only when the check fails, which is the only
        // time error() may be read.
        ASSERT_TRUE(definition.ok()) << name << ": " << definition.error().message.toStdString();
        // PDB and norecords are the formulas the engine tests fill with the page heading and with
        // the sentence printed when no bottle is selected.
        EXPECT_FALSE(definition->formula(QStringLiteral("PDB")).isEmpty()) << name;
        EXPECT_FALSE(definition->formula(QStringLiteral("norecords")).isEmpty()) << name;
        EXPECT_EQ(definition->columns.size(), 12u) << name;
        EXPECT_EQ(definition->totals.size(), 3u) << name;
        EXPECT_TRUE(definition->groupByFirstSort) << name;
    }
}

TEST(ReportDefinition, TheReportOfTheBottlesDrunkReadsTheHistoryByMonth) {
    const QDir program(qEnvironmentVariable("VINTROVE_PROGRAM_DIR"));
    const db::Result<ReportDefinition> definition =
        readReportDefinition(program.filePath(QStringLiteral("winedrunk.rpt")));
    ASSERT_TRUE(definition.ok()) << definition.error().message.toStdString();
    // This report reads the consumed table instead of the bottles, groups its rows by month and
    // sorts them by date.
    EXPECT_EQ(definition->table, QStringLiteral("consumed"));
    EXPECT_TRUE(definition->groupByMonth);
    EXPECT_EQ(definition->sortFields, QStringList{QStringLiteral("+{consumed.Date}")});
    ASSERT_FALSE(definition->columns.empty());
    EXPECT_EQ(definition->columns[0].format, ColumnFormat::Date);
    EXPECT_EQ(definition->columns[0].alignment, Qt::AlignLeft);
    QStringList totals;
    for (const ReportTotal& total : definition->totals) totals << total.field;
    EXPECT_EQ(totals, (QStringList{"Bottles", "AtCost", "AtValue"}));
}

TEST(ReportDefinition, ReadsEverySetting) {
    const db::Result<ReportDefinition> definition =
        parseReportDefinition(QStringLiteral("# a report\n"
                                             "vintrove-report 1\n"
                                             "database cellar.mdb\n"
                                             "paper Letter\n"
                                             "orientation portrait\n"
                                             "margin 10\n"
                                             "font \"Liberation Serif\" 10.5\n"
                                             "formula PDB \"By \"\"Winery\"\"\"\n"
                                             "selection {cabernet.Stock} > 0\n"
                                             "sort -{cabernet.Rating}\n"
                                             "group none\n"
                                             "column winery \"The Winery\" 40 text\n"
                                             "column COST \"Cost\" 20 money\n"
                                             "total cost\n"),
                              QStringLiteral("my.rpt"));
    // The # line is skipped and setting names are read in any case. Field names such as winery and
    // COST come back as Winery and Cost, and formula names match in any case, so pdb finds PDB.
    ASSERT_TRUE(definition.ok()) << definition.error().message.toStdString();
    EXPECT_EQ(definition->databaseFile, QStringLiteral("cellar.mdb"));
    EXPECT_EQ(definition->paper, PaperChoice::Letter);
    EXPECT_EQ(definition->orientation, QPageLayout::Portrait);
    EXPECT_EQ(definition->marginMillimetres, 10);
    EXPECT_EQ(definition->fontFamily, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(definition->fontPoints, 10.5);
    // A doubled quote inside a quoted value stands for one quote of the value.
    EXPECT_EQ(definition->formula(QStringLiteral("pdb")), QStringLiteral("By \"Winery\""));
    EXPECT_EQ(definition->selection, QStringLiteral("{cabernet.Stock} > 0"));
    EXPECT_EQ(definition->sortFields, QStringList{QStringLiteral("-{cabernet.Rating}")});
    // group none turns off grouping by the first sort field.
    EXPECT_FALSE(definition->groupByFirstSort);
    ASSERT_EQ(definition->columns.size(), 2u);
    EXPECT_EQ(definition->columns[0].field, QStringLiteral("Winery"));
    EXPECT_EQ(definition->columns[1].format, ColumnFormat::Money);
    // A money column is right-aligned even though the file gives no alignment.
    EXPECT_EQ(definition->columns[1].alignment, Qt::AlignRight);
    ASSERT_EQ(definition->totals.size(), 1u);
    EXPECT_EQ(definition->totals[0].field, QStringLiteral("Cost"));
}

TEST(ReportDefinition, AMalformedFileIsRefusedNamingTheFileAndTheLine) {
    const QString head = QStringLiteral("vintrove-report 1\ncolumn Winery \"Winery\" 40 text\n");
    // An empty file and a file with no column are reported without a line number, since neither
    // fault lies on one line. The version must be exactly 1. A table must be named before the
    // columns, and a total must come after its own column, so the order of lines matters.
    const std::pair<QString, const char*> cases[] = {
        {QString(), "the file is empty"},
        {QStringLiteral("report 1\n"),
         "line 1: the file does not begin with \"vintrove-report 1\""},
        {QStringLiteral("vintrove-report 2\n"),
         "line 1: the file does not begin with \"vintrove-report 1\""},
        {QStringLiteral("vintrove-report 1\n"), "it names no column"},
        {head + "colour red\n", "line 3: \"colour\" is not a setting of a report file"},
        {head + "formula PDB \"Wineries\n", "line 3: a quoted text is not closed"},
        {head + "formula PDB\n", "line 3: \"formula\" is written formula NAME \"VALUE\""},
        {head + "column Owner \"Owner\" 20 text\n", "line 3: the cellar has no field \"Owner\""},
        {head + "column Cost \"Cost\" wide money\n",
         "line 3: a column is 5 to 500 millimetres wide"},
        {head + "column Cost \"Cost\" 20 euros\n",
         "line 3: a column's format is text, number, money or date"},
        {head + "table wines\n",
         "line 3: the cellar has no table \"wines\" that a report can read"},
        {head + "table consumed\n", "line 3: the table is named before the columns"},
        {head + "group weekly\n", "line 3: group is first-sort, month or none"},
        {head + "total Stock\n",
         "line 3: the total of Stock needs a column of its own, given before it"},
        {head + "database ../other/Wine.mdb\n",
         "line 3: the database must be a file beside the report file"},
        {head + "paper A3\n", "line 3: paper is locale, A4 or Letter, not \"A3\""},
        {head + "font Arial 200\n", "line 3: the font size is 5 to 24 points"},
    };
    for (const auto& [text, problem] : cases) {
        const db::Result<ReportDefinition> definition =
            parseReportDefinition(text, QStringLiteral("winewinery.rpt"));
        ASSERT_FALSE(definition.ok()) << problem;
        // Every problem is wrapped in the same sentence, which names the file given to the parser,
        // here winewinery.rpt.
        EXPECT_EQ(definition.error().message,
                  QStringLiteral("The report file winewinery.rpt cannot be used: %1. Reinstall "
                                 "the program's report files.")
                      .arg(QLatin1String(problem)));
    }
}

TEST(ReportDefinition, AMissingOrBinaryFileIsRefusedNamingIt) {
    test::TempFolder folder;
    const db::Result<ReportDefinition> missing =
        readReportDefinition(folder.filePath(QStringLiteral("winetype.rpt")));
    ASSERT_FALSE(missing.ok());
    // A missing file has a sentence of its own, saying it is missing from the program folder
    // instead of that it cannot be used.
    EXPECT_EQ(missing.error().message,
              QStringLiteral("The report file winetype.rpt is missing from the program folder. "
                             "Reinstall the program's report files."));

    // The explicit size of 5 keeps the zero bytes; built from the literal alone, the array would
    // stop at the first zero.
    ASSERT_TRUE(folder.write(QStringLiteral("winetype.rpt"), QByteArray("MZ\0\0\x90", 5)));
    const db::Result<ReportDefinition> binary =
        readReportDefinition(folder.filePath(QStringLiteral("winetype.rpt")));
    ASSERT_FALSE(binary.ok());
    EXPECT_EQ(binary.error().message,
              QStringLiteral("The report file winetype.rpt cannot be used: it is not a text "
                             "file. Reinstall the program's report files."));
}

}  // namespace
}  // namespace vt::reportengine
