/*
 * Writes the drinking history as CSV text in one of two column sets, Vintrove's own or a cellar
 * service's consumed list. exportHistory reads the filtered entries, turns each into a list of
 * fields for the chosen set, quotes them with csvLine and writes the whole text in a single call
 * at the end. exportHistoryToFile runs that same work inside platform::writeOutputFile and hands
 * back either the file's error or the export's own result. historyColumnsOf reads a header and
 * tells which of the two sets it is, so the history import can read either set back.
 */
#include "exchange/HistoryCsv.h"

#include <QIODevice>

#include "data/Money.h"
#include "exchange/Csv.h"
#include "exchange/CsvExport.h"
#include "exchange/CsvImport.h"
#include "platform/FileOps.h"

namespace vt::exchange {

namespace {

// The service writes this vintage for a wine without one.
const QString kNonVintage = QStringLiteral("1001");

// An amount in the form other programs read; a stored text that is no amount as it is.
QString amountText(const QString& stored) {
    // A stored text that Money cannot read is written unchanged rather than dropped, so the column
    // still shows what the cellar holds.
    const std::optional<data::Money> amount = data::Money::fromStored(stored);
    return amount ? data::csvAmountText(*amount) : stored;
}

// The field order must match the Vintrove list in historyCsvColumns one for one; adding a field
// here needs a header there at the same place.
QStringList vintroveFields(const data::HistoryEntry& entry) {
    return {entry.date.toString(Qt::ISODate),
            QString::number(entry.bottles),
            data::reasonKeyword(entry.reason),
            entry.occasion,
            entry.note,
            entry.rating ? QString::number(*entry.rating) : QString(),
            entry.type,
            entry.winery,
            entry.vintage,
            entry.appellation,
            entry.bin,
            amountText(entry.cost),
            amountText(entry.value),
            entry.bottleId ? QString::number(*entry.bottleId) : QString()};
}

// Mapped as the bottles' export maps the service's columns: the winery is its Wine, the
// type its Varietal, the cellar location its Bin, and its Location and ShortType stay
// empty, having nothing in the cellar to come from.
QStringList serviceFields(const data::HistoryEntry& entry) {
    // The service's Value column falls back to the cost when the entry has no value, while Price
    // always carries the cost.
    const QString value = entry.value.isEmpty() ? entry.cost : entry.value;
    // Eleven fields in the order of the service header; the two empty ones are ShortType and
    // Location.
    return {serviceDate(entry.date.toString(Qt::ISODate)),
            QString(),
            entry.note,
            entry.vintage.isEmpty() ? kNonVintage : entry.vintage,
            entry.winery,
            entry.type,
            entry.appellation,
            QString(),
            entry.bin,
            amountText(value),
            amountText(entry.cost)};
}

// Fields are joined with commas and quoted by appendCsvField as needed, and each line ends with
// kLineEnd, header included.
QByteArray csvLine(const QStringList& fields) {
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        appendCsvField(line, fields[i].toUtf8());
    }
    return line + kLineEnd;
}

db::Status write(QIODevice& out, const QByteArray& bytes) {
    // A short write counts as a failure just as an error does, so a partly written file is never
    // reported as done.
    if (out.write(bytes) == bytes.size()) return {};
    return db::Error{1, QStringLiteral("The file cannot be written: %1").arg(out.errorString())};
}

}  // namespace

// The lists are static and built once, and callers get a reference to them; any set other than
// Service gets Vintrove's.
const QStringList& historyCsvColumns(HistoryColumns set) {
    static const QStringList vintrove = {
        QStringLiteral("Date"),        QStringLiteral("Bottles"), QStringLiteral("Reason"),
        QStringLiteral("Occasion"),    QStringLiteral("Note"),    QStringLiteral("Rating"),
        QStringLiteral("Type"),        QStringLiteral("Winery"),  QStringLiteral("Vintage"),
        QStringLiteral("Appellation"), QStringLiteral("Bin"),     QStringLiteral("Cost"),
        QStringLiteral("Value"),       QStringLiteral("BottleID")};
    static const QStringList service = {QStringLiteral("Consumed"),
                                        QStringLiteral("ShortType"),
                                        QStringLiteral("ConsumptionNote"),
                                        QStringLiteral("Vintage"),
                                        QStringLiteral("Wine"),
                                        QStringLiteral("Varietal"),
                                        QStringLiteral("Appellation"),
                                        QStringLiteral("Location"),
                                        QStringLiteral("Bin"),
                                        QStringLiteral("Value"),
                                        QStringLiteral("Price")};
    return set == HistoryColumns::Service ? service : vintrove;
}

std::optional<HistoryColumns> historyColumnsOf(const QStringList& header) {
    QStringList names;
    // Names are compared as normalizedHeaderName gives them, so the lower-case literals below
    // match the header's own spelling.
    for (const QString& name : header) names << normalizedHeaderName(name);
    // Consumed is tested first, so a header with Consumed and also Date and Bottles counts as the
    // service's.
    if (names.contains(u"consumed")) return HistoryColumns::Service;
    if (names.contains(u"date") && names.contains(u"bottles")) return HistoryColumns::Vintrove;
    return std::nullopt;
}

db::Result<qint64> exportHistory(const db::Database& cellar, const data::HistoryFilter& filter,
                                 HistoryColumns set, QIODevice& out) {
    const db::Result<std::vector<data::HistoryEntry>> entries = data::readHistory(cellar, filter);
    if (!entries) return entries.error();
    // The whole file is built in memory and written once at the end, so a failed read of the
    // history writes nothing, not even the header.
    QByteArray text = csvLine(historyCsvColumns(set));
    qint64 lines = 0;
    for (const data::HistoryEntry& entry : *entries) {
        if (set == HistoryColumns::Vintrove) {
            text += csvLine(vintroveFields(entry));
            ++lines;
            continue;
        }
        // The service counts its bottles by rows.
        const QByteArray line = csvLine(serviceFields(entry));
        // An entry of 3 bottles gives three identical lines and adds 3 to the count; an entry of 0
        // bottles gives no line at all.
        for (int bottle = 0; bottle < entry.bottles; ++bottle, ++lines) text += line;
    }
    if (db::Status status = write(out, text); status.failed()) return status.error();
    return lines;
}

db::Result<qint64> exportHistoryToFile(const db::Database& cellar,
                                       const data::HistoryFilter& filter, HistoryColumns set,
                                       const QString& path) {
    std::optional<db::Result<qint64>> exported;
    // The callback's return value tells writeOutputFile whether the export succeeded, so a failed
    // export leaves no file behind.
    const platform::FileStatus file = platform::writeOutputFile(path, [&](QIODevice& out) {
        exported = exportHistory(cellar, filter, set, out);
        return bool(*exported);
    });
    // An error from the file itself wins over the export's result; without one, the export's own
    // result is returned, whether that is a count or an error.
    if (file && !file->message.isEmpty()) return db::Error{1, file->message};
    return *exported;
}

}  // namespace vt::exchange
