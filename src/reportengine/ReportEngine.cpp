/*
 * Builds and reads back the texts a run passes to setFormula. formulaString wraps a value in
 * double quotes and doubles each quote inside it. formulaText puts a name and '=' before that.
 * readFormulaText takes such a text apart again and gives nothing for any text not of that form.
 */
#include "reportengine/ReportEngine.h"

namespace vt::reportengine {
namespace {

constexpr QChar kQuote = u'"';

}  // namespace

QString formulaString(const QString& text) {
    QString doubled = text;
    doubled.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + doubled + kQuote;
}

QString formulaText(const QString& name, const QString& value) {
    return name + u'=' + formulaString(value);
}

std::optional<FormulaSetting> readFormulaText(const QString& text) {
    const qsizetype equals = text.indexOf(u'=');
    // A result of 0 or less means there is no '=' at all, or nothing stands before it to be a
    // name.
    if (equals <= 0) return std::nullopt;
    const QString name = text.left(equals).trimmed();
    const QString quoted = text.mid(equals + 1).trimmed();
    if (name.isEmpty() || quoted.size() < 2 || !quoted.startsWith(kQuote) ||
        !quoted.endsWith(kQuote)) {
        return std::nullopt;
    }
    QString value;
    // Only the outer quotes are stripped. Blanks inside the constant stay part of the value. For
    // example PDB="a ""b""" gives the inner text a ""b"", which reads as the value a "b".
    const QStringView inner = QStringView(quoted).mid(1, quoted.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] != kQuote) {
            value += inner[i];
            continue;
        }
        // Inside the constant a quote stands only doubled.
        if (i + 1 >= inner.size() || inner[i + 1] != kQuote) return std::nullopt;
        value += kQuote;
        ++i;
    }
    return FormulaSetting{name, value};
}

}  // namespace vt::reportengine
