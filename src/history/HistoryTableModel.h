#pragma once

#include <QAbstractTableModel>
#include <QLocale>
#include <optional>
#include <vector>

#include "data/HistoryTable.h"

namespace vt::history {

// The rows of the drinking history as the history window lists them, one row an entry, in
// the order they were read (newest first).
class HistoryTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Date, Wine, Bottles, Reason, Occasion, Note, Rating, ColumnCount };

    explicit HistoryTableModel(const QLocale& locale, QObject* parent = nullptr);

    void setEntries(std::vector<data::HistoryEntry> entries);
    const std::vector<data::HistoryEntry>& entries() const { return entries_; }
    const data::HistoryEntry* entryAt(int row) const;
    // The row of the entry with this key; -1 when it is not listed.
    int rowOfEntry(qint64 entryId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString cellText(const data::HistoryEntry& entry, int column) const;

    QLocale locale_;
    std::vector<data::HistoryEntry> entries_;
};

}  // namespace vt::history
