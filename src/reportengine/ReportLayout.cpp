/*
 * Lays out a report's bottles as pages of positioned texts, rules and boxes, all in points and
 * without any window. A Layouter behind PageLayouter is fed one row at a time through addRow, then
 * finish. It keeps the page being filled and the vertical position y_, and starts a new page when
 * a row, heading or total would run into the foot. Each finished page goes to a sink. A change in
 * a row's group key closes a subtotal and opens a heading, while running sums feed the subtotals
 * and the grand total. In counting mode only the positions advance, so pagesBegun gives the page
 * count, and a checkpoint keeper can record where each page began for resumeFrom.
 */
#include "reportengine/ReportLayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "data/LocaleDates.h"
#include "data/Money.h"
#include "db/BoundField.h"

namespace vt::reportengine {

namespace {

// There are 72 points to the inch and 25.4 millimetres to the inch, so a 12 mm margin is about 34
// points.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;
constexpr double kPadding = 2;        // between a column's edge and its text
constexpr double kLineSpacing = 1.3;  // line height as a multiple of the font size
// A body cell wraps to at most this many lines. Anything beyond the last line is cut short with an
// ellipsis.
constexpr int kMostLinesPerCell = 3;
// Texts are fitted into a little less than their box: a screen with coarse hinting draws
// a text somewhat wider than it measures, and the box must still hold it whole.
constexpr double kFitShare = 0.96;
// Texts are measured at ten times 72 dpi, so a point is ten device pixels and the
// measures do not suffer from rounding to whole pixels.
constexpr int kMeasureScale = 10;

const QString kContinued = QStringLiteral(" (continued)");
const QString kBlankGroup = QStringLiteral("(blank)");

// Measures texts in points, in the report's font, without any window.
class TextMeter {
public:
    // The widths of the figure characters are measured once here, so width() can add them up
    // without asking the font again for each figure.
    TextMeter(const QString& family, double points, bool bold)
        : metrics_(font(family, points, bold), device()) {
        for (char c : kFigureCharacters) {
            figureWidths_[size_t(c)] = metrics_.horizontalAdvance(QChar(c)) / kMeasureScale;
        }
    }

    // Most texts of a report are figures or repeat from row to row (wineries, types, bins):
    // figures are summed from the widths of their characters, other texts measured once.
    // Long texts are rare and would fill the memory, so they are measured each time.
    double width(QStringView text) const {
        // Empty text passes the figure test as well and measures 0.
        if (isFigure(text)) {
            double sum = 0;
            for (QChar c : text) sum += figureWidths_[c.unicode()];
            return sum;
        }
        if (text.size() > kLongestRemembered) return measured(text);
        const QString key = text.toString();
        const auto known = widths_.constFind(key);
        if (known != widths_.constEnd()) return *known;
        // When full, the cache is emptied whole rather than pruned.
        if (widths_.size() >= kMostRemembered) widths_.clear();
        const double result = measured(text);
        widths_.insert(key, result);
        return result;
    }

    QString elided(const QString& text, double width) const {
        // The box is narrowed by kFitShare and scaled to the measuring device, which counts ten
        // pixels per point.
        return metrics_.elidedText(text, Qt::ElideRight, width * kFitShare * kMeasureScale);
    }

    // The text broken into lines no wider than width: at blanks where it can, inside a
    // word too long for a line otherwise; the last of mostLines cut short with "...".
    // One pass that stops at the last line, measuring no more than a line at a time, so
    // the longest value a box holds costs no more than a line of it.
    QStringList wrapped(const QString& text, double boxWidth, int mostLines) const {
        const double width = boxWidth * kFitShare;
        // A short text is measured through the cache. A long one goes through fitting, which stops
        // measuring once the box is full instead of measuring the whole text.
        const bool whole = text.size() <= kLongestRemembered ? this->width(text) <= width
                                                             : fitting(text, width) == text.size();
        if (whole) return {text};
        QStringList lines;
        qsizetype from = 0;
        // Blanks between lines are skipped. A text that ends in blanks therefore ends the loop
        // without adding an empty line.
        while ((from = afterBlanks(text, from)) < text.size()) {
            if (lines.size() == mostLines) {
                // More follows the last line: a little of it shows the line is cut short.
                const QStringView more = QStringView(text).mid(from);
                lines.last() = elided(
                    lines.last() + u' ' + more.left(fitting(more, width) + 1).toString(), boxWidth);
                break;
            }
            lines << nextLine(text, from, width);
        }
        return lines;
    }

private:
    double measured(QStringView text) const {
        // Pixels of the measuring device are divided back into points.
        return metrics_.horizontalAdvance(text.toString()) / kMeasureScale;
    }

