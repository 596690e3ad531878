#pragma once

#include <QImage>
#include <QWidget>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "data/BottleDetails.h"
#include "data/HistoryTable.h"
#include "db/Error.h"
#include "details/DetailsHost.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMimeData;
class QPushButton;

namespace vt::details {

// "Bottle Details": the main window's bottle with its label pictures (the front one large,
// the others as thumbnails to click), its Drink By, size and origin, kept by a Save of
// their own, and its drinking history. Pictures come from a file chooser, files dropped on
// the window or a paste. Modeless; each read and write is a short connection of its own.
class DetailsWindow : public QWidget {
    Q_OBJECT

public:
    DetailsWindow(const DetailsContext& context, QWidget* owner);
    ~DetailsWindow() override;

    // Shows the window where it was left, or beside its owner the first time; a window
    // already shown comes to the front.
    void open();
    // The main window shows another bottle: details typed and not saved are offered for
    // saving first.
    void followShownBottle();
    // Adds the pictures of these files to the bottle shown, each read on its own.
    void addPictureFiles(const QStringList& paths);
    // Adds what the clipboard or a drop holds: files, or image data kept as PNG.
    void addPicturesFrom(const QMimeData& mime);

    // The help topic F1 shows in this window.
    static constexpr int kHelpContext = 440;
    // How many decoded pictures are kept, so clicking back and forth reads no file again.
    static constexpr std::size_t kDecodedKept = 3;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* buildPictures();
    QWidget* buildDetails();
    QWidget* buildButtons();
    QLineEdit* newDetailBox(const QString& name, int maxLength);

    void placeBesideOwner();
    void savePlace() const;

    void readBottle();
    void showDetails(const data::BottleDetails& details);
    void showPictures(std::optional<qint64> large);
    void showHistory(const std::vector<data::HistoryEntry>& rows);
    void showLarge(std::optional<qint64> pictureId);
    void fitLarge();
    const QImage* decoded(qint64 pictureId);

    data::BottleDetails typedDetails() const;
    bool offerUnsavedDetails();
    bool saveDetails();
    void addPictureBytes(const QByteArray& bytes, const QString& source);
    void choosePictureFiles();
    void pastePicture();
    void removeShownPicture();
    void readPictures(std::optional<qint64> large);
    void updateButtons();
    void tellFailure(const QString& what, const db::Error& error);

    DetailsContext context_;
    std::optional<qint64> bottleId_;
    std::vector<data::PictureSummary> pictures_;
    std::optional<qint64> largeId_;
    std::deque<std::pair<qint64, QImage>> decoded_;  // the most recent first
    bool detailsChanged_ = false;

    QLabel* lblBottle = nullptr;
    QLabel* picLarge = nullptr;
    QListWidget* lstPictures = nullptr;
    QLineEdit* txtDrinkBy = nullptr;
    QLineEdit* txtSize = nullptr;
    QLineEdit* txtCountry = nullptr;
    QLineEdit* txtRegion = nullptr;
    QListWidget* lstHistory = nullptr;
    QPushButton* cmdSave = nullptr;
    QComboBox* cboKind = nullptr;  // the kind of the pictures added next
    QPushButton* cmdAddPicture = nullptr;
    QPushButton* cmdRemovePicture = nullptr;
};

}  // namespace vt::details
