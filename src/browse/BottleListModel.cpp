/*
 * Presents the data control's current view as a Qt table model whose fields are read from the
 * cellar file on demand. Keys come from the data control by view position, and readPage fetches
 * kPageRows rows at a time through a read-only connection that prepareReader sets up, adding
 * details and a front thumbnail from side tables when those exist. pageAt keeps the most recently
 * used pages in pages_. orderByDetail builds a two-way mapping between list rows and view
 * positions, and every read passes through it. Read failures are recorded once per view change and
 * announced by a queued readFailed signal.
 */
#include "browse/BottleListModel.h"

#include <algorithm>
#include <numeric>

#include "data/BottleDetails.h"
#include "data/BottleFields.h"
#include "data/BottleValue.h"
#include "data/EntryRules.h"
#include "data/LocaleDates.h"
#include "data/Money.h"
#include "data/TableShape.h"
#include "db/DataControl.h"

namespace vt::browse {

namespace {

// Only Number, Money and Date get their own formatting; every kind that breaks out of the switch
// shows as plain text.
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
    // Built once on first use and kept for the program's life; index i here is section i of the
    // model and column i of the SELECT that prepareReader prepares.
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

const std::vector<ListColumn>& detailColumns() {
    // The label must stay last: setThumbnailsWanted signals section allColumnCount() - 1 as the
    // label column.
    static const std::vector<ListColumn> columns = {
        {QStringLiteral("Drink By"), QStringLiteral("DrinkBy"), ListColumn::Kind::Text, 900},
        {QStringLiteral("Size"), QStringLiteral("Size"), ListColumn::Kind::Text, 900},
        {QStringLiteral("Country"), QStringLiteral("Country"), ListColumn::Kind::Text, 1200},
        {QStringLiteral("Region"), QStringLiteral("Region"), ListColumn::Kind::Text, 1500},
        {kLabelColumn, kLabelColumn, ListColumn::Kind::Picture, 600},
    };
    return columns;
}

int allColumnCount() {
    return int(listColumns().size() + detailColumns().size());
}

// No range check, so section must lie in [0, allColumnCount()). With n list columns, section n is
// Drink By and section n + 4 is the label.
const ListColumn& columnAt(int section) {
    const size_t bottleColumns = listColumns().size();
    return size_t(section) < bottleColumns ? listColumns()[size_t(section)]
                                           : detailColumns()[size_t(section) - bottleColumns];
}

namespace {

// Numbers and amounts are right-aligned and everything else left-aligned; headerData uses the same
// rule so captions line up with their figures.
QVariant alignmentOf(const ListColumn& column) {
    const bool figure =
        column.kind == ListColumn::Kind::Number || column.kind == ListColumn::Kind::Money;
    return figure ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
}

// Gives -1 when no list column has that name.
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
    // Both indices are looked up once, on the first call.
    static const int value = columnIndexOf(QStringLiteral("value"));
    static const int cost = columnIndexOf(QStringLiteral("Cost"));
    const QString stored = row.text(column);
    return column == value ? data::bottleValue(stored, row.text(cost)) : stored;
}

}  // namespace

// rows_ starts at the view's record count; nothing is read until a view asks for data.
BottleListModel::BottleListModel(db::DataControl& dataControl, QLocale locale, QObject* parent)
    : QAbstractTableModel(parent),
      Data1(dataControl),
      locale_(std::move(locale)),
      rows_(dataControl.recordCount()) {}

// A flat table: no index has children.
int BottleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int BottleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : allColumnCount();
}

