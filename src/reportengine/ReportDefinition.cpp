/*
 * Reads a report definition file, a line-based text of keywords and values, into a
 * ReportDefinition. readReportDefinition checks the file on disk and hands its text to
 * parseReportDefinition, which runs a DefinitionReader. The reader splits each line into a keyword
 * and words, requires the first meaningful line to be the magic word and version, and passes every
 * later keyword to a handler that fills definition_. The first handler message stops the read with
 * an error naming the file and the line. Order matters: the table comes before the columns, and
 * each total comes after its column.
 */
#include "reportengine/ReportDefinition.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "data/ReportTables.h"
#include "db/Lexer.h"

namespace vt::reportengine {

namespace {

const QString kMagic = QStringLiteral("vintrove-report");
constexpr int kVersion = 1;
// The upper bound for column widths and margins; margins are further held to 50 millimetres.
constexpr double kMostMillimetres = 500;

// A word a keyword takes, and what it stands for.
template <typename Value>
struct Word {
    const char* word;
    Value value;
};

// Lookups compare lowercased input against these spellings, so they must stay in lower case.
constexpr Word<PaperChoice> kPapers[] = {
    {"locale", PaperChoice::Locale}, {"a4", PaperChoice::A4}, {"letter", PaperChoice::Letter}};
constexpr Word<QPageLayout::Orientation> kOrientations[] = {{"landscape", QPageLayout::Landscape},
                                                            {"portrait", QPageLayout::Portrait}};
constexpr Word<ColumnFormat> kFormats[] = {{"text", ColumnFormat::Text},
                                           {"number", ColumnFormat::Number},
                                           {"money", ColumnFormat::Money},
                                           {"date", ColumnFormat::Date}};

// What `text` stands for among `words`, without regard to case; nothing for a word not there.
template <typename Value, size_t count>
std::optional<Value> valueOfWord(const QString& text, const Word<Value> (&words)[count]) {
    // Lowercasing the input makes "A4", "a4" and "A4" in any case give PaperChoice::A4.
    const QString lower = text.toLower();
    for (const Word<Value>& word : words) {
        if (lower == QLatin1String(word.word)) return word.value;
    }
    return std::nullopt;
}

struct Line {
    int number = 0;
    QString keyword;
    QString rest;        // everything after the keyword, trimmed
    // Quoted words lose their quotes here, so the handlers see a heading such as "Year made" as
    // one value.
    QStringList values;  // rest split into words and quoted texts
};

// Splits the words of a line: blanks separate them; a text in double quotes is one word,
// a quote inside written twice. Nothing when a quote is not closed.
std::optional<QStringList> splitWords(const QString& text) {
    // A quote opens a quoted word only at the start of a word: in ab"c the quote stays an ordinary
    // character. "" yields an empty word, and a closing quote also ends the word, so "a"b gives
    // the two words a and b.
    QStringList words;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        QString word;
        if (text[i] != u'"') {
            while (i < text.size() && !text[i].isSpace()) word += text[i++];
            words << word;
            continue;
        }
        ++i;
        for (;;) {
            // Running out of text inside quotes makes the whole line unreadable.
            if (i >= text.size()) return std::nullopt;
            if (text[i] == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    word += u'"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            word += text[i++];
        }
        words << word;
    }
    return words;
}

class DefinitionReader {
public:
    explicit DefinitionReader(QString fileName) : fileName_(std::move(fileName)) {}