    static qsizetype afterBlanks(const QString& text, qsizetype from) {
        while (from < text.size() && text[from] == u' ') ++from;
        return from;
    }

    // How many characters at the start of text fit in width, found from the widths of
    // the characters and then set right by measuring that part as a whole (kerning).
    qsizetype fitting(QStringView text, double room) const {
        qsizetype count = 0;
        double sum = 0;
        while (count < text.size()) {
            sum += metrics_.horizontalAdvance(text[count]) / kMeasureScale;
            if (sum > room) break;
            ++count;
        }
        while (count > 0 && measured(text.left(count)) > room) --count;
        while (count < text.size() && measured(text.left(count + 1)) <= room) ++count;
        // A character outside the first plane stays whole.
        if (count > 0 && count < text.size() && text[count - 1].isHighSurrogate()) --count;
        // The result is 0 when not even the first character fits. nextLine still takes one
        // character in that case, so every line moves on.
        return count;
    }

    // The line that starts at from (a word), its words joined by one blank; from is left
    // where the next line starts. A word too long for a line alone is broken.
    QString nextLine(const QString& text, qsizetype& from, double width) const {
        QString line;
        while (from < text.size()) {
            const qsizetype start = afterBlanks(text, from);
            if (start >= text.size()) break;
            qsizetype end = text.indexOf(u' ', start);
            if (end < 0) end = text.size();
            const QStringView word = QStringView(text).mid(start, end - start);
            const qsizetype fits = fitting(word, width);
            if (line.isEmpty() && fits < word.size()) {
                // A word too long for an empty line is cut at what fits. At least one character is
                // taken even when none fits, so a box narrower than any character still advances.
                from = start + std::max<qsizetype>(fits, 1);
                return word.left(std::max<qsizetype>(fits, 1)).toString();
            }
            // A word that fits no line on its own and is not first ends this line. It then starts
            // the next line, where the branch above breaks it.
            if (fits < word.size()) break;
            const QString candidate =
                line.isEmpty() ? word.toString() : line + u' ' + word.toString();
            // The joined line is measured as a whole, because the blank and the kerning between
            // words change its width compared with the sum of its parts.
            if (this->width(candidate) > width) break;
            line = candidate;
            // from moves past a word only once the word is taken. A word that does not fit stays
            // for the next line.
            from = end;
        }
        return line;
    }

    static QFont font(const QString& family, double points, bool bold) {
        QFont result(family);
        result.setPointSizeF(points);
        result.setBold(bold);
        return result;
    }

    static QPaintDevice* device() {
        // The image is 1 by 1 pixel at 720 dots per inch, about 28346 dots per metre, so metrics
        // come in tenths of a point. It is made once and shared by every meter.
        static QImage reference = [] {
            QImage image(1, 1, QImage::Format_RGB32);
            const int dotsPerMetre = int(72.0 * kMeasureScale / 0.0254 + 0.5);
            image.setDotsPerMeterX(dotsPerMetre);
            image.setDotsPerMeterY(dotsPerMetre);
            return image;
        }();
        return &reference;
    }

    static bool isFigure(QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) {
            // Only ASCII characters from kFigureCharacters qualify. The check against 0 is needed
            // because strchr would also match the string's terminating NUL.
            return c.unicode() < 128 && std::strchr(kFigureCharacters, char(c.unicode())) &&
                   c.unicode() != 0;
        });
    }

