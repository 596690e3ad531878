#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "db/Error.h"

// Comma-separated files as RFC 4180 writes them, and as spreadsheets and cellar services
// write them in practice: comma, semicolon or tab between fields, UTF-8, Windows-1252 or
// UTF-16 with its byte-order mark.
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

// UTF-16 is read only from a file that begins with its byte-order mark.
enum class TextEncoding { Utf8, Utf8WithBom, Windows1252, Utf16LE, Utf16BE };
QString encodingName(TextEncoding encoding);
QString separatorName(QChar separator);
// "utf-8", "windows-1252" (or "cp1252"), "utf-16le", "utf-16be", without regard to case.
std::optional<TextEncoding> encodingFromCode(const QString& code);

// The text of a field with the formula guard taken off.
QString unguardedField(QString text);

// One record of the file and its row number.
struct CsvRecord {
    QStringList fields;
    int row = 0;  // as a spreadsheet numbers it: the header is row 1
    // What keeps the record from being read cleanly (bytes the encoding does not read, a
    // NUL, text after a closing quote): its fields are shown as read, but the row is a
    // problem. The field it concerns, or -1.
    QString fault;
    int faultField = -1;
};

// A file of records read record by record in bounded pieces, so that a large file is
// walked twice (check, then add) without ever being held whole.
class CsvFile {
public:
    // Reads the file and finds its encoding (unless given), separator and quoting. Refuses
    // an empty or binary file, one without a header, and one that cannot be read. A file
    // that is not valid UTF-8 is read as UTF-8 when it begins with a byte-order mark or
    // holds valid UTF-8 characters elsewhere (its bad rows are problems), else as
    // Windows-1252.
    static db::Result<CsvFile> open(const QString& path,
                                    std::optional<TextEncoding> encoding = std::nullopt);
    static db::Result<CsvFile> fromBytes(QByteArray bytes, const QString& name,
                                         std::optional<TextEncoding> encoding = std::nullopt);

    const QStringList& header() const { return header_; }
    TextEncoding encoding() const { return encoding_; }
    // The encodings the file may be read in: UTF-8, Windows-1252, and UTF-16 where the
    // file begins with its byte-order mark.
    std::vector<TextEncoding> possibleEncodings() const;
    // Whether the file is valid UTF-8 throughout.
    bool validUtf8() const { return validUtf8_; }
    QChar separator() const { return separator_; }
    bool quoted() const { return quoted_; }
    QString name() const { return name_; }
    // The file read; empty for bytes held.
    QString path() const { return path_; }

    // Walks the rows below the header. next() gives nothing at the end; an error ends
    // the walk (an unclosed quote, an overlong record, a file that can no longer be read).
    class Reader {
    public:
        Reader(Reader&&) noexcept;
        Reader& operator=(Reader&&) noexcept;
        ~Reader();
        db::Result<std::optional<CsvRecord>> next();

    private:
        friend class CsvFile;
        struct Stream;
        explicit Reader(const CsvFile& file);
        // Reads the next piece of the file behind what is left of the buffer.
        db::Status readMore();
        const CsvFile* file_;
        std::unique_ptr<Stream> stream_;
        QByteArray buffer_;
        qsizetype position_ = 0;
        bool atEnd_ = false;
        int row_ = 1;
        std::optional<db::Error> failure_;
    };
    // From the header on: the header is the first record.
    Reader records() const { return Reader(*this); }
    // The rows below the header.
    Reader rows() const;

private:
    // Finds the encoding (unless given), the separator and the header from the file's
    // first bytes and one walk over them.
    db::Status settle(QIODevice& device, std::optional<TextEncoding> given);

    QString path_;      // the file read, or
    QByteArray bytes_;  // the bytes held (fromBytes)
    QString name_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    std::optional<TextEncoding> mark_;  // the byte-order mark the file begins with
    qsizetype markSize_ = 0;            // skipped whatever the encoding read
    bool validUtf8_ = true;
    char separator_ = ',';
    bool quoted_ = false;
    QStringList header_;
};

}  // namespace vt::exchange
