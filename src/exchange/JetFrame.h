#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What vintrove-jet-read hands the program of a Jet file, and the stream it hands it in.
// libmdb reads untrusted files and can crash or run away on a damaged one, so it runs only in
// that child program; the program reads the child's standard output as outside input: every
// length is bounded, every byte checked, and anything out of order is a damaged file.
namespace vt::exchange {

// The kinds of Jet column, as the conversion tells them apart.
enum class JetKind : unsigned char {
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

// The bounds of the stream: a Jet table has at most 255 columns, a name at most 64
// characters, and a memo of the earlier program fits in a megabyte of UTF-8.
inline constexpr int kJetMaxColumns = 255;
inline constexpr int kJetMaxNameBytes = 1024;
inline constexpr qint64 kJetMaxValueBytes = 4 << 20;
inline constexpr int kJetMaxRefusalBytes = 4096;
// vintrove-jet-read's exit status when its memory limit stopped it.
inline constexpr int kJetReadOutOfMemory = 3;
// The start of each line vintrove-jet-read writes of its own on standard error; the other
// lines there are libmdb's.
inline constexpr char kJetReadSays[] = "vintrove-jet-read: ";

// The stream, in the order it comes: the start (the columns and the rows the table lists),
// then one record a row, then the end with the count of rows, or a refusal at any point
// after the first bytes, saying why the file cannot be read.
QByteArray jetFrameStart(const QList<JetColumnInfo>& columns, qint64 listedRows);
QByteArray jetFrameRow(const QList<JetColumnInfo>& columns, const JetRowValues& values);
QByteArray jetFrameEnd(qint64 rows);
QByteArray jetFrameRefusal(const QString& why);
// The bytes every stream begins with.
QByteArray jetFrameMagic();

// Reads the stream as it arrives, piece by piece.
class JetFrameReader {
public:
    enum class Item {
        Incomplete,  // more bytes are needed
        Start,       // columns() and listedRows() are known
        Row,         // row() holds the next row
        End,         // the stream ended as it should
        Refusal,     // refusal() says why the child could not read the file
        Broken,      // the stream breaks its own rules: broken() says how
    };

    void append(const QByteArray& bytes);
    // The next item of the stream; after End, Refusal or Broken, the same again.
    Item next();

    const QList<JetColumnInfo>& columns() const { return columns_; }
    qint64 listedRows() const { return listedRows_; }
    qint64 rowsRead() const { return rowsRead_; }
    const JetRowValues& row() const { return row_; }
    const QString& refusal() const { return refusal_; }
    const QString& broken() const { return broken_; }

private:
    enum class Stage { Magic, Start, Rows, Finished };

    Item readStart();
    Item readRow();
    Item readEnd();
    Item readRefusal();
    Item fail(const QString& why);
    Item finish(Item item);

    QByteArray buffer_;
    qsizetype at_ = 0;
    Stage stage_ = Stage::Magic;
    Item final_ = Item::Incomplete;
    QList<JetColumnInfo> columns_;
    qint64 listedRows_ = 0;
    qint64 rowsRead_ = 0;
    JetRowValues row_;
    QString refusal_;
    QString broken_;
};

}  // namespace vt::exchange