    static constexpr const char kFigureCharacters[] = "0123456789+-.,";

    static constexpr qsizetype kMostRemembered = 20'000;
    static constexpr qsizetype kLongestRemembered = 256;

    QFontMetricsF metrics_;
    // Indexed by ASCII code. Only the entries for the figure characters are filled.
    std::array<double, 128> figureWidths_{};
    mutable QHash<QString, double> widths_;
};

struct ColumnPlace {
    double left = 0;
    double width = 0;
};

// Only values held as integers or doubles count as numbers. A number held as text does not.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

// A total adds 0 for a value that is neither a number nor text that reads as one, such as an empty
// field.
double amountOf(const QVariant& value) {
    if (isNumber(value)) return value.toDouble();
    bool ok = false;
    const double amount = value.toString().toDouble(&ok);
    return ok ? amount : 0;
}

QString storedText(const QVariant& value) {
    return isNumber(value) ? db::displayText(value) : value.toString();
}

}  // namespace

// The whole state of one layout: the page being filled, its index, y_ measured from the paper's
// top in points, the open group and the running sums. PageLayouter only forwards calls to it.
class PageLayouter::Layouter {
public:
    // The order of steps matters. frame_ gives the paper size that placeColumns reads through
    // contentWidth, and startPage needs lineHeight_ and the placed columns. Page 0 is therefore
    // open as soon as the layouter exists. heading_ is 5 points larger than the body, as
    // pointsOf(Heading) also assumes.
    Layouter(const ReportDefinition& definition, const QString& groupField,
             const LayoutSettings& settings, Mode mode)
        : definition_(definition),
          groupField_(groupField),
          settings_(settings),
          mode_(mode),
          body_(definition.fontFamily, definition.fontPoints, false),
          bold_(definition.fontFamily, definition.fontPoints, true),
          heading_(definition.fontFamily, definition.fontPoints + 5, true),
          frame_(reportFrame(definition, settings)) {
        lineHeight_ = definition.fontPoints * kLineSpacing;
        placeColumns();
        findTotalColumns();
        startPage();
    }

    const ReportDocument& frame() const { return frame_; }
    void setPageCount(int count) { pageCount_ = count; }
    void setSink(PageSink sink) { sink_ = std::move(sink); }
    void setCheckpointKeeper(std::function<void(int, const LayoutCheckpoint&)> keeper) {
        keeper_ = std::move(keeper);
    }
    bool stopped() const { return stopped_; }
    int pagesBegun() const { return pageIndex_ + 1; }

    void resumeFrom(const LayoutCheckpoint& checkpoint) {
        // Restores the state kept when a page began, so layout can carry on without replaying
        // earlier pages. anyRows_ is true whenever rows came before the checkpoint. The page under
        // way starts with no texts.
        rowsSeen_ = checkpoint.row;
        anyRows_ = checkpoint.row > 0;
        pageIndex_ = checkpoint.page;
        y_ = checkpoint.y;
        group_ = checkpoint.group;
        groupSums_ = checkpoint.groupSums;
        grandSums_ = checkpoint.grandSums;
        page_ = Page{};
    }

    void addRow(const std::vector<QVariant>& row) {
        if (stopped_) return;
        // Records the state as it stood before this row, so a page that this row opens can be
        // resumed by laying the row out again.
        if (keeper_) keepRowStart();
        anyRows_ = true;
        // A group opens on the first row and whenever the key changes, compared without regard to
        // case. The first spelling of the key is the one that heads the group and labels its
        // total.
        if (grouped() && (!group_ || groupKey(row).compare(*group_, Qt::CaseInsensitive) != 0)) {
            if (group_) subtotal(*group_);
            group_ = groupKey(row);
            groupHeading(*group_, false);
        }
        bottle(row, group_);
        ++rowsSeen_;
    }

    void finish() {
        if (stopped_) return;
        // With no rows at all, the no-records message stands in for the totals. Otherwise the last
        // group's subtotal comes before the grand total.
        if (!anyRows_) {
            noRecords();
        } else {
            if (group_) subtotal(*group_);
            grandTotal();
        }
        closePage();
    }