QVariant BottleListModel::data(const QModelIndex& index, int role) const {
    // Rows at or past rows_ give nothing, even while a reset is pending.
    if (!index.isValid() || index.row() >= rows_) return {};
    const ListColumn& column = columnAt(index.column());
    const bool picture = column.kind == ListColumn::Kind::Picture;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            // The label column has no text. A row cut short by missing keys, or a bottle that was
            // not found (whose texts are empty), shows an empty string.
            const ShownRow* row = picture ? nullptr : rowAt(index.row());
            const size_t shown = size_t(index.column());
            return row && shown < row->texts.size() ? row->texts[shown] : QString();
        }
        case kThumbnailRole: {
            // A thumbnail is non-empty only if thumbnails were wanted when the page was read,
            // which is why setThumbnailsWanted drops the kept pages.
            const ShownRow* row = picture ? rowAt(index.row()) : nullptr;
            return row ? QVariant(row->thumbnail) : QVariant();
        }
        case Qt::TextAlignmentRole:
            return alignmentOf(column);
        default:
            return {};
    }
}

QVariant BottleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal sections inside the column range have headers.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const ListColumn& column = columnAt(section);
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
    // Clearing readFailure_ lets a new failure be announced again after the view changes.
    pages_.clear();
    readFailure_.reset();
    // The order is copied first because orderByDetail replaces detailOrder_. On success it has
    // already reset the model with the new row count, so nothing more is needed.
    if (detailOrder_) {
        const DetailOrder order = *detailOrder_;
        if (orderByDetail(order.column, order.descending).succeeded()) return;
        dropDetailOrder();
    }
    const int rows = Data1.recordCount();
    // A changed count needs a reset; an equal count only repaints every cell, which reads the
    // pages again.
    if (rows != rows_) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
        return;
    }
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

// Kept pages were read with or without thumbnails, so they are dropped; only the label column is
// signalled.
void BottleListModel::setThumbnailsWanted(bool wanted) {
    if (wanted == thumbnailsWanted_) return;
    thumbnailsWanted_ = wanted;
    pages_.clear();
    const int label = allColumnCount() - 1;
    if (rows_ > 0) emit dataChanged(index(0, label), index(rows_ - 1, label));
}

db::Status BottleListModel::orderByDetail(const QString& column, bool descending) {
    const db::Result<QHash<qint64, QString>> details = detailByBottle(column);
    if (!details) return details.error();
    std::vector<qint64> keys;
    while (const std::optional<qint64> key = Data1.keyAt(int(keys.size()))) keys.push_back(*key);
    std::vector<QString> values(keys.size());
    // A bottle without the detail gets an empty string, which compares below any non-empty text
    // and so comes first when ascending.
    for (size_t i = 0; i < keys.size(); ++i) values[i] = details->value(keys[i]);
    DetailOrder order{column, descending, std::vector<int>(keys.size()), {}};
    // Starts from the identity 0..n-1; the stable sort keeps the view's order among equal details.
    std::iota(order.positions.begin(), order.positions.end(), 0);
    // Details compare without regard to case, as the cellar's columns do.
    std::stable_sort(order.positions.begin(), order.positions.end(), [&](int a, int b) {
        const int compared =
            QString::compare(values[size_t(a)], values[size_t(b)], Qt::CaseInsensitive);
        return descending ? compared > 0 : compared < 0;
    });
    // rows is the inverse of positions. With values "b", "a", "c" at view positions 0, 1, 2,
    // ascending order gives positions [1, 0, 2] and rows [1, 0, 2].
    order.rows.resize(keys.size());
    for (size_t row = 0; row < order.positions.size(); ++row) {
        order.rows[size_t(order.positions[row])] = int(row);
    }
    // Kept pages belong to list rows of the old order, so they are cleared inside the reset.
    beginResetModel();
    pages_.clear();
    rows_ = int(keys.size());
    detailOrder_ = std::move(order);
    endResetModel();
    return {};
}

// Does nothing without an order; otherwise the row count returns to the view's own count.
void BottleListModel::dropDetailOrder() {
    if (!detailOrder_) return;
    beginResetModel();
    detailOrder_.reset();
    pages_.clear();
    rows_ = Data1.recordCount();
    endResetModel();
}

// Rows that joined the view after it was ordered stand at its end, in the view's order.
int BottleListModel::viewPositionOfRow(int row) const {
    // The mapping is the identity when there is no order or the row lies outside it.
    if (!detailOrder_ || row < 0 || size_t(row) >= detailOrder_->positions.size()) return row;
    return detailOrder_->positions[size_t(row)];
}

