#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "db/Error.h"

namespace vt::exchange {

// The kinds of Jet column, as the conversion tells them apart.
enum class JetKind {
    Text,      // text and memo
    Whole,     // byte, integer, long integer
    Real,      // single, double, decimal
    Currency,  // a fixed-point amount of four decimal places
    DateTime,  // days since 30 December 1899, the time of day as the fraction
    YesNo,
    Other,  // binary, OLE objects, replication ids: nothing the cellar can hold
};

struct JetColumnInfo {
    QString name;
    JetKind kind = JetKind::Other;
};

// One value of a row as the file holds it.
struct JetValue {
    bool null = true;
    QString text;      // Text; Whole and Real as decimal text
    qint64 units = 0;  // Currency, in ten-thousandths: the stored integer, never a float
    double days = 0;   // DateTime
    bool yes = false;  // YesNo
};

using JetRowValues = QList<JetValue>;

// The table `cabernet` of a Jet 3 or Jet 4 file, read through mdbtools' libmdb. The file is
// only ever opened for reading. Refused with a message: a file that is no Jet file, an
// Access 2007 file, an encoded or password-protected one, one cut short, one without the
// table, or one whose pages do not read.
class JetReader {
public:
    ~JetReader();
    JetReader(const JetReader&) = delete;
    JetReader& operator=(const JetReader&) = delete;

    static db::Result<std::unique_ptr<JetReader>> open(const QString& path);

    const QList<JetColumnInfo>& columns() const { return columns_; }
    // How many rows the table says it holds.
    qint64 listedRows() const;

    // Hands each row to `row`, in the order of the file; a row that `row` refuses (false)
    // stops the reading. The rows read must be as many as the table lists, or the file is
    // damaged and the reading fails.
    db::Status readRows(const std::function<bool(const JetRowValues&)>& row);

private:
    struct Handle;
    explicit JetReader(std::unique_ptr<Handle> handle);
    db::Status readColumns();

    std::unique_ptr<Handle> handle_;
    QList<JetColumnInfo> columns_;
};

// The message for a file that cannot be read as the earlier program's cellar.
db::Error jetFailure(const QString& path, const QString& why);

}  // namespace vt::exchange