    PageText foot(int index, int count) const {
        // The foot is one line high, centred, standing on the bottom margin.
        const double top = paper().height() - margin() - lineHeight_;
        return {QRectF(margin(), top, contentWidth(), lineHeight_),
                QStringLiteral("Page %1 of %2").arg(index + 1).arg(count), Qt::AlignHCenter,
                TextStyle::Body};
    }

private:
    double margin() const { return definition_.marginMillimetres * kPointsPerMillimetre; }
    QSizeF paper() const { return frame_.pageSizePoints(); }
    double contentWidth() const { return paper().width() - 2 * margin(); }
    // Two lines above the bottom margin: one line for the foot and one as a gap above it.
    double bodyBottom() const { return paper().height() - margin() - 2 * lineHeight_; }
    bool grouped() const { return !groupField_.isEmpty(); }
    // A counting pass measures what a page holds but builds none of its texts.
    bool building() const { return mode_ == Mode::Pages; }

    void placeColumns() {
        double total = 0;
        for (const ReportColumn& column : definition_.columns) total += column.widthMillimetres;
        // The widths are proportions: the columns fill the paper's width, A4 or Letter.
        const double scale = contentWidth() / (total * kPointsPerMillimetre);
        double left = margin();
        for (const ReportColumn& column : definition_.columns) {
            const double width = column.widthMillimetres * kPointsPerMillimetre * scale;
            places_.push_back({left, width});
            left += width;
        }
    }

    void findTotalColumns() {
        for (const ReportTotal& total : definition_.totals) {
            for (size_t c = 0; c < definition_.columns.size(); ++c) {
                // A total whose field is in no column adds nothing. A field shown in two columns
                // is totalled under both. The sums get one slot for each entry of totalColumns_.
                if (definition_.columns[c].field == total.field) totalColumns_.push_back(c);
            }
        }
        groupSums_.assign(totalColumns_.size(), 0);
        grandSums_.assign(totalColumns_.size(), 0);
    }

    void addText(QRectF box, const QString& text, Qt::Alignment alignment, TextStyle style) {
        page_.texts.push_back({box, text, alignment, style});
    }

    void addLine(double left, double right, double width = 0.5) {
        // Lines are drawn at y_. The counting pass leaves them out, but its callers still move y_
        // by the same amount.
        if (building()) page_.lines.push_back({QLineF(left, y_, right, y_), width});
    }

    void keepRowStart() {
        rowStart_.row = rowsSeen_;
        rowStart_.page = pageIndex_;
        rowStart_.y = y_;
        rowStart_.group = group_;
        rowStart_.groupSums = groupSums_;
        rowStart_.grandSums = grandSums_;
    }

    // The page laid out goes to the sink, with its foot when the count is known.
    void closePage() {
        // A counting pass hands no pages on. A sink that returns false stops the layout, and
        // addRow and finish do nothing after that.
        if (stopped_ || !building()) return;
        // The foot is added only after setPageCount. layOutReport adds the feet afterwards
        // instead.
        if (pageCount_) page_.texts.push_back(foot(pageIndex_, *pageCount_));
        if (sink_ && !sink_(pageIndex_, std::move(page_))) stopped_ = true;
        page_ = Page{};
    }

    // The heading and the date printed, then the column header.
    void startPage() {
        // Page 0, opened by the constructor, has nothing before it to close. The keeper hears of
        // every later page, together with the state kept at the start of the latest row.
        if (pageIndex_ >= 0) closePage();
        ++pageIndex_;
        if (pageIndex_ > 0 && keeper_) keeper_(pageIndex_, rowStart_);
        y_ = margin();
        // With 9-point type the heading is 14 points and takes 18.2. It is followed by 3 points of
        // space, a 1-point rule and 6 more points.
        const double headingHeight = frame_.pointsOf(TextStyle::Heading) * kLineSpacing;
        if (building()) pageHeading(headingHeight);
        y_ += headingHeight + 3;
        addLine(margin(), margin() + contentWidth(), 1);
        y_ += 6;
        columnHeader();
    }

