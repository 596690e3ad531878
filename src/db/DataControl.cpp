/*
 * Binds on-screen fields to the rows of one catalog table, or of a stored query, and keeps a
 * current position over a keyset of row keys (KeySet). Positions from zero count from the front,
 * negative ones from the end (-1 is the last row), and kBeforeFirst and kAfterLast mark the two
 * ends. Every move first leaves the current row: it validates and writes the fields still marked
 * changed. It then shows the new row through one cached statement that selects by key. Writes run
 * in a transaction and then tell the keyset, and errors go to onError as well as back to the
 * caller.
 */
#include "db/DataControl.h"

#include <algorithm>

#include "db/SearchPlan.h"

namespace vt::db {

namespace {

// Wraps a name in double quotes so that SQL reads it as an identifier.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Returned for any add, change or delete while a stored query is shown.
Error readOnlyView() {
    return Error{ErrReadOnly, QStringLiteral("This view of the cellar cannot be changed.")};
}

// The reason, after what could not be done.
Error failedTo(const QString& what, Error error) {
    // For example, "The bottle could not be deleted." and an error reading "database is locked"
    // give "The bottle could not be deleted. database is locked".
    error.message = what + QLatin1Char(' ') + error.message;
    return error;
}

Error noCurrentRow() {
    return Error{ErrNoCurrentRecord, QStringLiteral("No current record.")};
}

}  // namespace

DataControl::DataControl(Catalog catalog) : catalog_(std::move(catalog)) {}

DataControl::~DataControl() = default;

void DataControl::setDatabaseName(const QString& path) {
    // A new path closes the connection and clears the keys, rows and position; the same path keeps
    // everything open.
    if (path == databaseName_) return;
    close();
    databaseName_ = path;
}

void DataControl::setReadOnly(bool readOnly) {
    // The new mode takes effect when openDatabase next opens the file.
    if (readOnly == readOnly_) return;
    close();
    readOnly_ = readOnly;
}

// A field may also name a column of a stored query; on the table's rows such a field
// shows nothing and is never written.
void DataControl::bind(BoundField* field) {
    // fields_ and fieldColumns_ stay parallel: entry i of fieldColumns_ is the place of field i's
    // column in catalog_.columns, or -1 when the resolved name is not among them.
    fields_.push_back(field);
    fieldColumns_.push_back(int(catalog_.columns.indexOf(catalog_.column(field->column()))));
}

void DataControl::unbindAll() {
    fields_.clear();
    fieldColumns_.clear();
}

bool DataControl::hasCurrentRow() const {
    // A row is current while one is being added, or when the position is a row position the keyset
    // holds and that row was not just deleted.
    return adding_ || (!onDeletedRow_ && isRowPosition(position_) && keys_.holds(position_));
}

int DataControl::absolutePosition() {
    if (!hasCurrentRow() || adding_) return -1;
    return absoluteOf(position_);
}

// The place from the front of a row the keyset holds; a place from the end waits for the
// count until here. A failed count is reported and gives -1.
int DataControl::absoluteOf(int position) {
    // A from-end place such as -1 needs the count: with 50 rows, -1 becomes 49 once keys_.size()
    // has run.
    if (const std::optional<int> front = keys_.fromFront(position)) return *front;
    if (const Result<int> count = keys_.size(); !count) {
        report(count.error());
        return -1;
    }
    return keys_.fromFront(position).value_or(-1);
}

int DataControl::recordCount() {
    // When the count fails, the error is reported and the rows read so far stand in.
    Result<int> count = keys_.size();
    if (count) return *count;
    report(count.error());
    return keys_.readSoFar();
}

int DataControl::recordCountUpTo(int limit) {
    // With a known size of 30 and a limit of 100, the answer is 30.
    if (const std::optional<int> known = keys_.knownSize()) return std::min(*known, limit);
    // Until the number is known no row has been added, so the positions are the view's own;
    // reading on to the limit is cheap, and a view that ends before it is then known.
    if (holdsRow(limit - 1)) return limit;
    return std::min(recordCount(), limit);
}

bool DataControl::holdsRow(int position) {
    Result<bool> there = keys_.reach(position);
    // A failed read is reported and counts as no row there.
    if (there) return *there;
    report(there.error());
    return false;
}

bool DataControl::bof() {
    // Also true when the view has no row 0, that is, when it is empty.
    return position_ == kBeforeFirst || !holdsRow(0);
}

bool DataControl::eof() {
    if (position_ == kAfterLast) return true;
    // Before the first row this asks whether row 0 exists; otherwise whether the current position
    // still holds a row.
    return !holdsRow(position_ == kBeforeFirst ? 0 : position_);
}

Status DataControl::fail(Error error) {
    report(error);
    return error;
}

void DataControl::report(const Error& error) {
    // The error goes only to onError when it is set; callers return it as well.
    bool suppress = false;
    if (onError) onError(error, suppress);
}

void DataControl::viewChanged() {
    if (onViewChanged) onViewChanged();
}

Status DataControl::finish() {
    // With no open connection there is no row whose edits could be written.
    if (!db_.isOpen()) return {};
    return leaveCurrentRow();
}

void DataControl::close() {
    // The statement was prepared on this connection, so it is cleared before the connection
    // closes.
    rowByKey_ = Statement();
    db_.close();
    keys_.clear();
    viewRows_.reset();
    storedRows_.clear();
    position_ = kBeforeFirst;
    adding_ = false;
    onDeletedRow_ = false;
    viewChanged();
}

Status DataControl::openDatabase() {
    // The same path keeps the connection. A reopen first drops rowByKey_, because it belongs to
    // the old connection.
    if (db_.isOpen() && db_.path() == databaseName_) return {};
    rowByKey_ = Statement();
    return db_.open(databaseName_, readOnly_ ? Database::OpenMode::ExistingReadOnly
                                             : Database::OpenMode::ExistingReadWrite);
}

Status DataControl::refresh() {
    // Every piece of view state is reset before loading, so a failed load leaves no row current.
    adding_ = false;
    onDeletedRow_ = false;
    keys_.clear();
    viewRows_.reset();
    storedRows_.clear();
    showingStoredQuery_ = false;
    position_ = kBeforeFirst;

    const Status loaded = loadView();
    // A load that failed part way leaves no partial keys or stored rows behind.
    if (loaded.failed()) {
        keys_.clear();
        storedRows_.clear();
    }
    // Listeners hear of the change before a failure is reported, so they see the emptied view.
    viewChanged();
    if (loaded.failed()) return fail(loaded.error());
    // In an empty view the position stays before the first row.
    if (!keys_.holds(0)) return {};
    return showRow(0);
}

Status DataControl::loadView() {
    // The record source is parsed before the file is opened, so a bad source fails without
    // touching the connection.
    Result<RecordSource> source = parseRecordSource(recordSource_, catalog_);
    if (!source) return source.error();
    if (Status status = openDatabase(); status.failed()) return status;
    return source->storedQuery.isEmpty() ? loadKeys(*source) : loadStoredQuery(source->storedQuery);
}

Status DataControl::loadKeys(const RecordSource& source) {
    // Forward and backward reads are forced through the same index, when one is chosen, so both
    // walk the same order. The grouped reads are added only when groupedPlan finds one.
    const QString walk = indexToWalk(db_, source, catalog_);
    KeySet::Queries queries{compileKeyRead(source, catalog_, false, walk),
                            compileKeyRead(source, catalog_, true, walk),
                            compileCountQuery(source, catalog_),
                            {},
                            {}};
    if (std::optional<GroupedPlan> grouped = groupedPlan(db_, source, catalog_)) {
        queries.groupedForward = std::move(grouped->forward);
        queries.groupedBackward = std::move(grouped->backward);
    }
    if (Status status = keys_.open(db_, std::move(queries)); status.failed()) return status;
    // The query for whole rows of the view is kept with the same condition and order.
    viewRows_ = compileRowsQuery(source, catalog_);
    return {};
}

// A stored query has no row keys: its few rows are read whole and shown from memory.
Status DataControl::loadStoredQuery(const QString& name) {
    // The keys are row indices into storedRows_: three result rows get the keys 0, 1 and 2.
    Result<Statement> statement = db_.prepare(QStringLiteral("SELECT * FROM ") + quoted(name));
    if (!statement) return statement.error();
    Statement& rows = statement.value();
    storedColumns_.clear();
    for (int c = 0; c < rows.columnCount(); ++c) storedColumns_ << rows.columnName(c);
    std::vector<qint64> keys;
    for (;;) {
        Result<bool> row = rows.step();
        if (!row) return row.error();
        if (!*row) break;
        QVariantList values;
        for (int c = 0; c < rows.columnCount(); ++c) values << rows.value(c);
        keys.push_back(qint64(storedRows_.size()));
        storedRows_.push_back(std::move(values));
    }
    // The keyset receives every index at once.
    keys_.setAll(std::move(keys));
    showingStoredQuery_ = true;
    return {};
}

Result<Statement*> DataControl::rowStatement() {
    // The statement is prepared once per connection and reused for every row shown.
    if (!rowByKey_.isValid()) {
        QStringList columns;
        for (const QString& column : catalog_.columns) columns << quoted(column);
        Result<Statement> statement =
            db_.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(columns.join(QLatin1Char(',')), quoted(catalog_.table),
                                 quoted(catalog_.keyColumn)));
        if (!statement) return statement.error();
        rowByKey_ = std::move(statement).value();
    }
    return &rowByKey_;
}

