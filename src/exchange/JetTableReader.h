#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "db/Error.h"
#include "exchange/JetFrame.h"

namespace vt::exchange {

// The table `cabernet` of a Jet 3 or Jet 4 file, read in this process through mdbtools'
// libmdb. Only vintrove-jet-read (and the fuzz target) runs it: libmdb is not safe against a
// damaged file, so the program reads Jet files through that child program (JetReader).
// The file is only ever opened for reading. Refused, with the reason as the error's message:
// a file that is no Jet file, an Access 2007 file, an encoded or password-protected one, one
// cut short, one without the table, one whose pages do not read, and one that is damaged
// where libmdb would not notice: a row count its page cannot hold, a column without a name, a
// row that reads empty in every column, more or fewer rows than the table lists.
class JetTableReader {
public:
    ~JetTableReader();
    JetTableReader(const JetTableReader&) = delete;
    JetTableReader& operator=(const JetTableReader&) = delete;

    static db::Result<std::unique_ptr<JetTableReader>> open(const QString& path);

    const QList<JetColumnInfo>& columns() const { return columns_; }
    // How many rows the table says it holds.
    qint64 listedRows() const;

    // Hands each row to `row`, in the order of the file; a row that `row` refuses (false)
    // stops the reading.
    db::Status readRows(const std::function<bool(const JetRowValues&)>& row);

private:
    struct Handle;
    explicit JetTableReader(std::unique_ptr<Handle> handle);
    db::Status readColumns();
    db::Status checkPage();

    std::unique_ptr<Handle> handle_;
    QList<JetColumnInfo> columns_;
};

// Reads the file at `path` and hands the whole stream of JetFrame.h to `out`, piece by piece:
// what vintrove-jet-read writes to its standard output.
void streamJetTable(const QString& path, const std::function<void(const QByteArray&)>& out);

}  // namespace vt::exchange