    void pageHeading(double headingHeight) {
        const QString printed = QStringLiteral("Printed ") +
                                settings_.locale.toString(settings_.printed, QLocale::LongFormat);
        // The printed date is never elided, so its box is widened by 1/kFitShare to hold it the
        // way other boxes hold their texts, plus 4 points. The heading gets what is left less a
        // 12-point gap, and is elided to that width.
        const double printedWidth = body_.width(printed) / kFitShare + 4;
        const double headingWidth = contentWidth() - printedWidth - 12;
        addText(QRectF(margin(), y_, headingWidth, headingHeight),
                heading_.elided(settings_.heading, headingWidth), Qt::AlignLeft | Qt::AlignBottom,
                TextStyle::Heading);
        addText(QRectF(margin() + contentWidth() - printedWidth, y_, printedWidth, headingHeight),
                printed, Qt::AlignRight | Qt::AlignBottom, TextStyle::Body);
    }

    void columnHeader() {
        if (building()) {
            // The header frame is a line plus 2 points high, with its texts 1 point inside. y_
            // moves by the same amount in both passes, so pages break alike in each.
            page_.boxes.push_back({QRectF(margin(), y_, contentWidth(), lineHeight_ + 2)});
            for (size_t c = 0; c < places_.size(); ++c) {
                const ColumnPlace& place = places_[c];
                const double width = place.width - 2 * kPadding;
                addText(QRectF(place.left + kPadding, y_ + 1, width, lineHeight_),
                        bold_.elided(definition_.columns[c].heading, width),
                        definition_.columns[c].alignment | Qt::AlignVCenter, TextStyle::Bold);
            }
        }
        y_ += lineHeight_ + 2;
        addLine(margin(), margin() + contentWidth());
        y_ += 3;
    }

    // Starts a new page when what comes next would run into the foot of this one.
    bool makeRoom(double height) {
        // Returns whether the page was broken, so callers can repeat a group heading marked as
        // continued.
        if (y_ + height <= bodyBottom()) return false;
        startPage();
        return true;
    }

    void noRecords() {
        // The no-records text follows a blank line and may wrap to as many as 10 lines across the
        // full width.
        const QStringList lines = body_.wrapped(settings_.noRecords, contentWidth(), 10);
        y_ += lineHeight_;
        for (const QString& line : lines) {
            if (building()) {
                addText(QRectF(margin(), y_, contentWidth(), lineHeight_), line, Qt::AlignLeft,
                        TextStyle::Body);
            }
            y_ += lineHeight_;
        }
    }

    // The key is the row's last value, after the column values that bottle reads by index.
    QString groupKey(const std::vector<QVariant>& row) const { return row.back().toString(); }

    QString groupCaption() const {
        for (const ReportColumn& column : definition_.columns) {
            // Uses the heading of the column that shows the group field, or the field's own name
            // when no column shows it.
            if (column.field == groupField_) return column.heading;
        }
        return groupField_;
    }

    QString groupLabel(const QString& key) const {
        // An empty key, such as from a null field, is shown as (blank).
        if (key.isEmpty()) return kBlankGroup;
        return definition_.groupByMonth ? monthLabel(key) : key;
    }

    // "March 2024" for 2024-03, in the locale's words.
    QString monthLabel(const QString& key) const {
        const QDate first = QDate::fromString(key + QStringLiteral("-01"), Qt::ISODate);
        // A key that is not of the form year-month is shown as it stands.
        if (!first.isValid()) return key;
        return settings_.locale.standaloneMonthName(first.month()) + u' ' +
               QString::number(first.year());
    }