Status DataControl::showRow(int position) {
    // A from-end place is turned into a from-front place when the keyset can do so; otherwise it
    // stays negative.
    position = keys_.fromFront(position).value_or(position);
    position_ = position;
    adding_ = false;
    onDeletedRow_ = false;
    if (showingStoredQuery_) {
        const QVariantList& values = storedRows_[size_t(position)];
        for (BoundField* field : fields_) {
            // Stored query columns are matched by the field's own column name, not through the
            // catalog; a field with no such column shows blank.
            const qsizetype column = storedColumns_.indexOf(field->column(), 0);
            field->showValue(column >= 0 ? displayText(values[column]) : QString());
        }
    } else {
        Result<Statement*> statement = rowStatement();
        if (!statement) return fail(statement.error());
        Statement& row = *statement.value();  // left reset after every read
        // The statement is rewound after each read, found or not, so that the next key can be
        // bound.
        row.bindKey(1, keys_.at(position));
        Result<bool> found = row.step();
        if (!found) return fail(found.error());
        // The keyset still had the key, but no row in the file has it any more.
        if (!*found) {
            row.rewind();
            return fail(Error{ErrNoCurrentRecord,
                              QStringLiteral("The bottle was removed from the cellar file.")});
        }
        for (size_t i = 0; i < fields_.size(); ++i) {
            // fieldColumns_ indexes the select list directly, since rowStatement selects
            // catalog_.columns in order.
            fields_[i]->showValue(fieldColumns_[i] >= 0 ? row.text(fieldColumns_[i]) : QString());
        }
        row.rewind();
    }
    if (onReposition) onReposition();
    return {};
}