int BottleListModel::rowOfViewPosition(int position) const {
    if (!detailOrder_ || position < 0 || size_t(position) >= detailOrder_->rows.size()) {
        return position;
    }
    return detailOrder_->rows[size_t(position)];
}

// The one detail of every bottle that has it; the column is one of the list's own names.
db::Result<QHash<qint64, QString>> BottleListModel::detailByBottle(const QString& column) const {
    QHash<qint64, QString> details;
    if (db::Status status = prepareReader(); status.failed()) return status.error();
    // No details table means no bottle has details, which gives an empty map rather than an error.
    if (!detailsByKey_.isValid()) return details;
    db::Result<db::Statement> select =
        reader_.prepare(QStringLiteral("SELECT BottleID, \"%1\" FROM details WHERE \"%1\" IS NOT "
                                       "NULL")
                            .arg(column));
    if (!select) return select.error();
    // Steps until the statement reports no more rows; any step error ends the read with that
    // error.
    for (;;) {
        const db::Result<bool> row = select.value().step();
        if (!row) return row.error();
        if (!*row) return details;
        details.insert(select->int64(0), select->text(1));
    }
}

std::optional<db::Error> BottleListModel::takeReadFailure() {
    // readFailure_ stays set, so a second failure before the next viewChanged gives neither a
    // signal nor a value here.
    std::optional<db::Error> failure = std::move(pendingFailure_);
    pendingFailure_.reset();
    return failure;
}

const BottleListModel::ShownRow* BottleListModel::rowAt(int position) const {
    // Rounds down to the page's first row: position 130 uses the page at 128, offset 2. The
    // pointer stays valid only until the next pageAt call, which may drop pages.
    const Page& page = pageAt(position - position % kPageRows);
    const size_t offset = size_t(position - page.first);
    return offset < page.rows.size() ? &page.rows[offset] : nullptr;
}

const BottleListModel::Page& BottleListModel::pageAt(int first) const {
    // A hit is moved to the front with splice, without copying its rows.
    for (auto page = pages_.begin(); page != pages_.end(); ++page) {
        if (page->first != first) continue;
        pages_.splice(pages_.begin(), pages_, page);
        return pages_.front();
    }
    // A miss reads the page, puts it first and drops the least recently used page once more than
    // kKeptPages are kept.
    pages_.push_front(readPage(first));
    if (pages_.size() > size_t(kKeptPages)) pages_.pop_back();
    return pages_.front();
}

// A bottle that another program removed meanwhile shows as an empty row. A page that
// could not be read is not kept, so that it is tried again when next shown.
BottleListModel::Page BottleListModel::readPage(int first) const {
    Page page;
    page.first = first;
    // The last page of the view is shorter; end never passes rows_.
    const int end = std::min(first + kPageRows, rows_);
    // Without a reader the page is filled with empty rows, one per position.
    if (const db::Status status = prepareReader(); status.failed()) {
        noteReadFailure(status.error());
        page.rows.resize(size_t(end - first));
        return page;
    }
    for (int position = first; position < end; ++position) {
        // Maps the list row to its view position before asking for the key; a missing key ends the
        // page early, and rowAt gives null for the rest.
        const std::optional<qint64> key = Data1.keyAt(viewPositionOfRow(position));
        if (!key) break;
        rowByKey_.bindKey(1, *key);
        const db::Result<bool> found = rowByKey_.step();
        ShownRow shown = found && *found ? shownRow(rowByKey_) : ShownRow{};
        // Rewound before the next bind, whether or not a row was found.
        rowByKey_.rewind();
        const db::Status details =
            found ? (*found ? readDetailsInto(*key, shown) : db::Status()) : found.error();
        if (details.failed()) {
            noteReadFailure(details.error());
            // Keeps the rows already read and pads the rest of the page with empty rows.
            page.rows.resize(size_t(end - first));
            return page;
        }
        page.rows.push_back(std::move(shown));
        // Counts every row the page holds, including bottles that were not found.
        ++rowsRead_;
    }
    return page;
}

