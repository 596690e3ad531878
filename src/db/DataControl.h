#pragma once

#include <QString>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "db/BoundField.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/KeySet.h"
#include "db/Query.h"
#include "db/Sqlite.h"

namespace vt::db {

// The window's view of the cellar: a record source, the ordered rows it selects, one
// current row shown through bound fields, and the events the window answers.
//
// It is a keyset cursor: Refresh runs the compiled statement and shows the first row as
// soon as the first page of the ordered row keys is read; further keys are read as moves,
// bookmarks and the count need them (see KeySet). The current row is read by its key. A
// row added and committed joins the end of the keyset until the next Refresh.
class DataControl {
public:
    using ErrorHandler = std::function<void(const Error& error, bool& suppress)>;

    explicit DataControl(Catalog catalog);
    ~DataControl();
    DataControl(const DataControl&) = delete;
    DataControl& operator=(const DataControl&) = delete;

    // Raised before the current row is left (moves, bookmark writes, AddNew, Delete).
    // When it returns, the fields still marked changed are written to the row being left.
    std::function<void()> onValidate;
    // Raised after another row became current; the bound fields already show it.
    std::function<void()> onReposition;
    // Raised when an operation fails; the handler may set suppress.
    ErrorHandler onError;
    // Raised instead of onError when the fields of the row being left cannot be written.
    // The handler returns true to drop what is still marked changed and go on, false to
    // stay on the row with its edits and stop the move.
    std::function<bool(const Error& error)> onWriteFailed;
    // Raised after the rows of the view changed: a Refresh (also a failed one, which
    // empties the view), a row added, written or deleted, the database closed. Raised
    // before the first row of a Refresh is shown, so a listener is up to date when
    // onReposition follows.
    std::function<void()> onViewChanged;
    // Run inside the transaction that deletes a row, before the row goes: what the cellar
    // keeps of that row in other tables goes with it, or, on a failure, nothing does.
    std::function<Status(Database& db, qint64 key)> onDeletingRow;

    void setDatabaseName(const QString& path);
    QString databaseName() const { return databaseName_; }
    void setRecordSource(const QString& text) { recordSource_ = text; }
    QString recordSource() const { return recordSource_; }
    const Catalog& catalog() const { return catalog_; }
    // A read-only control opens the file for reading only. It is read-only as well when
    // the system lets it read the file but not write it. It writes nothing: what is still
    // marked changed when a row is left is dropped, and AddNew, Delete and the commit fail.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_ || db_.isReadOnly(); }

    // The fields stay owned by the caller and must outlive the binding.
    void bind(BoundField* field);
    void unbindAll();

    // Opens the database when needed, runs the record source anew and makes its first row
    // current. On failure the view is empty.
    Status refresh();
    // Leaves the current row as the window closes: Validate, then the write of the fields
    // still marked changed. A failed write is reported and keeps everything as it was.
    Status finish();
    // Closes the database; the view is empty.
    void close();
    bool isOpen() const { return db_.isOpen(); }

    // The whole number of rows in the view: counted by SQLite, not read, until the view
    // is read to its end. A failed count is reported and gives the rows read so far.
    int recordCount();
    // recordCount(), but never more than `limit`: the rows read already answer it, so a
    // window that only asks whether the view holds a bottle or two never waits for a count.
    int recordCountUpTo(int limit);
    bool bof();
    bool eof();
    bool hasCurrentRow() const;
    bool isAdding() const { return adding_; }
    // The current row's place from the front, -1 when none is current. A row reached from
    // the back (MoveLast, the moves near the end) learns its place from a count.
    int absolutePosition();

    Status moveFirst();
    Status moveLast();
    Status moveNext();
    Status movePrevious();

    // A blank new row becomes current; it is stored when written.
    Status addNew();
    // Drops the new row in progress without writing it; no row is current afterwards.
    void cancelUpdate();
    // Removes the current row at once; no row is current until the next move.
    Status deleteCurrent();
    // Writes every bound field into the current row, new or existing, without Validate.
    Status commit();

    std::optional<qint64> bookmark() const;
    Status setBookmark(qint64 key);

    // The view by position, for windows that show many rows at once; neither moves the
    // current row. The key at a position (none past the end; reads on as far as needed),
    // and the position of a key (-1 when the view does not hold it). A failure to read is
    // reported and answers none.
    std::optional<qint64> keyAt(int position);
    int positionOf(qint64 key);
    // The statement of the view's rows (every column of the catalog, in the view's order)
    // as Refresh compiled it; none for a stored query or before a Refresh.
    std::optional<CompiledQuery> viewRowsQuery() const { return viewRows_; }
    std::optional<qint64> lastModified() const { return lastModified_; }

    Database& database() { return db_; }

private:
    Status fail(Error error);
    // The same for a failure that no caller is given back.
    void report(const Error& error);
    void viewChanged();
    Status loadView();
    Status openDatabase();
    Status loadKeys(const RecordSource& source);
    Status loadStoredQuery(const QString& name);
    Status leaveCurrentRow();
    bool goOnAfterFailedWrite(const Error& error);
    void dropChanges();
    Status writeFields(bool onlyChanged);
    Status insertRow(const std::vector<BoundField*>& fields);
    Status updateRow(qint64 key, const std::vector<BoundField*>& fields);
    Status prepareForWrite();
    Status deleteRow(qint64 key);
    void settlePosition();
    int absoluteOf(int position);
    Result<std::optional<int>> findPosition(qint64 key);
    static bool isRowPosition(int position) {
        return position != kBeforeFirst && position != kAfterLast;
    }
    Status moveTo(const std::function<Result<int>()>& target);
    Status moveToPosition(int position);
    // Whether a row stands at the position, reading on as needed; a failure is reported.
    bool holdsRow(int position);
    Status showRow(int position);
    void showBlankRow();
    Result<Statement*> rowStatement();

    Catalog catalog_;
    QString databaseName_;
    QString recordSource_;
    bool readOnly_ = false;
    Database db_;
    std::vector<BoundField*> fields_;
    std::vector<int> fieldColumns_;  // index in the catalog's columns, -1 for none

    KeySet keys_;
    std::optional<CompiledQuery> viewRows_;
    std::vector<QVariantList> storedRows_;  // rows of a stored query, read at Refresh
    QStringList storedColumns_;
    bool showingStoredQuery_ = false;

    // A keyset position (from the end when negative), or one of the two places past the
    // ends. A write takes the place from the front first, as the end moves with it.
    static constexpr int kBeforeFirst = std::numeric_limits<int>::min();
    static constexpr int kAfterLast = std::numeric_limits<int>::max();
    int position_ = kBeforeFirst;
    bool adding_ = false;
    bool onDeletedRow_ = false;
    std::optional<qint64> lastModified_;
    Statement rowByKey_;
};

}  // namespace vt::db