    void groupHeading(const QString& key, bool continued) {
        if (!continued) {
            // Asking for 3 lines of room keeps a new heading from standing alone at a page's foot:
            // the third-line gap, the heading and a one-line row fit. A continued heading comes
            // right after a page break, so it skips both the room check and the gap.
            makeRoom(3 * lineHeight_);
            y_ += lineHeight_ / 3;
        }
        if (building()) {
            // A month says itself; another group says which field it is a value of.
            const QString name = definition_.groupByMonth
                                     ? groupLabel(key)
                                     : groupCaption() + QStringLiteral(": ") + groupLabel(key);
            const QString text = name + (continued ? kContinued : QString());
            addText(QRectF(margin(), y_, contentWidth(), lineHeight_),
                    bold_.elided(text, contentWidth()), Qt::AlignLeft, TextStyle::Bold);
        }
        y_ += lineHeight_;
    }

    QString formatted(const QVariant& value, ColumnFormat format) const {
        // Null or invalid values print nothing, whatever the format.
        if (value.isNull() || !value.isValid()) return {};
        if (format == ColumnFormat::Money) {
            const QString stored = storedText(value);
            return stored.isEmpty() ? stored : data::reportAmountText(stored, settings_.locale);
        }
        if (format == ColumnFormat::Date) {
            const std::optional<QDate> date = data::fromStoredDate(value.toString());
            // A value that does not read as a stored date is printed as it stands.
            return date ? data::formatShortDate(*date, settings_.locale) : value.toString();
        }
        if (format == ColumnFormat::Text || !isNumber(value)) return value.toString();
        const double number = value.toDouble();
        // Integers go through the locale's toString for long integers. Doubles take the fewest
        // digits that give back the same value.
        if (value.typeId() != QMetaType::Double)
            return settings_.locale.toString(value.toLongLong());
        return settings_.locale.toString(number, 'g', QLocale::FloatingPointShortest);
    }

    void bottle(const std::vector<QVariant>& row, const std::optional<QString>& group) {
        // cells_ holds the row's wrapped lines between measuring them and placing them.
        cells_.resize(places_.size());
        int lines = 1;
        for (size_t c = 0; c < places_.size(); ++c) {
            const QString text = formatted(row[c], definition_.columns[c].format);
            cells_[c] = body_.wrapped(text, places_[c].width - 2 * kPadding, kMostLinesPerCell);
            lines = std::max(lines, int(cells_[c].size()));
        }
        // The tallest cell decides the row's height. A cell wrapped to 3 lines at 9 points needs
        // 35.1 points. If the row breaks the page, a grouped report first repeats its heading as
        // continued.
        if (makeRoom(lines * lineHeight_) && group) groupHeading(*group, true);
        if (building()) placeCells();
        y_ += lines * lineHeight_;
        // Sums are added in both passes, so a counting pass and a page pass reach the same totals
        // and page breaks.
        for (size_t t = 0; t < totalColumns_.size(); ++t) {
            const size_t c = totalColumns_[t];
            const double amount = amountOf(row[c]);
            groupSums_[t] += amount;
            grandSums_[t] += amount;
        }
    }

    void placeCells() {
        for (size_t c = 0; c < places_.size(); ++c) {
            for (qsizetype i = 0; i < cells_[c].size(); ++i) {
                // Lines left empty are not added as texts.
                if (cells_[c][i].isEmpty()) continue;
                addText(QRectF(places_[c].left + kPadding, y_ + double(i) * lineHeight_,
                               places_[c].width - 2 * kPadding, lineHeight_),
                        cells_[c][i], definition_.columns[c].alignment, TextStyle::Body);
            }
        }
    }

    // A line over the figures, a label left of the first of them, the figures under
    // their columns.
    void totalsLine(const QString& label, const std::vector<double>& sums, double rule) {
        if (totalColumns_.empty()) {
            if (building()) {
                addText(QRectF(margin(), y_, contentWidth(), lineHeight_),
                        bold_.elided(label, contentWidth()), Qt::AlignLeft, TextStyle::Bold);
            }
            y_ += lineHeight_;
            return;
        }
        // totalColumns_ follows the order of the totals, not of the columns, so the leftmost total
        // column has to be searched for. The rule runs from it to the right margin, and the label
        // sits to its left.
        const size_t first = *std::min_element(totalColumns_.begin(), totalColumns_.end());
        const double figuresLeft = places_[first].left;
        // One point above the rule, two below it, then a line of figures. This is the lineHeight_
        // + 3 that subtotal asks makeRoom for.
        y_ += 1;
        addLine(figuresLeft, margin() + contentWidth(), rule);
        y_ += 2;
        if (building()) totalFigures(label, sums, figuresLeft);
        y_ += lineHeight_;
    }