    db::Result<ReportDefinition> read(const QString& text) {
        // Lines are split on '\n' only, but trimming strips a trailing '\r' as well, so files with
        // CRLF line ends read alike.
        const QStringList lines = text.split(u'\n');
        bool sawMagic = false;
        for (int n = 0; n < lines.size(); ++n) {
            const QString trimmed = lines[n].trimmed();
            // Blank lines and # comments are skipped everywhere, even before the magic line.
            if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
            Line line;
            // Line numbers count the skipped lines too, so they match what an editor shows.
            line.number = n + 1;
            const qsizetype blank = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
            line.keyword = blank < 0 ? trimmed : trimmed.left(blank);
            line.rest = blank < 0 ? QString() : trimmed.mid(blank).trimmed();
            const std::optional<QStringList> words = splitWords(line.rest);
            // Words are split before the magic check, so an unclosed quote on the first line is
            // reported as such.
            if (!words) return fault(line, QStringLiteral("a quoted text is not closed"));
            line.values = *words;
            if (!sawMagic) {
                // The magic line must be the exact keyword, with case, followed by a single word
                // equal to the version: "vintrove-report 1" passes, while "vintrove-report 1 x"
                // and "Vintrove-report 1" fail.
                if (line.keyword != kMagic || line.values != QStringList{QString::number(kVersion)})
                    return fault(line, QStringLiteral("the file does not begin with \"%1 %2\"")
                                           .arg(kMagic)
                                           .arg(kVersion));
                sawMagic = true;
                continue;
            }
            if (std::optional<QString> problem = apply(line)) return fault(line, *problem);
        }
        // Reached only when every line was blank or a comment.
        if (!sawMagic) return error(QStringLiteral("the file is empty"));
        if (definition_.columns.empty()) return error(QStringLiteral("it names no column"));
        return definition_;
    }

private:
    // Every fault found by the reader is an ErrSyntax that names the file.
    db::Error error(const QString& what) const {
        return {db::ErrSyntax,
                QStringLiteral("The report file %1 cannot be used: %2. Reinstall the program's "
                               "report files.")
                    .arg(fileName_, what)};
    }

    db::Error fault(const Line& line, const QString& what) const {
        return error(QStringLiteral("line %1: %2").arg(line.number).arg(what));
    }

    std::optional<QString> apply(const Line& line) {
        using Handler = std::optional<QString> (DefinitionReader::*)(const Line&);
        // Keywords are lowercased before lookup, so settings can be written in any case.
        static const std::map<QString, Handler> handlers = {
            {QStringLiteral("database"), &DefinitionReader::database},
            {QStringLiteral("table"), &DefinitionReader::table},
            {QStringLiteral("paper"), &DefinitionReader::paper},
            {QStringLiteral("orientation"), &DefinitionReader::orientation},
            {QStringLiteral("margin"), &DefinitionReader::margin},
            {QStringLiteral("font"), &DefinitionReader::font},
            {QStringLiteral("formula"), &DefinitionReader::formula},
            {QStringLiteral("selection"), &DefinitionReader::selection},
            {QStringLiteral("sort"), &DefinitionReader::sort},
            {QStringLiteral("group"), &DefinitionReader::group},
            {QStringLiteral("column"), &DefinitionReader::column},
            {QStringLiteral("total"), &DefinitionReader::total},
        };
        const auto handler = handlers.find(line.keyword.toLower());
        if (handler == handlers.end())
            return QStringLiteral("\"%1\" is not a setting of a report file")
                .arg(db::visibleText(line.keyword));
        return (this->*(handler->second))(line);
    }

    // Used by handlers that take a fixed number of words; form shows how the setting is written.
    static std::optional<QString> expectCount(const Line& line, qsizetype count, const char* form) {
        if (line.values.size() == count) return std::nullopt;
        return QStringLiteral("\"%1\" is written %2")
            .arg(db::visibleText(line.keyword), QLatin1String(form));
    }

    std::optional<QString> database(const Line& line) {
        if (auto bad = expectCount(line, 1, "database FILE")) return bad;
        const QString name = line.values[0];
        // Only a bare file name is accepted: any path separator, or "..", is refused.
        if (name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..")) {
            return QStringLiteral("the database must be a file beside the report file");
        }
        definition_.databaseFile = name;
        return std::nullopt;
    }

    // The columns and totals are checked against the table, so it is named before them.
    std::optional<QString> table(const Line& line) {
        if (auto bad = expectCount(line, 1, "table NAME")) return bad;
        const data::ReportTable* table = data::findReportTable(line.values[0]);
        if (!table) {
            return QStringLiteral("the cellar has no table \"%1\" that a report can read")
                .arg(db::visibleText(line.values[0]));
        }
        // A table named after the first column is refused; a second table line before any column
        // replaces the first.
        if (!definition_.columns.empty())
            return QStringLiteral("the table is named before the columns");
        // Keeps the catalog's spelling of the table and not the text as typed.
        definition_.table = table->catalog.table;
        return std::nullopt;
    }

