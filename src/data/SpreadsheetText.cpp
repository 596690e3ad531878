/*
 * Decides whether a text bound for a spreadsheet must start with an apostrophe so that it is not
 * run as a formula, and adds the apostrophe where needed.
 */
#include "data/SpreadsheetText.h"

#include <QByteArray>

namespace vt::data {

namespace {

bool isFormulaStart(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// A plain number such as -12.5 is no formula to a spreadsheet: it stays as it is.
bool isPlainNumber(QByteArrayView text) {
    // A lone sign such as "-" has no digit and so counts as a formula start, while "-.5" and "12."
    // count as plain numbers.
    qsizetype i = (!text.isEmpty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

}  // namespace

bool needsFormulaGuard(QByteArrayView utf8) {
    qsizetype start = 0;
    while (start < utf8.size() && utf8[start] == '\'') ++start;
    if (start >= utf8.size()) return false;
    const QByteArrayView rest = utf8.sliced(start);
    return isFormulaStart(rest[0]) && !isPlainNumber(rest);
}

QString guardedForSpreadsheet(const QString& text) {
    return needsFormulaGuard(text.toUtf8()) ? QLatin1Char('\'') + text : text;
}

}  // namespace vt::data