    void totalFigures(const QString& label, const std::vector<double>& sums, double figuresLeft) {
        const double labelWidth = figuresLeft - margin() - kPadding;
        addText(QRectF(margin() + kPadding, y_, labelWidth, lineHeight_),
                bold_.elided(label, labelWidth), Qt::AlignRight, TextStyle::Bold);
        for (size_t t = 0; t < totalColumns_.size(); ++t) {
            const size_t c = totalColumns_[t];
            const ColumnFormat format = definition_.columns[c].format;
            // Sums are doubles, so the total of a Number, Text or Date column prints as a number
            // in its shortest form. A Money column's total keeps the money format.
            const QString figure = formatted(
                QVariant(sums[t]), format == ColumnFormat::Money ? format : ColumnFormat::Number);
            const double width = places_[c].width - 2 * kPadding;
            addText(QRectF(places_[c].left + kPadding, y_, width, lineHeight_),
                    bold_.elided(figure, width), Qt::AlignRight, TextStyle::Bold);
        }
    }

    void subtotal(const QString& key) {
        // A subtotal that starts a page says whose it is above it.
        if (makeRoom(lineHeight_ + 3)) groupHeading(key, true);
        totalsLine(QStringLiteral("Total for ") + groupLabel(key), groupSums_, 0.5);
        // A group's sums restart at 0 after each subtotal, while the grand sums keep running.
        std::fill(groupSums_.begin(), groupSums_.end(), 0);
    }

    void grandTotal() {
        // Two lines cover the half-line gap, the 3 points around the rule and the figures whenever
        // a line is 6 points or more.
        makeRoom(2 * lineHeight_);
        y_ += lineHeight_ / 2;
        totalsLine(QStringLiteral("Grand total"), grandSums_, 1.5);
    }

    const ReportDefinition& definition_;
    const QString groupField_;
    const LayoutSettings& settings_;
    const Mode mode_;
    TextMeter body_;
    TextMeter bold_;
    TextMeter heading_;
    ReportDocument frame_;
    Page page_;
    // Stays -1 until the constructor's startPage opens page 0.
    int pageIndex_ = -1;
    std::optional<int> pageCount_;
    PageSink sink_;
    bool stopped_ = false;
    std::function<void(int, const LayoutCheckpoint&)> keeper_;
    LayoutCheckpoint rowStart_;
    qint64 rowsSeen_ = 0;
    bool anyRows_ = false;
    // Empty before the first row, and always empty in a report without grouping.
    std::optional<QString> group_;
    std::vector<QStringList> cells_;
    std::vector<ColumnPlace> places_;
    std::vector<size_t> totalColumns_;
    std::vector<double> groupSums_;
    std::vector<double> grandSums_;
    double lineHeight_ = 12;
    double y_ = 0;
};

PageLayouter::PageLayouter(const ReportDefinition& definition, const QString& groupField,
                           const LayoutSettings& settings, Mode mode)
    : layouter_(std::make_unique<Layouter>(definition, groupField, settings, mode)) {}

PageLayouter::~PageLayouter() = default;

const ReportDocument& PageLayouter::frame() const {
    return layouter_->frame();
}

void PageLayouter::setPageCount(int count) {
    layouter_->setPageCount(count);
}

void PageLayouter::setSink(PageSink sink) {
    layouter_->setSink(std::move(sink));
}

void PageLayouter::setCheckpointKeeper(
    std::function<void(int page, const LayoutCheckpoint&)> keeper) {
    layouter_->setCheckpointKeeper(std::move(keeper));
}

void PageLayouter::resumeFrom(const LayoutCheckpoint& checkpoint) {
    layouter_->resumeFrom(checkpoint);
}

