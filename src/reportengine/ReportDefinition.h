#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/Error.h"

namespace vt::reportengine {

enum class PaperChoice { Locale, A4, Letter };

enum class ColumnFormat { Text, Number, Money, Date };

// One column of the report's body: a cellar field, its heading, its width and how its
// values are written.
struct ReportColumn {
    QString field;    // the cellar's spelling
    QString heading;  // as the column header shows it
    double widthMillimetres = 20;
    ColumnFormat format = ColumnFormat::Text;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// A total of a field for each group and for the whole report.
struct ReportTotal {
    QString field;  // the cellar's spelling; must be one of the columns
};

// A report definition file (*.rpt), read: page setup, body columns, stored selection and
// sort, formula fields and totals. The format is described in assets/reports/README.md.
struct ReportDefinition {
    QString databaseFile = QStringLiteral("Wine.mdb");  // beside the report file
    QString table = QStringLiteral("cabernet");         // the bottles, or the history
    PaperChoice paper = PaperChoice::Locale;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    double marginMillimetres = 12;
    QString fontFamily = QStringLiteral("Times New Roman");
    double fontPoints = 9;
    std::vector<std::pair<QString, QString>> formulas;  // name -> default value, in order
    QString selection;                                  // "" selects every bottle
    QStringList sortFields;                             // +{cabernet.Field} / -{...}
    bool groupByFirstSort = true;
    bool groupByMonth = false;  // by the month of the first sort field, a date
    std::vector<ReportColumn> columns;
    std::vector<ReportTotal> totals;

    // The value of a formula field, "" when the file has none of that name.
    QString formula(const QString& name) const;
    void setFormula(const QString& name, const QString& value);
};

// Reads a definition from its text; fileName names the file in the messages.
db::Result<ReportDefinition> parseReportDefinition(const QString& text, const QString& fileName);
// Reads the definition file at path; a missing or unreadable file is an error naming it.
db::Result<ReportDefinition> readReportDefinition(const QString& path);

}  // namespace vt::reportengine