void DataControl::showBlankRow() {
    for (BoundField* field : fields_) field->showValue(QString());
}

// Validate, then the write of what is still marked changed. A failed write keeps the
// row current, with its edits, and stops the move, unless the handler lets them go.
Status DataControl::leaveCurrentRow() {
    // With nothing current there are no edits to keep.
    if (!hasCurrentRow()) return {};
    if (onValidate) onValidate();
    // On a read-only cellar the edits are dropped without a write or an error.
    if (isReadOnly()) {
        dropChanges();
    } else if (Status status = writeFields(true); status.failed()) {
        if (!goOnAfterFailedWrite(status.error())) return status;
        dropChanges();
    }
    // Cleared even when an untouched new row was never inserted.
    adding_ = false;
    return {};
}

bool DataControl::goOnAfterFailedWrite(const Error& error) {
    // The handler decides whether the edits may be lost; without one the error is reported and the
    // move stops.
    if (onWriteFailed) return onWriteFailed(error);
    report(error);
    return false;
}

void DataControl::dropChanges() {
    for (BoundField* field : fields_) field->setChanged(false);
}

Status DataControl::writeFields(bool onlyChanged) {
    const auto marked = [](const BoundField* field) { return field->isChanged(); };
    // When nothing is marked there is no write and the keyset is left alone.
    if (onlyChanged && std::none_of(fields_.begin(), fields_.end(), marked)) return {};
    std::vector<BoundField*> fields;
    for (size_t i = 0; i < fields_.size(); ++i) {
        // Fields whose column is not in the catalog are never written. commit passes false here,
        // so every other bound field is written.
        if (fieldColumns_[i] >= 0 && (!onlyChanged || fields_[i]->isChanged())) {
            fields.push_back(fields_[i]);
        }
    }
    if (adding_ && fields.empty()) return {};  // an untouched new row is not stored
    if (!adding_ && fields.empty()) return {};
    // This comes after the emptiness checks, so a stored query view with no edits leaves without
    // an error.
    if (showingStoredQuery_) {
        return readOnlyView();
    }
    Status status = adding_ ? insertRow(fields) : updateRow(keys_.at(position_), fields);
    if (status.failed()) {
        return failedTo(adding_ ? QStringLiteral("The new bottle could not be added.")
                                : QStringLiteral("The changes to this bottle could not be saved."),
                        status.error());
    }
    // Only the fields just written lose their mark.
    for (BoundField* field : fields) field->setChanged(false);
    return {};
}