    std::optional<QString> paper(const Line& line) {
        if (auto bad = expectCount(line, 1, "paper locale, paper A4 or paper Letter")) return bad;
        const std::optional<PaperChoice> paper = valueOfWord(line.values[0], kPapers);
        if (!paper) {
            return QStringLiteral("paper is locale, A4 or Letter, not \"%1\"")
                .arg(db::visibleText(line.values[0]));
        }
        definition_.paper = *paper;
        return std::nullopt;
    }

    std::optional<QString> orientation(const Line& line) {
        if (auto bad = expectCount(line, 1, "orientation landscape or orientation portrait"))
            return bad;
        const std::optional<QPageLayout::Orientation> orientation =
            valueOfWord(line.values[0], kOrientations);
        if (!orientation) return QStringLiteral("orientation is landscape or portrait");
        definition_.orientation = *orientation;
        return std::nullopt;
    }

    // least is the lowest value allowed; every caller shares the same upper bound.
    static std::optional<double> millimetres(const QString& text, double least) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || value < least || value > kMostMillimetres) return std::nullopt;
        return value;
    }

    std::optional<QString> margin(const Line& line) {
        if (auto bad = expectCount(line, 1, "margin MILLIMETRES")) return bad;
        const std::optional<double> value = millimetres(line.values[0], 0);
        // The margin passes the general range first and is then held to 50.
        if (!value || *value > 50) return QStringLiteral("the margin is 0 to 50 millimetres");
        definition_.marginMillimetres = *value;
        return std::nullopt;
    }

    std::optional<QString> font(const Line& line) {
        if (auto bad = expectCount(line, 2, "font \"FAMILY\" POINTS")) return bad;
        bool ok = false;
        // The family is quoted so it can hold blanks; the size must parse as a number from 5 to
        // 24.
        const double points = line.values[1].toDouble(&ok);
        if (!ok || points < 5 || points > 24)
            return QStringLiteral("the font size is 5 to 24 points");
        definition_.fontFamily = line.values[0];
        definition_.fontPoints = points;
        return std::nullopt;
    }

    std::optional<QString> formula(const Line& line) {
        if (auto bad = expectCount(line, 2, "formula NAME \"VALUE\"")) return bad;
        // A name given again replaces the earlier value, as setFormula shows.
        definition_.setFormula(line.values[0], line.values[1]);
        return std::nullopt;
    }

    std::optional<QString> selection(const Line& line) {
        // Takes the raw rest of the line and not the split words, so the quotes stay as typed for
        // the formula parser; nothing is checked here, and an empty line leaves the selection
        // empty.
        definition_.selection = line.rest;
        return std::nullopt;
    }

    std::optional<QString> sort(const Line& line) {
        if (auto bad = expectCount(line, 1, "sort +{cabernet.FIELD} or sort -{cabernet.FIELD}"))
            return bad;
        // Sort fields are kept as text in file order; they are not parsed here.
        definition_.sortFields << line.values[0];
        return std::nullopt;
    }

    std::optional<QString> group(const Line& line) {
        if (auto bad = expectCount(line, 1, "group first-sort, group month or group none"))
            return bad;
        const QString value = line.values[0].toLower();
        const bool month = value == QLatin1String("month");
        if (value != QLatin1String("first-sort") && !month && value != QLatin1String("none"))
            return QStringLiteral("group is first-sort, month or none");
        // Grouping by month implies grouping by the first sort: "month" sets both flags,
        // "first-sort" only the first, and "none" clears both.
        definition_.groupByFirstSort = month || value == QLatin1String("first-sort");
        definition_.groupByMonth = month;
        return std::nullopt;
    }

    // Looks up the table that definition_ names at the time of each call, so columns and totals
    // use the table given before them.
    const db::Catalog& catalog() const { return data::findReportTable(definition_.table)->catalog; }

    std::optional<QString> fieldProblem(const QString& field) const {
        if (catalog().column(field).isEmpty())
            return QStringLiteral("the cellar has no field \"%1\"").arg(db::visibleText(field));
        return std::nullopt;
    }

