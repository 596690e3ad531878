// Dates typed under several locales: the first byte picks the locale, the rest is the
// text. A date read is valid, writes in the locale's short form, and reads back as the
// same date; the stored form reads back as well.

#include <QLocale>
#include <array>

#include "FuzzSupport.h"
#include "data/EntryRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    static const std::array locales = {QLocale(QLocale::English, QLocale::UnitedStates),
                                       QLocale(QLocale::German, QLocale::Germany),
                                       QLocale(QLocale::French, QLocale::France),
                                       QLocale(QLocale::English, QLocale::UnitedKingdom),
                                       QLocale(QLocale::Japanese, QLocale::Japan),
                                       QLocale(QLocale::Hungarian, QLocale::Hungary),
                                       QLocale::c()};
    if (size == 0) return 0;
    const QLocale& locale = locales[data[0] % locales.size()];
    const QString text = QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1));

    data::fromStoredDate(text);
    const std::optional<QDate> date = data::readLocaleDate(text, locale);
    if (!date) return 0;
    if (!date->isValid()) fuzz::finding("an invalid date read", text);
    const QString shortForm = data::formatShortDate(*date, locale);
    if (data::readLocaleDate(shortForm, locale) != date) {
        fuzz::finding("a date that does not read back from its short form",
                      text + u'\n' + shortForm + u'\n' + locale.name());
    }
    if (data::fromStoredDate(data::toStoredDate(*date)) != date) {
        fuzz::finding("a date that does not read back from its stored form", text);
    }
    return 0;
}
