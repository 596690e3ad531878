#pragma once

#include <QLocale>
#include <QString>

// A count of things as the user reads it: "1 bottle", "0 bottles", "2 bottles". Every
// message that counts bottles says it through here, so none reads "1 bottles".
namespace vt::data {

// `count` followed by `one` when it is exactly 1, else by `many`; the number as the
// locale writes it (the C locale, the default, writes it without group separators).
QString countOf(qint64 count, const QString& one, const QString& many,
                const QLocale& locale = QLocale::c());

// "1 bottle", "N bottles".
QString bottleCount(qint64 count, const QLocale& locale = QLocale::c());

}  // namespace vt::data
