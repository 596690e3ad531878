#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <list>
#include <optional>
#include <vector>

#include "db/Error.h"
#include "db/Sqlite.h"

namespace vt::db {
class DataControl;
}

namespace vt::browse {

// One column of the list: its caption (the main window's caption for the field), the
// cellar column it shows, how it is shown, and its width when nothing is remembered.
struct ListColumn {
    QString caption;
    QString column;
    enum class Kind { Text, Number, Money, Date, Picture } kind = Kind::Text;
    int widthTwips = 1200;
};

// The eleven columns of the bottle's own fields, in the order the list shows them.
const std::vector<ListColumn>& listColumns();
// What the cellar keeps beside a bottle, after those: Drink By, Size, Country, Region and
// the front label's thumbnail. Hidden until the user chooses them.
const std::vector<ListColumn>& detailColumns();
// Both, in the model's order of columns.
const ListColumn& columnAt(int section);
int allColumnCount();
inline const QString kLabelColumn = QStringLiteral("Label");

// The role under which the label column gives its thumbnail, a small PNG as stored; the
// window decodes it, as only window code draws pictures.
inline constexpr int kThumbnailRole = Qt::UserRole + 1;

// The rows of the main window's view, one per bottle, in the view's order. The view's
// keys come from the data control; the fields are read from the cellar file by window:
// a page of rows is read when a row of it is first wanted and a few pages are kept, so
// the list never holds the whole view, however large.
class BottleListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kPageRows = 64;
    static constexpr int kKeptPages = 16;

    BottleListModel(db::DataControl& dataControl, QLocale locale, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The view's rows changed: what is kept is read again when next wanted. Rows ordered
    // by a detail are ordered again.
    void viewChanged();

    // The label's thumbnail is read only while its column is in sight.
    void setThumbnailsWanted(bool wanted);

    // Orders the list's own rows by a detail the view's query cannot name; equal details
    // keep the view's order. Reads every key of the view and the one detail of the bottles
    // that have it, never a row of the bottles' table.
    db::Status orderByDetail(const QString& column, bool descending);
    // Back to the view's own order.
    void dropDetailOrder();
    bool hasDetailOrder() const { return detailOrder_.has_value(); }
    // The place in the main window's view of a row of the list, and the other way.
    int viewPositionOfRow(int row) const;
    int rowOfViewPosition(int position) const;

    // How many rows have been read from the file since the list opened.
    qint64 rowsRead() const { return rowsRead_; }
    // The failure to read rows that readFailed announced, once; nothing after.
    std::optional<db::Error> takeReadFailure();

signals:
    // Rows could not be read from the file; said once until the view changes.
    void readFailed();

private:
    struct ShownRow {
        std::vector<QString> texts;  // every column but the label
        QByteArray thumbnail;
    };
    struct DetailOrder {
        QString column;
        bool descending = false;
        std::vector<int> positions;  // the view's position of each row of the list
        std::vector<int> rows;       // the list's row of each position of the view
    };
    struct Page {
        int first = 0;  // the position of its first row in the view
        std::vector<ShownRow> rows;
    };

    const ShownRow* rowAt(int position) const;
    const Page& pageAt(int first) const;
    Page readPage(int first) const;
    db::Status prepareReader() const;
    db::Status prepareDetailReaders() const;
    ShownRow shownRow(const db::Statement& row) const;
    db::Status readDetailsInto(qint64 key, ShownRow& shown) const;
    db::Result<QHash<qint64, QString>> detailByBottle(const QString& column) const;
    QString shownField(const ListColumn& column, const QString& stored) const;
    void noteReadFailure(const db::Error& error) const;

    db::DataControl& Data1;
    QLocale locale_;
    int rows_ = 0;
    // Read lazily on a connection of its own that only reads; no lock outlives a page.
    mutable db::Database reader_;
    mutable db::Statement rowByKey_;
    mutable db::Statement detailsByKey_;    // invalid while the cellar keeps no details
    mutable db::Statement thumbnailByKey_;  // invalid while it keeps no pictures
    bool thumbnailsWanted_ = false;
    std::optional<DetailOrder> detailOrder_;
    mutable std::list<Page> pages_;  // most recently used first
    mutable qint64 rowsRead_ = 0;
    mutable std::optional<db::Error> readFailure_;     // since the view last changed
    mutable std::optional<db::Error> pendingFailure_;  // not yet told
};

}  // namespace vt::browse