void BottleListModel::noteReadFailure(const db::Error& error) const {
    // Only the first failure since the view last changed is kept and announced.
    if (readFailure_) return;
    readFailure_ = error;
    pendingFailure_ = error;
    // Told by the window once painting is over, never from inside a paint.
    QMetaObject::invokeMethod(const_cast<BottleListModel*>(this), &BottleListModel::readFailed,
                              Qt::QueuedConnection);
}

db::Status BottleListModel::prepareReader() const {
    // The prepared reader is reused while it is open on the data control's current file; a new
    // file name opens it again.
    if (reader_.isOpen() && reader_.path() == Data1.databaseName() && rowByKey_.isValid()) {
        return {};
    }
    // Cleared first, so any failure below leaves it invalid and the next read tries the whole
    // setup again.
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
    return prepareDetailReaders();
}

// A cellar without the tables, or with tables of those names that another program made,
// shows every detail empty rather than failing the list.
db::Status BottleListModel::prepareDetailReaders() const {
    // Cleared so statements of an earlier file are never used on this one.
    detailsByKey_ = db::Statement();
    thumbnailByKey_ = db::Statement();
    // Any reported problem leaves both statements invalid, so every detail and thumbnail stays
    // empty.
    if (!data::detailsTableProblems(reader_).isEmpty()) return {};
    if (data::hasTable(reader_, data::kDetailsTable)) {
        db::Result<db::Statement> details =
            reader_.prepare(QStringLiteral("SELECT %1 FROM details WHERE BottleID = ?")
                                .arg(data::detailsColumnNames().join(QLatin1Char(','))));
        if (!details) return details.error();
        detailsByKey_ = std::move(details).value();
    }
    if (data::hasTable(reader_, data::kPicturesTable)) {
        db::Result<db::Statement> thumbnail = reader_.prepare(
            QStringLiteral("SELECT Thumbnail FROM pictures WHERE BottleID = ? AND Kind = 'front' "
                           "ORDER BY Sequence, ID LIMIT 1"));
        if (!thumbnail) return thumbnail.error();
        thumbnailByKey_ = std::move(thumbnail).value();
    }
    return {};
}

db::Status BottleListModel::readDetailsInto(qint64 key, ShownRow& shown) const {
    // Detail texts sit after the list columns' slots, which shownRow has already sized.
    const size_t first = listColumns().size();
    if (detailsByKey_.isValid()) {
        detailsByKey_.bindKey(1, key);
        const db::Result<bool> found = detailsByKey_.step();
        // Copies only when a row was found; a bottle without details keeps empty texts.
        for (size_t i = 0; found && *found && i < size_t(data::detailsColumnNames().size()); ++i) {
            shown.texts[first + i] = detailsByKey_.text(int(i));
        }
        // Rewound before any error is returned, so the statement can be bound again.
        detailsByKey_.rewind();
        if (!found) return found.error();
    }
    if (thumbnailsWanted_ && thumbnailByKey_.isValid()) {
        thumbnailByKey_.bindKey(1, key);
        const db::Result<bool> found = thumbnailByKey_.step();
        if (found && *found) shown.thumbnail = thumbnailByKey_.blob(0);
        thumbnailByKey_.rewind();
        if (!found) return found.error();
    }
    return {};
}

BottleListModel::ShownRow BottleListModel::shownRow(const db::Statement& row) const {
    ShownRow shown;
    // Sized to every column, so the slots for details and the label exist, empty, before
    // readDetailsInto fills them.
    shown.texts.resize(size_t(allColumnCount()));
    const std::vector<ListColumn>& columns = listColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        shown.texts[i] = shownField(columns[i], storedField(row, int(i)));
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
            // A date that cannot be parsed is shown as it is stored.
            return date ? data::formatShortDate(*date, locale_) : stored;
        }
        case ListColumn::Kind::Text:
        case ListColumn::Kind::Picture:
            break;
    }
    return stored;
}

}  // namespace vt::browse