Status DataControl::insertRow(const std::vector<BoundField*>& fields) {
    QStringList columns, marks;
    QVariantList values;
    for (BoundField* field : fields) {
        columns << quoted(catalog_.column(field->column()));
        marks << QStringLiteral("?");
        values << field->storedValue();
    }
    // With no fields the row gets the table's default values.
    const QString sql =
        fields.empty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(catalog_.table))
                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(quoted(catalog_.table), columns.join(QLatin1Char(',')),
                                  marks.join(QLatin1Char(',')));
    // The keyset is made ready and the position settled before the transaction, ahead of any write
    // that could change the count.
    if (Status status = prepareForWrite(); status.failed()) return status;
    Transaction transaction(db_);
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    Result<Statement> statement = db_.prepare(sql);
    if (!statement) return statement.error();
    if (Status status = statement.value().bindAll(values); status.failed()) return status;
    if (Status status = statement.value().run(); status.failed()) return status;
    // The new key is taken before the commit, while still inside the transaction that inserted the
    // row.
    const qint64 key = db_.lastInsertId();
    if (Status status = transaction.commit(); status.failed()) return status;
    // The inserted row joins the keyset at its end.
    keys_.append(key);
    lastModified_ = key;
    viewChanged();
    return {};
}

Status DataControl::updateRow(qint64 key, const std::vector<BoundField*>& fields) {
    QStringList assignments;
    QVariantList values;
    for (BoundField* field : fields) {
        assignments << quoted(catalog_.column(field->column())) + QStringLiteral(" = ?");
        values << field->storedValue();
    }
    // The key is bound last, so that it matches the final ? of the WHERE clause after the SET
    // values.
    values << key;
    if (Status status = prepareForWrite(); status.failed()) return status;
    Transaction transaction(db_);
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    Result<Statement> statement =
        db_.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                        .arg(quoted(catalog_.table), assignments.join(QLatin1Char(',')),
                             quoted(catalog_.keyColumn)));
    if (!statement) return statement.error();
    if (Status status = statement.value().bindAll(values); status.failed()) return status;
    if (Status status = statement.value().run(); status.failed()) return status;
    if (Status status = transaction.commit(); status.failed()) return status;
    // Tells the keyset that this row's values have changed.
    keys_.wasWritten(key);
    lastModified_ = key;
    viewChanged();
    return {};
}

