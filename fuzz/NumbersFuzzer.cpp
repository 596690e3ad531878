// Numbers typed into boxes: the input is the box's text, a 0xFF byte, then the second
// text (a key, a value or stock). What the numeric test takes reads as a number; the key
// filter takes exactly what the test takes; amounts and totals come out as numbers.

#include <QLocale>
#include <cstdlib>

#include "FuzzSupport.h"
#include "data/EntryRules.h"

namespace {

// Read as C reads a number, so that one beyond the range of a double still counts: a box
// may take hundreds of digits, and what becomes of them is the totals' concern.
bool readsAsNumber(const QString& text) {
    const QByteArray latin1 = text.trimmed().toLatin1();
    if (latin1.isEmpty()) return false;
    char* end = nullptr;
    std::strtod(latin1.constData(), &end);
    return end == latin1.constData() + latin1.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    const auto [first, second] = fuzz::twoTexts(fuzz::bytesOf(data, size));
    const QString shown = first + QStringLiteral(" | ") + second;

    if (data::isNumericText(first) && !readsAsNumber(first)) {
        fuzz::finding("numeric text that does not read as a number", shown);
    }
    if (!second.isEmpty()) {
        const QChar key = second.front();
        const bool taken = data::numericKeyVerdict(first, key) == data::KeyVerdict::Take;
        const bool expected = key == QChar(data::kBackspace) || data::isNumericText(first + key);
        if (taken != expected) fuzz::finding("the key filter and the numeric test differ", shown);
    }
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        data::inventoryAmountText(first, second, locale);
    }
    if (const std::optional<QString> total = data::totalText(first, second)) {
        if (!readsAsNumber(*total))
            fuzz::finding("a total that is not a number", shown + u'\n' + *total);
    }
    return 0;
}
