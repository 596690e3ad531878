#include "browse/BottleListModel.h"

#include "data/BottleFields.h"
#include "data/BottleValue.h"
#include "data/EntryRules.h"
#include "data/LocaleDates.h"
#include "data/Money.h"
#include "db/DataControl.h"

namespace vt::browse {

namespace {

ListColumn::Kind listKindOf(data::FieldKind kind) {
    switch (kind) {
        case data::FieldKind::Number:
            return ListColumn::Kind::Number;
        case data::FieldKind::Money:
            return ListColumn::Kind::Money;
        case data::FieldKind::Date:
            return ListColumn::Kind::Date;
        case data::FieldKind::Text:
        case data::FieldKind::Digits:
        case data::FieldKind::Memo:
            break;
    }
    return ListColumn::Kind::Text;
}

}  // namespace

const std::vector<ListColumn>& listColumns() {
    static const std::vector<ListColumn> columns = [] {
        std::vector<ListColumn> listed;
        for (const data::BottleField* field : data::listedBottleFields()) {
            listed.push_back({data::plainCaption(*field), QString(field->column),
                              listKindOf(field->kind), field->listWidth});
        }
        return listed;
    }();
    return columns;
}

namespace {

QVariant alignmentOf(const ListColumn& column) {
    const bool figure =
        column.kind == ListColumn::Kind::Number || column.kind == ListColumn::Kind::Money;
    return figure ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
}

int columnIndexOf(const QString& name) {
    const std::vector<ListColumn>& columns = listColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].column == name) return int(i);
    }
    return -1;
}

// The stored field, but a bottle without a value shows its cost there, as the main
// window shows it and as every total counts it.
QString storedField(const db::Statement& row, int column) {
    static const int value = columnIndexOf(QStringLiteral("value"));
    static const int cost = columnIndexOf(QStringLiteral("Cost"));
    const QString stored = row.text(column);
    return column == value ? data::bottleValue(stored, row.text(cost)) : stored;
}

}  // namespace

BottleListModel::BottleListModel(db::DataControl& dataControl, QLocale locale, QObject* parent)
    : QAbstractTableModel(parent),
      Data1(dataControl),
      locale_(std::move(locale)),
      rows_(dataControl.recordCount()) {}

int BottleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int BottleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(listColumns().size());
}

QVariant BottleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    const ListColumn& column = listColumns()[size_t(index.column())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            const ShownRow* row = rowAt(index.row());
            return row ? (*row)[size_t(index.column())] : QString();
        }
        case Qt::TextAlignmentRole:
            return alignmentOf(column);
        default:
            return {};
    }
}

QVariant BottleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const ListColumn& column = listColumns()[size_t(section)];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return column.caption;
        case Qt::TextAlignmentRole:
            return alignmentOf(column);
        default:
            return {};
    }
}

// A change of the number of rows starts the list afresh; otherwise the rows stay where
// they are (the row in use, a selection in progress) and are read again when shown.
void BottleListModel::viewChanged() {
    pages_.clear();
    readFailure_.reset();
    const int rows = Data1.recordCount();
    if (rows != rows_) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
        return;
    }
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

std::optional<db::Error> BottleListModel::takeReadFailure() {
    std::optional<db::Error> failure = std::move(pendingFailure_);
    pendingFailure_.reset();
    return failure;
}

const BottleListModel::ShownRow* BottleListModel::rowAt(int position) const {
    const Page& page = pageAt(position - position % kPageRows);
    const size_t offset = size_t(position - page.first);
    return offset < page.rows.size() ? &page.rows[offset] : nullptr;
}

const BottleListModel::Page& BottleListModel::pageAt(int first) const {
    for (auto page = pages_.begin(); page != pages_.end(); ++page) {
        if (page->first != first) continue;
        pages_.splice(pages_.begin(), pages_, page);
        return pages_.front();
    }
    pages_.push_front(readPage(first));
    if (pages_.size() > size_t(kKeptPages)) pages_.pop_back();
    return pages_.front();
}

// A bottle that another program removed meanwhile shows as an empty row. A page that
// could not be read is not kept, so that it is tried again when next shown.
BottleListModel::Page BottleListModel::readPage(int first) const {
    Page page;
    page.first = first;
    const int end = std::min(first + kPageRows, rows_);
    if (const db::Status status = prepareReader(); status.failed()) {
        noteReadFailure(status.error());
        page.rows.resize(size_t(end - first));
        return page;
    }
    for (int position = first; position < end; ++position) {
        const std::optional<qint64> key = Data1.keyAt(position);
        if (!key) break;
        rowByKey_.bindKey(1, *key);
        const db::Result<bool> found = rowByKey_.step();
        if (!found) {
            rowByKey_.rewind();
            noteReadFailure(found.error());
            page.rows.resize(size_t(end - first));
            return page;
        }
        page.rows.push_back(*found ? shownRow(rowByKey_) : ShownRow{});
        rowByKey_.rewind();
        ++rowsRead_;
    }
    return page;
}

void BottleListModel::noteReadFailure(const db::Error& error) const {
    if (readFailure_) return;
    readFailure_ = error;
    pendingFailure_ = error;
    // Told by the window once painting is over, never from inside a paint.
    QMetaObject::invokeMethod(const_cast<BottleListModel*>(this), &BottleListModel::readFailed,
                              Qt::QueuedConnection);
}

db::Status BottleListModel::prepareReader() const {
    if (reader_.isOpen() && reader_.path() == Data1.databaseName() && rowByKey_.isValid()) {
        return {};
    }
    rowByKey_ = db::Statement();
    if (const db::Status opened =
            reader_.open(Data1.databaseName(), db::Database::OpenMode::ExistingReadOnly);
        opened.failed()) {
        return opened;
    }
    QStringList columns;
    for (const ListColumn& column : listColumns()) columns << column.column;
    const db::Catalog& catalog = Data1.catalog();
    db::Result<db::Statement> statement =
        reader_.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(columns.join(QLatin1Char(',')), catalog.table, catalog.keyColumn));
    if (!statement) return statement.error();
    rowByKey_ = std::move(statement).value();
    return {};
}

BottleListModel::ShownRow BottleListModel::shownRow(const db::Statement& row) const {
    ShownRow shown;
    const std::vector<ListColumn>& columns = listColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        shown[i] = shownField(columns[i], storedField(row, int(i)));
    }
    return shown;
}

// Numbers and dates as the main window's fields show them, amounts as the reports do.
QString BottleListModel::shownField(const ListColumn& column, const QString& stored) const {
    switch (column.kind) {
        case ListColumn::Kind::Number:
            return data::shownNumberText(stored, locale_);
        case ListColumn::Kind::Money:
            return data::reportAmountText(stored, locale_);
        case ListColumn::Kind::Date: {
            const std::optional<QDate> date = data::fromStoredDate(stored);
            return date ? data::formatShortDate(*date, locale_) : stored;
        }
        case ListColumn::Kind::Text:
            break;
    }
    return stored;
}

}  // namespace vt::browse