Status DataControl::prepareForWrite() {
    if (Status status = keys_.prepareForWrite(); status.failed()) return status;
    settlePosition();
    return {};
}

// Once the number of rows is known, the place from the end becomes the place from the
// front, and after the last row the place just past it, so that a row that a write adds
// at the end does not shift it.
void DataControl::settlePosition() {
    // With 40 rows, the place -3 becomes 37 and kAfterLast becomes 40.
    const std::optional<int> rows = keys_.knownSize();
    if (!rows) return;
    if (position_ == kAfterLast) {
        position_ = *rows;
    } else if (position_ != kBeforeFirst && position_ < 0) {
        position_ += *rows;
    }
}

Status DataControl::moveTo(const std::function<Result<int>()>& target) {
    // A write that failed and was not let go stops the move before the target is computed.
    if (Status status = leaveCurrentRow(); status.failed()) return status;
    const Result<int> position = target();
    if (!position) return fail(position.error());
    return moveToPosition(*position);
}

// Past either end, no row is current: before the first, or just after the last.
Status DataControl::moveToPosition(int position) {
    onDeletedRow_ = false;
    // The end markers are stored as they are, and no row is read.
    if (!isRowPosition(position)) {
        position_ = position;
        return {};
    }
    const Result<bool> there = keys_.reach(position);
    if (!there) return fail(there.error());
    if (!*there) {
        // With 10 rows, a move to 10 ends after the last row and a move to -11 ends before the
        // first.
        position_ = position < 0 ? kBeforeFirst : kAfterLast;
        return {};
    }
    return showRow(position);
}

Status DataControl::moveFirst() {
    return moveTo([this]() -> Result<int> {
        // An empty view puts the position before the first row.
        const Result<bool> any = keys_.reach(0);
        if (!any) return any.error();
        return *any ? 0 : kBeforeFirst;
    });
}

// The last row is read from the back, its place kept from the end: no count.
Status DataControl::moveLast() {
    return moveTo([]() -> Result<int> { return -1; });
}

Status DataControl::moveNext() {
    // While adding, a move is allowed even at the end, since the new row is left first.
    if (eof() && !adding_) return fail(noCurrentRow());
    // From a deleted row the next one has moved up into its place.
    const bool fromDeleted = onDeletedRow_;
    return moveTo([this, fromDeleted]() -> Result<int> {
        // From kAfterLast the position stays where it is.
        if (fromDeleted || position_ == kAfterLast) return position_;
        if (position_ == kBeforeFirst) return 0;
        // The last row counted from the end (-1) leads past the end; otherwise one is added, so 5
        // gives 6 and -3 gives -2.
        return position_ == -1 ? kAfterLast : position_ + 1;
    });
}

Status DataControl::movePrevious() {
    if (bof() && !adding_) return fail(noCurrentRow());
    return moveTo([this]() -> Result<int> {
        // From after the last row, -1 reads the last row from the back.
        if (position_ == kBeforeFirst || position_ == 0) return kBeforeFirst;
        return position_ == kAfterLast ? -1 : position_ - 1;
    });
}

Status DataControl::addNew() {
    // The checks run in order: connection, read-only cellar, stored query. Only then is the
    // current row left, so a refusal keeps its edits.
    if (!db_.isOpen()) return fail(notOpenError());
    if (isReadOnly()) return fail(readOnlyCellarError());
    if (showingStoredQuery_) {
        return fail(readOnlyView());
    }
    if (Status status = leaveCurrentRow(); status.failed()) return status;
    // position_ is kept; the new row joins the keyset only when insertRow succeeds.
    adding_ = true;
    onDeletedRow_ = false;
    showBlankRow();
    if (onReposition) onReposition();
    return {};
}

