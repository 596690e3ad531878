#pragma once

#include <QDate>
#include <QLocale>
#include <QVariant>
#include <vector>

#include "reportengine/PageModel.h"
#include "reportengine/ReportDefinition.h"

namespace vt::reportengine {

// The selected bottles in their order: for each, the values of the definition's columns,
// then the value of the grouping field.
struct ReportRows {
    std::vector<std::vector<QVariant>> rows;
    QString groupField;  // "" when the report is not grouped
};

struct LayoutSettings {
    QString heading;    // PDB
    QString noRecords;  // norecords
    QDate printed;
    QLocale locale;
};

// The paper of a definition: its own choice, or the locale's (Letter in the Americas
// that use it, A4 elsewhere).
QPageSize paperFor(PaperChoice choice, const QLocale& locale);

// Lays the rows out on pages: the heading and the date printed at the top of each page,
// the column header under them, the rows in groups of the grouping field with a group
// heading and a subtotal line, the grand totals at the end, "Page N of M" at the foot.
// Long texts wrap within their column, up to three lines, and are cut short after that.
ReportDocument layOutReport(const ReportDefinition& definition, const ReportRows& rows,
                            const LayoutSettings& settings);

}  // namespace vt::reportengine