    std::optional<QString> column(const Line& line) {
        if (auto bad =
                expectCount(line, 4, "column FIELD \"HEADING\" MILLIMETRES text|number|money|date"))
            return bad;
        if (auto bad = fieldProblem(line.values[0])) return bad;
        ReportColumn column;
        // Stores the catalog's spelling of the field, so totals can compare fields exactly.
        column.field = catalog().column(line.values[0]);
        column.heading = line.values[1];
        const std::optional<double> width = millimetres(line.values[2], 5);
        if (!width) return QStringLiteral("a column is 5 to 500 millimetres wide");
        column.widthMillimetres = *width;
        const std::optional<ColumnFormat> format = valueOfWord(line.values[3], kFormats);
        if (!format) return QStringLiteral("a column's format is text, number, money or date");
        column.format = *format;
        // Text and date columns align left; number and money columns align right.
        const bool words =
            column.format == ColumnFormat::Text || column.format == ColumnFormat::Date;
        column.alignment = words ? Qt::AlignLeft : Qt::AlignRight;
        definition_.columns.push_back(column);
        return std::nullopt;
    }

    std::optional<QString> total(const Line& line) {
        if (auto bad = expectCount(line, 1, "total FIELD")) return bad;
        if (auto bad = fieldProblem(line.values[0])) return bad;
        const QString field = catalog().column(line.values[0]);
        // A total must match the field of a column given earlier, so a total line before its
        // column fails.
        const bool shown = std::any_of(definition_.columns.begin(), definition_.columns.end(),
                                       [&](const ReportColumn& c) { return c.field == field; });
        if (!shown)
            return QStringLiteral("the total of %1 needs a column of its own, given before it")
                .arg(field);
        definition_.totals.push_back({field});
        return std::nullopt;
    }

    QString fileName_;
    ReportDefinition definition_;
};

}  // namespace

// Names match without regard to case; an unknown name gives an empty string.
QString ReportDefinition::formula(const QString& name) const {
    for (const auto& [key, value] : formulas) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

// Replacing in place keeps the formulas in the order of their first appearance.
void ReportDefinition::setFormula(const QString& name, const QString& value) {
    for (auto& [key, old] : formulas) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            old = value;
            return;
        }
    }
    formulas.emplace_back(name, value);
}

db::Result<ReportDefinition> parseReportDefinition(const QString& text, const QString& fileName) {
    return DefinitionReader(fileName).read(text);
}

namespace {
// Far above any report file (the program's are a few kilobytes).
constexpr qint64 kLargestReportFile = 1024 * 1024;
}  // namespace

// Checks in turn that the file exists, is a regular file within the size limit and opens. Only
// then is the file read and parsed.
db::Result<ReportDefinition> readReportDefinition(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists()) {
        return db::Error{db::ErrFileNotFound,
                         QStringLiteral("The report file %1 is missing from the program folder. "
                                        "Reinstall the program's report files.")
                             .arg(name)};
    }
    // Only a regular file of a report's size is read: a device or a pipe under the name
    // would give no end, or no first byte, and the read would never finish.
    const QFileInfo info(path);
    if (!info.isFile()) {
        return db::Error{db::ErrSyntax,
                         QStringLiteral("The report file %1 cannot be used: it is not a "
                                        "regular file. Reinstall the program's report files.")
                             .arg(name)};
    }
    if (info.size() > kLargestReportFile) {
        return db::Error{db::ErrSyntax,
                         QStringLiteral("The report file %1 cannot be used: it is larger than "
                                        "any report file (%2 bytes). Reinstall the program's "
                                        "report files.")
                             .arg(name)
                             .arg(info.size())};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return db::Error{
            db::ErrFileNotFound,
            QStringLiteral("The report file %1 cannot be read: %2.").arg(name, file.errorString())};
    }
    // At most one byte beyond the limit is read, so the read stays bounded even if the size has
    // changed since it was checked.
    const QByteArray bytes = file.read(kLargestReportFile + 1);
    // A NUL byte marks the file as something other than text, and it is refused before any
    // parsing.
    if (bytes.contains('\0')) {
        return db::Error{db::ErrSyntax,
                         QStringLiteral("The report file %1 cannot be used: it is not a text "
                                        "file. Reinstall the program's report files.")
                             .arg(name)};
    }
    // The bytes are decoded as UTF-8.
    return parseReportDefinition(QString::fromUtf8(bytes), name);
}

}  // namespace vt::reportengine