void DataControl::cancelUpdate() {
    if (!adding_) return;
    adding_ = false;
    for (BoundField* field : fields_) field->setChanged(false);
    // After a cancel no row is current, and moveNext from here fails as being at the end.
    position_ = kAfterLast;  // nothing is current
}

Status DataControl::deleteCurrent() {
    if (!hasCurrentRow()) return fail(noCurrentRow());
    // Validation runs even before a delete, as it does when a row is left.
    if (onValidate) onValidate();
    // A new row that was never stored is only discarded.
    if (adding_) {
        cancelUpdate();
        return {};
    }
    if (showingStoredQuery_) {
        return fail(readOnlyView());
    }
    if (isReadOnly()) return fail(readOnlyCellarError());
    const qint64 key = keys_.at(position_);
    if (Status status = prepareForWrite(); status.failed()) return fail(status.error());
    if (Status status = deleteRow(key); status.failed()) {
        return fail(failedTo(QStringLiteral("The bottle could not be deleted."), status.error()));
    }
    // After the erase the position names the row that followed; onDeletedRow_ keeps it from being
    // current until a move.
    keys_.erase(position_);
    for (BoundField* field : fields_) field->setChanged(false);
    onDeletedRow_ = true;
    viewChanged();
    return {};
}

Status DataControl::deleteRow(qint64 key) {
    Transaction transaction(db_);
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    // The handler's writes share the delete's transaction. A failure returns before the commit.
    if (onDeletingRow) {
        if (Status status = onDeletingRow(db_, key); status.failed()) return status;
    }
    Result<Statement> statement =
        db_.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                        .arg(quoted(catalog_.table), quoted(catalog_.keyColumn)));
    if (!statement) return statement.error();
    (void)statement.value().bind(1, key);
    if (Status status = statement.value().run(); status.failed()) return status;
    return transaction.commit();
}

Status DataControl::commit() {
    if (!hasCurrentRow()) return fail(noCurrentRow());
    if (isReadOnly()) return fail(readOnlyCellarError());
    const bool wasAdding = adding_;
    // All bound catalog fields are written, changed or not.
    if (Status status = writeFields(false); status.failed()) return fail(status.error());
    if (wasAdding) {
        adding_ = false;
        // insertRow appended the new key at the end, so the new row is the last: with 12 rows it
        // is at 11.
        position_ = recordCount() - 1;
    }
    return {};
}

std::optional<qint64> DataControl::bookmark() const {
    // A row being added has no key yet.
    if (adding_ || !hasCurrentRow()) return std::nullopt;
    return keys_.at(position_);
}

std::optional<qint64> DataControl::keyAt(int position) {
    // Only from-front positions are accepted here.
    if (position < 0 || !holdsRow(position)) return std::nullopt;
    return keys_.at(position);
}

Result<std::optional<int>> DataControl::findPosition(qint64 key) {
    // The current row's key is answered without a search of the keyset.
    if (hasCurrentRow() && !adding_ && keys_.at(position_) == key) {
        return std::optional<int>(position_);
    }
    return keys_.positionOf(key);
}

int DataControl::positionOf(qint64 key) {
    const Result<std::optional<int>> position = findPosition(key);
    if (!position) {
        report(position.error());
        return -1;
    }
    // The position is turned into a place from the front; a key that is not found, or a failure,
    // gives -1.
    return *position ? absoluteOf(**position) : -1;
}

// A bookmark of a row read from the back keeps its place from the end: no count.
Status DataControl::setBookmark(qint64 key) {
    // The current row is left first, so a failed write stops the jump.
    if (Status status = leaveCurrentRow(); status.failed()) return status;
    const Result<std::optional<int>> position = findPosition(key);
    if (!position) return fail(position.error());
    if (!*position) return fail(Error{ErrBadBookmark, QStringLiteral("Not a valid bookmark.")});
    return showRow(**position);
}

}  // namespace vt::db
