#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <optional>

#include "db/Catalog.h"
#include "db/Sqlite.h"

namespace vt::browse {

// The worth of the bottles a view selects: their inventory values as stored, summed as the
// Cellar Summary sums them for the whole cellar (data/BottleValue.h). It is worked out in
// steps of a range of row keys between the window's events, so that a list on a large
// cellar opens at once and no read holds the file while the user works.
class ViewTotal : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kKeysPerStep = 50'000;

    explicit ViewTotal(QObject* parent = nullptr);

    // Starts anew for this record source; a sum in progress is dropped. A record source
    // that names a stored query, or one that does not read, has no total.
    void start(const QString& databasePath, const QString& recordSource,
               const db::Catalog& catalog);
    // The total once it is worked out; nothing before, or when there is none.
    std::optional<double> value() const { return done_ ? value_ : std::nullopt; }
    bool isWorking() const { return timer_.isActive(); }

signals:
    void finished();

private:
    void step();
    void stop(std::optional<double> value);

    QTimer timer_;
    db::Database reader_;
    db::Statement chunk_;
    QVariantList conditionParams_;
    qint64 nextKey_ = 0;  // the steps have summed the keys below it
    qint64 lastKey_ = 0;
    double sum_ = 0;
    std::optional<double> value_;
    bool done_ = false;
};

}  // namespace vt::browse
