/*
 * Presents a vector of history entries as a flat table, one row an entry, with the columns of
 * Column. setEntries replaces the whole list inside a model reset, so views drop their indexes.
 * data formats each cell through cellText with the model's locale, and the note's full text serves
 * as its tooltip.
 */
#include "history/HistoryTableModel.h"

#include <array>

#include "data/LocaleDates.h"

namespace vt::history {
namespace {

const std::array<QString, HistoryTableModel::ColumnCount> kCaptions = {
    QStringLiteral("Date"),   QStringLiteral("Wine"),     QStringLiteral("Bottles"),
    QStringLiteral("Reason"), QStringLiteral("Occasion"), QStringLiteral("Note"),
    QStringLiteral("Rating")};

// A note of several lines reads on one line in the table; the whole note is its tip.
QString oneLine(const QString& text) {
    // simplified turns line breaks and runs of spaces into single spaces and trims both ends, so
    // "Good\n  with lamb" reads "Good with lamb".
    return text.simplified();
}

}  // namespace

HistoryTableModel::HistoryTableModel(const QLocale& locale, QObject* parent)
    : QAbstractTableModel(parent), locale_(locale) {}

void HistoryTableModel::setEntries(std::vector<data::HistoryEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

const data::HistoryEntry* HistoryTableModel::entryAt(int row) const {
    // Any row outside the list, including -1 from an invalid index, gives null instead of an
    // out-of-range read.
    if (row < 0 || row >= rowCount()) return nullptr;
    return &entries_[size_t(row)];
}

int HistoryTableModel::rowOfEntry(qint64 entryId) const {
    // A linear search in which the first row with the key wins.
    for (size_t row = 0; row < entries_.size(); ++row) {
        if (entries_[row].id == entryId) return int(row);
    }
    return -1;
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: an index with a parent has no rows.
    return parent.isValid() ? 0 : int(entries_.size());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString HistoryTableModel::cellText(const data::HistoryEntry& entry, int column) const {
    switch (column) {
        case Date:
            return data::formatShortDate(entry.date, locale_);
        case Wine:
            return data::wineDescription(entry);
        case Bottles:
            return locale_.toString(entry.bottles);
        case Reason:
            return data::reasonCaption(entry.reason);
        case Occasion:
            return oneLine(entry.occasion);
        case Note:
            return oneLine(entry.note);
        case Rating:
            // An entry without a rating shows an empty cell, not 0.
            return entry.rating ? locale_.toString(*entry.rating) : QString();
        default:
            return {};
    }
}

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const {
    const data::HistoryEntry* entry = entryAt(index.row());
    if (!entry || index.column() < 0 || index.column() >= ColumnCount) return {};
    switch (role) {
        case Qt::DisplayRole:
            return cellText(*entry, index.column());
        case Qt::ToolTipRole:
            if (index.column() == Note && !entry->note.isEmpty()) return entry->note;
            return {};
        case Qt::TextAlignmentRole: {
            const bool number = index.column() == Bottles || index.column() == Rating;
            // Counts go to the right and text to the left, both centred vertically, combined into
            // the int Qt expects for this role.
            return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        default:
            return {};
    }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return kCaptions[size_t(section)];
    return {};
}

}  // namespace vt::history
