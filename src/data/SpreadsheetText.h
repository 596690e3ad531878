#pragma once

#include <QByteArrayView>
#include <QString>

// Texts written for a spreadsheet to open: a text that begins like a formula (=, +, -, @, a
// tab or a carriage return) would be run by it as one, so such a text is written with a
// leading apostrophe, which the spreadsheet takes as "this is text" and does not show. Every
// CSV file meant for a spreadsheet, and the rows copied for pasting into one, follow it.
namespace vt::data {

// Whether the UTF-8 text needs the apostrophe: it starts like a formula and is no plain
// number such as -12.5, or it is such a text already guarded, so that a text that truly
// begins with an apostrophe reads back whole.
bool needsFormulaGuard(QByteArrayView utf8);

// The text as a spreadsheet must be given it: with the apostrophe where it needs one.
QString guardedForSpreadsheet(const QString& text);

}  // namespace vt::data
