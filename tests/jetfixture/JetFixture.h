#pragma once

// Writes small Jet 3 (Access 97) and Jet 4 (Access 2000-2003) database files for the tests,
// page by page after the format notes of mdbtools: a catalog, tables of chosen column types
// and rows, memo values on long-value pages, no indexes. Only what the conversion of an old
// cellar reads; no implementation of the old engine.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vt::jetfixture {

enum class JetVersion { Jet3, Jet4 };

// The column types of the format, by their numbers in a table definition.
enum class JetType : unsigned char {
    YesNo = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Text = 0x0A,
    Memo = 0x0C,
};

struct JetColumn {
    QString name;
    JetType type = JetType::Text;
    int length = 255;  // characters, for text
};

// A value as text: numbers with '.', dates "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss", yes/no as
// "1"/"0"/"true"/"false"; nothing is NULL.
using JetValue = std::optional<QString>;
using JetRow = QList<JetValue>;

struct JetTable {
    QString name;
    QList<JetColumn> columns;
    QList<JetRow> rows;
};

struct JetDatabase {
    JetVersion version = JetVersion::Jet4;
    QList<JetTable> tables;
    QStringList queries;       // names of stored queries listed in the catalog
    unsigned int pageKey = 0;  // non-zero: every page but the first is encoded with it
    QString password;          // kept in the header, as a protected database has it
    bool compressText = true;  // Jet 4: text of one-byte characters stored compressed
};

// Writes the database; a message when a value does not fit its column or the file cannot
// be written.
std::optional<QString> writeJetDatabase(const QString& path, const JetDatabase& database);

// The table `cabernet` of the earlier cellar program, with the column types it is known
// to have had: text, currency, integers, a date and a memo.
QList<JetColumn> cellarJetColumns();
// The three stored queries of that program's cellar.
QStringList cellarJetQueries();

// The earlier program's cellar with four bottles that carry what a conversion must keep:
// accents and code-page punctuation, NULLs, cents, a purchase date with a time of day, a
// memo longer than a page, and totals in the file that disagree with cost and stock.
JetDatabase sampleJetCellar(JetVersion version);
// The memo of the first sample bottle.
QString sampleLongNote();

// Reads a CSV file of the cellar's export columns (a header line naming the columns,
// then one bottle a line) into the rows of `cabernet` with the columns above; columns the
// header lacks stay NULL, an empty field is NULL.
std::optional<QString> readCellarCsv(const QString& path, JetTable& table);

}  // namespace vt::jetfixture
