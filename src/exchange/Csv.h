#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "db/Error.h"

// Comma-separated files as RFC 4180 writes them, and as spreadsheets and cellar services
// write them in practice: comma, semicolon or tab between fields, UTF-8 or Windows-1252.
namespace vt::exchange {

// ---- Writing ------------------------------------------------------------------------

// Appends one field to a line being written: quoted only where it holds the separator, a
// quote or a line break, a quote doubled; a text that a spreadsheet would run as a
// formula gets a leading apostrophe (readField takes it off again).
void appendCsvField(QByteArray& line, QByteArrayView utf8);

// The field already written from `start` to the end of `line`, made safe and quoted as
// appendCsvField does; lets a writer append a value's bytes straight into the line.
void finishCsvField(QByteArray& line, qsizetype start);

inline constexpr char kLineEnd[] = "\r\n";

// ---- Reading ------------------------------------------------------------------------

// A record longer than this is refused as no file of bottles holds one.
inline constexpr qsizetype kLongestRecord = 16 * 1024 * 1024;

enum class TextEncoding { Utf8, Utf8WithBom, Windows1252 };
QString encodingName(TextEncoding encoding);
QString separatorName(QChar separator);

// The text of a field with the formula guard taken off.
QString unguardedField(QString text);

// One record of the file and its row number.
struct CsvRecord {
    QStringList fields;
    int row = 0;  // as a spreadsheet numbers it: the header is row 1
};

// A file of records held in memory and read record by record, so that a large file is
// walked twice (check, then add) without keeping its texts.
class CsvFile {
public:
    // Reads the file and finds its encoding, separator and quoting. Refuses an empty or
    // binary file, one without a header, and one that cannot be read.
    static db::Result<CsvFile> open(const QString& path);
    static db::Result<CsvFile> fromBytes(QByteArray bytes, const QString& name);

    const QStringList& header() const { return header_; }
    TextEncoding encoding() const { return encoding_; }
    QChar separator() const { return separator_; }
    bool quoted() const { return quoted_; }
    QString name() const { return name_; }
    qint64 size() const { return bytes_.size(); }

    // Walks the rows below the header. next() gives nothing at the end; an error ends
    // the walk (an unclosed quote, an overlong record).
    class Reader {
    public:
        db::Result<std::optional<CsvRecord>> next();
        qint64 position() const { return position_; }

    private:
        friend class CsvFile;
        Reader(const CsvFile& file, qsizetype start, int row)
            : file_(&file), position_(start), row_(row) {}
        const CsvFile* file_;
        qsizetype position_;
        int row_;
    };
    Reader rows() const { return Reader(*this, dataStart_, dataRow_); }

private:
    friend class Reader;
    QString decode(QByteArrayView bytes) const;
    // The record at `position`; moves position past it and counts the row.
    db::Result<std::optional<CsvRecord>> readRecord(qsizetype& position, int& row) const;

    QByteArray bytes_;
    QString name_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    char separator_ = ',';
    bool quoted_ = false;
    QStringList header_;
    qsizetype dataStart_ = 0;
    int dataRow_ = 2;
};

}  // namespace vt::exchange