void PageLayouter::addRow(const std::vector<QVariant>& row) {
    layouter_->addRow(row);
}

void PageLayouter::finish() {
    layouter_->finish();
}

// Feeds rows until the source runs dry or the sink stops the layout. finish runs only when the
// rows run out. A source's error is returned at once, leaving the page under way unfinished.
db::Status PageLayouter::layOut(RowSource& rows) {
    std::vector<QVariant> row;
    while (!stopped()) {
        const db::Result<bool> more = rows.next(row);
        if (!more) return more.error();
        if (!*more) {
            finish();
            break;
        }
        addRow(row);
    }
    return {};
}

bool PageLayouter::stopped() const {
    return layouter_->stopped();
}

int PageLayouter::pagesBegun() const {
    return layouter_->pagesBegun();
}

PageText PageLayouter::foot(int index, int count) const {
    return layouter_->foot(index, count);
}

// Texts whose tops agree to a tenth of a point form one line. Each line reads left to right with
// its parts joined by " | ", and lines come in order from the top.
QStringList Page::lineTexts() const {
    std::map<long, std::vector<const PageText*>> byLine;
    for (const PageText& text : texts) byLine[std::lround(text.box.top() * 10)].push_back(&text);
    QStringList result;
    for (auto& [top, line] : byLine) {
        std::sort(line.begin(), line.end(), [](const PageText* a, const PageText* b) {
            return a->box.left() < b->box.left();
        });
        QStringList parts;
        for (const PageText* text : line) parts << text->text;
        result << parts.join(QStringLiteral(" | "));
    }
    return result;
}

// Matches the heading meter in Layouter, which is 5 points above the body size.
double ReportDocument::pointsOf(TextStyle style) const {
    return style == TextStyle::Heading ? fontPoints + 5 : fontPoints;
}

QPageSize paperFor(PaperChoice choice, const QLocale& locale) {
    switch (choice) {
        case PaperChoice::A4:
            return QPageSize(QPageSize::A4);
        case PaperChoice::Letter:
            return QPageSize(QPageSize::Letter);
        case PaperChoice::Locale:
            break;
    }
    static const QList<QLocale::Territory> letterLands = {
        QLocale::UnitedStates, QLocale::Canada,   QLocale::Mexico,    QLocale::Philippines,
        QLocale::Chile,        QLocale::Colombia, QLocale::Venezuela, QLocale::PuertoRico};
    // Locale picks Letter for the territories listed here and A4 for any other.
    return QPageSize(letterLands.contains(locale.territory()) ? QPageSize::Letter : QPageSize::A4);
}

ReportDocument reportFrame(const ReportDefinition& definition, const LayoutSettings& settings) {
    ReportDocument frame;
    frame.heading = settings.heading;
    frame.fontFamily = definition.fontFamily;
    frame.fontPoints = definition.fontPoints;
    // The page layout has no margins of its own. The layouter places everything from the paper's
    // edge and applies the definition's margin itself.
    frame.pageLayout =
        QPageLayout(paperFor(definition.paper, settings.locale), definition.orientation,
                    QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    return frame;
}

db::Result<ReportDocument> layOutReport(const ReportDefinition& definition,
                                        const QString& groupField, const LayoutSettings& settings,
                                        RowSource& rows) {
    PageLayouter layouter(definition, groupField, settings, PageLayouter::Mode::Pages);
    ReportDocument document = layouter.frame();
    // The sink always accepts, so the layout runs to the last row. No page count is set, so pages
    // arrive without feet.
    layouter.setSink([&document](int, Page&& page) {
        document.pages.push_back(std::move(page));
        return true;
    });
    if (db::Status status = layouter.layOut(rows); status.failed()) return status.error();
    // The feet wait for the count, which only the end of the bottles gives.
    const int count = int(document.pages.size());
    for (int i = 0; i < count; ++i)
        document.pages[size_t(i)].texts.push_back(layouter.foot(i, count));
    return document;
}

}  // namespace vt::reportengine
