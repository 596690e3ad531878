// A file brought to the import: the input is the file's bytes, read in every encoding the
// program offers for it. Whatever the bytes, the file is refused with a message or read
// record by record to its end (or to an error that then stays); a record that reads cleanly
// holds no NUL; and a record written back by
// the export's own field writer reads back the same.

#include "FuzzSupport.h"
#include "exchange/Csv.h"

namespace {

using vt::exchange::CsvFile;
using vt::exchange::CsvRecord;

void checkRecord(const CsvRecord& record, int expectedRow) {
    if (record.row != expectedRow) vt::fuzz::finding("rows are not counted one by one", {});
    if (!record.fault.isEmpty()) {
        if (record.faultField < 0 || record.faultField >= record.fields.size()) {
            vt::fuzz::finding("a fault names no field of its record", record.fault);
        }
        return;
    }
    for (const QString& field : record.fields) {
        if (field.contains(QChar(0))) vt::fuzz::finding("a clean field holds a NUL", field);
    }
}

// The fields written as the export writes them read back as they were.
void checkRoundTrip(const QStringList& fields, char separator) {
    if (separator != ',' || fields.isEmpty()) return;
    QByteArray line = "h\r\n";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QByteArray field;
        vt::exchange::appendCsvField(field, fields[i].toUtf8());
        line += (i > 0 ? "," : "") + field;
    }
    line += "\r\n";
    const auto again =
        CsvFile::fromBytes(line, QStringLiteral("again.csv"), vt::exchange::TextEncoding::Utf8);
    if (!again) return;  // a header-only or blank record has nothing to compare
    CsvFile::Reader rows = again->rows();
    const auto record = rows.next();
    if (record && record->has_value() && record->value().fault.isEmpty() &&
        !record->value().fields.isEmpty() && record->value().fields != fields) {
        vt::fuzz::finding("a record written back reads otherwise", fields.join(u'|'));
    }
}

void walk(const CsvFile& file) {
    CsvFile::Reader rows = file.rows();
    int row = 2;
    for (int i = 0; i < 100000; ++i) {
        const auto record = rows.next();
        if (!record) {
            if (rows.next().ok()) vt::fuzz::finding("an error of the walk did not stay", {});
            return;
        }
        if (!record->has_value()) return;
        checkRecord(record->value(), row++);
        checkRoundTrip(record->value().fields, file.separator().toLatin1());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = vt::fuzz::bytesOf(data, size);
    const auto found = CsvFile::fromBytes(bytes, QStringLiteral("in.csv"));
    if (!found) return 0;
    walk(*found);
    for (vt::exchange::TextEncoding encoding : found->possibleEncodings()) {
        const auto file = CsvFile::fromBytes(bytes, QStringLiteral("in.csv"), encoding);
        if (file) walk(*file);
    }
    return 0;
}
