#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "db/Error.h"
#include "exchange/JetFrame.h"

namespace vt::exchange {

// How the child program that reads Jet files is run. Zero means the default; tests make the
// limits tiny instead of waiting for them.
struct JetReadLimits {
    QString program;                    // vintrove-jet-read beside the running program
    std::chrono::milliseconds time{0};  // a minute, and two seconds more a megabyte of file
    qint64 memoryBytes = 0;             // 1 GiB of data
    qint64 outputBytes = 0;             // 64 MiB, and 64 times the file's size
};

// The limits every Jet file is read with from now on; the default is all zeros.
void setJetReadLimits(const JetReadLimits& limits);
const JetReadLimits& jetReadLimits();

// The table `cabernet` of a Jet 3 or Jet 4 file. libmdb, which reads the pages, is not safe
// against a damaged file, so the file is read by the child program vintrove-jet-read under a
// limit of time and memory, and its output is read here as outside input (JetFrame.h): a file
// that makes it crash, run too long, need too much memory, complain on its standard error or
// write anything out of order is a damaged file, refused with a message saying so. Refused
// too, with the child's reason: a file that is no Jet file, an Access 2007 file, an encoded or
// password-protected one, one cut short, one without the table, one whose pages do not read.
class JetReader {
public:
    ~JetReader();
    JetReader(const JetReader&) = delete;
    JetReader& operator=(const JetReader&) = delete;

    static db::Result<std::unique_ptr<JetReader>> open(const QString& path);

    const QList<JetColumnInfo>& columns() const { return columns_; }
    // How many rows the table says it holds.
    qint64 listedRows() const { return listedRows_; }

    // Hands each row to `row`, in the order of the file; a row that `row` refuses (false)
    // stops the reading. The rows read must be as many as the table lists, and the child must
    // end cleanly and silently, or the file is damaged and the reading fails: rows already
    // handed on are then to be dropped.
    db::Status readRows(const std::function<bool(const JetRowValues&)>& row);

private:
    class Child;
    explicit JetReader(std::unique_ptr<Child> child);

    std::unique_ptr<Child> child_;
    QList<JetColumnInfo> columns_;
    qint64 listedRows_ = 0;
};

// The message for a file that cannot be read as the earlier program's cellar.
db::Error jetFailure(const QString& path, const QString& why);

}  // namespace vt::exchange
