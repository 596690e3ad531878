/*
 * Builds the SQL that reads an ordered set of rows from its start or from just after a place,
 * counts those rows, and steps through them in stretches that can be resumed. stagesAfter turns a
 * place into a list of Stages, each a set of ANDed WHERE terms with their parameters. selectRows
 * turns a Stage into a SELECT ending in ORDER BY, and countRows runs count(*) over the same WHERE.
 * ResumableRows builds its stages on the first next(), runs them one statement at a time, and on
 * pause() keeps the current row's place so that the next next() rebuilds the stages from it.
 */
#include "db/OrderedRead.h"

namespace vt::db {

namespace {

bool isNullValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

// The rows of one statement of a read: the read's condition and the place's terms.
struct Stage {
    QStringList terms;
    QVariantList params;
};

Stage everyRow(const OrderedRead& read) {
    Stage stage;
    if (!read.condition.isEmpty()) {
        // The parentheses keep an "or" inside the read's condition from binding to the place terms
        // that are ANDed on after it.
        stage.terms << u'(' + read.condition + u')';
        stage.params = read.params;
    }
    return stage;
}

QString whereClause(const Stage& stage) {
    return stage.terms.isEmpty()
               ? QString()
               : QStringLiteral(" WHERE ") + stage.terms.join(QStringLiteral(" AND "));
}

CompiledQuery selectRows(const OrderedRead& read, const Stage& stage) {
    QStringList values;
    QStringList order;
    for (const SortTerm& term : read.order) {
        values << term.column;
        order << term.column + (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    // The order's values go last so that placeColumn() finds them at the end of each row: with
    // columns "a,b" and two terms a row has four columns, and the place starts at column 2.
    const QString columns =
        read.columns.isEmpty() ? values.join(u',') : read.columns + u',' + values.join(u',');
    return {QStringLiteral("SELECT ") + columns + read.from + whereClause(stage) +
                QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")),
            stage.params};
}

// The rows after a place: first those equal to it on every term but the last and after it
// on that one, then those equal on one term fewer, and so on. After a value comes a greater
// one (a smaller one in a descending term, then NULL, which sorts first); after NULL, in an
// ascending term, every value. A place of fewer values than terms stands after every row
// that begins with them.
std::vector<Stage> stagesAfter(const OrderedRead& read, const QVariantList& place) {
    Q_ASSERT(place.size() <= qsizetype(read.order.size()));
    std::vector<Stage> stages;
    // Deepest level first, so the stages come out in the order's own sequence. For example, with
    // order (x ASC, k ASC) and place (5, 9), level 1 gives "x = ? AND k > ?" with (5, 9), and
    // level 0 gives "x > ?" with (5).
    for (int level = int(place.size()) - 1; level >= 0; --level) {
        Stage equal = everyRow(read);
        for (int j = 0; j < level; ++j) {
            const QString& column = read.order[size_t(j)].column;
            // "= ?" bound to NULL matches no row, so an equality on NULL must be written as IS
            // NULL.
            if (isNullValue(place[j])) {
                equal.terms << column + QStringLiteral(" IS NULL");
            } else {
                equal.terms << column + QStringLiteral(" = ?");
                equal.params << place[j];
            }
        }
        const SortTerm& term = read.order[size_t(level)];
        const QVariant& value = place[level];
        if (!isNullValue(value)) {
            Stage beyond = equal;
            beyond.terms << term.column +
                                (term.descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
            beyond.params << value;
            stages.push_back(std::move(beyond));
            // NULL sorts first ascending, so in a descending term it comes after every value. The
            // rows equal so far that hold NULL here follow the smaller values, as a stage of their
            // own.
            if (term.descending) {
                equal.terms << term.column + QStringLiteral(" IS NULL");
                stages.push_back(std::move(equal));
            }
        } else if (!term.descending) {
            equal.terms << term.column + QStringLiteral(" IS NOT NULL");
            stages.push_back(std::move(equal));
        }
    }
    return stages;
}

Result<qint64> countRows(const Database& db, const OrderedRead& read, const Stage& stage) {
    Result<Statement> statement =
        db.prepare(QStringLiteral("SELECT count(*)") + read.from + whereClause(stage));
    if (!statement) return statement.error();
    if (Status status = statement.value().bindAll(stage.params); status.failed())
        return status.error();
    const Result<bool> row = statement.value().step();
    if (!row) return row.error();
    // count(*) without GROUP BY gives one row; the 0 only covers a step that returns no row.
    return *row ? statement->int64(0) : 0;
}

}  // namespace

CompiledQuery OrderedRead::all() const {
    return selectRows(*this, everyRow(*this));
}

std::vector<CompiledQuery> OrderedRead::after(const QVariantList& place) const {
    std::vector<CompiledQuery> queries;
    for (const Stage& stage : stagesAfter(*this, place))
        queries.push_back(selectRows(*this, stage));
    return queries;
}

OrderedRead OrderedRead::reversed() const {
    OrderedRead read = *this;
    for (SortTerm& term : read.order) term.descending = !term.descending;
    return read;
}

Result<qint64> countAfter(const Database& db, const OrderedRead& read,
                          const std::optional<QVariantList>& place) {
    // Without a place every row that meets the condition counts. Otherwise the counts of the
    // disjoint stages add up.
    if (!place) return countRows(db, read, everyRow(read));
    qint64 rows = 0;
    for (const Stage& stage : stagesAfter(read, *place)) {
        const Result<qint64> counted = countRows(db, read, stage);
        if (!counted) return counted.error();
        rows += *counted;
    }
    return rows;
}

ResumableRows::ResumableRows(const Database& db, OrderedRead read,
                             std::optional<QVariantList> after)
    : db_(&db), read_(std::move(read)), place_(std::move(after)) {}

Result<bool> ResumableRows::next() {
    if (ended_) return false;
    if (!started_) {
        // Stages are built here rather than in the constructor, so that after pause() they are
        // rebuilt from the place kept then.
        stages_ = place_ ? read_.after(*place_) : std::vector<CompiledQuery>{read_.all()};
        nextStage_ = 0;
        started_ = true;
    }
    onRow_ = false;
    for (;;) {
        // An invalid statement means no stage is open: either none has started yet or the last one
        // ran out of rows.
        if (!statement_.isValid()) {
            if (nextStage_ == stages_.size()) {
                ended_ = true;
                return false;
            }
            if (Status status = openNextStage(); status.failed()) {
                ended_ = true;
                return status.error();
            }
        }
        const Result<bool> row = statement_.step();
        if (!row) {
            // A statement that failed would start over if stepped again.
            statement_ = Statement();
            ended_ = true;
            return row.error();
        }
        if (*row) {
            onRow_ = true;
            return true;
        }
        // This stage is exhausted; dropping its statement makes the loop open the next stage or
        // end.
        statement_ = Statement();
    }
}

Status ResumableRows::openNextStage() {
    // The index moves on before preparing, so a failed stage is not opened again; next() ends the
    // read on any failure anyway.
    const CompiledQuery& query = stages_[nextStage_++];
    Result<Statement> statement = db_->prepare(query.sql);
    if (!statement) return statement.error();
    if (Status status = statement.value().bindAll(query.params); status.failed()) return status;
    statement_ = std::move(statement).value();
    return {};
}

std::optional<QVariantList> ResumableRows::place() const {
    // Off a row, the place is the one given to the constructor or kept by the last pause().
    if (!onRow_) return place_;
    QVariantList values;
    const int first = read_.placeColumn(statement_.columnCount());
    for (int c = 0; c < int(read_.order.size()); ++c) values << statement_.value(first + c);
    return values;
}

void ResumableRows::pause() {
    if (!started_) return;
    // place() reads the open statement, so it has to run before the statement is released.
    place_ = place();
    statement_ = Statement();
    stages_.clear();
    // With started_ false, the next next() rebuilds the stages after place_. ended_ is left as it
    // is, so a read that has ended stays ended.
    started_ = false;
    onRow_ = false;
}

}  // namespace vt::db
