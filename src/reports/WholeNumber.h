#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace vt::reports {

// The whole number a box's text holds, rounded with a half going to the even neighbour
// (090 gives 90, 9.5 gives 10, 8.5 gives 8), written in plain digits. The text is read
// as every number box reads it, with the locale's decimal separator and no thousands
// separators; nothing when it does not read as a number.
std::optional<QString> wholeNumberText(const QString& text, const QLocale& locale);

}  // namespace vt::reports
