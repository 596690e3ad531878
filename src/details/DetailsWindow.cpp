/*
 * A separate window for the bottle the main window shows, holding four detail fields, its drinking
 * history, its pictures as thumbnails and one picture shown large. Every read and write opens its
 * own connection to the cellar file and lets it go again; each write runs inside a Transaction.
 * bottleId_ is the bottle followed, pictures_ the summaries listed, largeId_ the picture shown
 * large, detailsChanged_ marks unsaved typing, and decoded_ keeps the last decoded images. open()
 * reads the bottle on first show, and followShownBottle() reads it again when the main window
 * moves on. Before the bottle is left or the window is closed, offerUnsavedDetails() runs, and it
 * can keep the window where it is.
 */
#include "details/DetailsWindow.h"

#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "data/LocaleDates.h"
#include "data/Settings.h"
#include "db/Sqlite.h"
#include "details/DetailsRules.h"
#include "details/PictureReader.h"
#include "platform/HelpEngine.h"
#include "platform/Prompter.h"
#include "platform/Twips.h"
#include "platform/WindowPlace.h"

namespace vt::details {
namespace {

// The point size handed to designFont for the whole window and for the bottle's name label above
// it.
constexpr qreal kPoints = 9.75;
// The size used when no saved place can be restored, before placeBesideOwner positions the window.
const QSize kFirstSize(720, 520);
// The item role that holds a thumbnail's picture id. showPictures writes it, and the current-item
// handler and showPictures read it back to show that picture large.
constexpr int kPictureIdRole = Qt::UserRole;

QPushButton* newButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// A history filter that sets only the bottle, leaving every other field of the filter at its
// default.
data::HistoryFilter historyOf(qint64 bottleId) {
    data::HistoryFilter filter;
    filter.bottleId = bottleId;
    return filter;
}

// Only URLs of local files count, so remote URLs are dropped. Text or raw image data gives an
// empty list, and callers then fall back to hasImage().
QStringList localFiles(const QMimeData& data) {
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    return paths;
}

// Encodes a clipboard or dropped image as PNG in memory, so it goes through the same byte path as
// a picture file read from disk.
QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Returns the new picture's id. Any failure returns before commit, and the Transaction's
// destructor then rolls the insert back.
db::Result<qint64> storePicture(const QString& cellarPath, qint64 bottleId,
                                const data::NewPicture& picture) {
    db::Database cellar;
    if (db::Status opened = cellar.open(cellarPath); opened.failed()) return opened.error();
    db::Transaction transaction(cellar);
    if (transaction.beginStatus().failed()) return transaction.beginStatus().error();
    db::Result<qint64> added = data::insertPicture(cellar, bottleId, picture);
    if (added.failed()) return added;
    if (db::Status committed = transaction.commit(); committed.failed()) return committed.error();
    return added;
}

// Only a failure of removePicture stops the commit; its true or false result is not looked at.
db::Status unstorePicture(const QString& cellarPath, qint64 pictureId) {
    db::Database cellar;
    if (db::Status opened = cellar.open(cellarPath); opened.failed()) return opened;
    db::Transaction transaction(cellar);
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    if (db::Result<bool> removed = data::removePicture(cellar, pictureId); removed.failed()) {
        return removed.error();
    }
    return transaction.commit();
}

// The default chooser. Qt's dialog returns an empty list when the user cancels, so nothing is
// added.
QStringList choosePictureFilesOnDesktop(QWidget* parent) {
    return QFileDialog::getOpenFileNames(
        parent, QStringLiteral("Add Picture"), QString(),
        QStringLiteral("Pictures (*.jpg *.jpeg *.png *.webp);;All Files (*)"));
}

}  // namespace

DetailsWindow::DetailsWindow(const DetailsContext& context, QWidget* owner)
    : QWidget(owner, Qt::Window), context_(context) {
    // After this line chooseFiles is always set, so choosePictureFiles can call it without a
    // check.
    if (!context_.chooseFiles) context_.chooseFiles = choosePictureFilesOnDesktop;
    setObjectName(QStringLiteral("frmDetails"));
    // A close that is accepted deletes the window, so the place is saved in closeEvent before that
    // happens.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Bottle Details"));
    setFont(platform::designFont(kPoints));
    setProperty(platform::kHelpContextProperty, kHelpContext);
    // Drops are only accepted in dragEnterEvent, which turns them down while no bottle is shown.
    setAcceptDrops(true);

    auto* columns = new QHBoxLayout;
    // The picture column gets three parts of the width and the details column two.
    columns->addWidget(buildPictures(), 3);
    columns->addWidget(buildDetails(), 2);
    lblBottle = new QLabel(this);
    lblBottle->setObjectName(QStringLiteral("lblBottle"));
    lblBottle->setFont(platform::designFont(kPoints, true));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(lblBottle);
    layout->addLayout(columns, 1);
    layout->addWidget(buildButtons());

    // Ctrl+V anywhere in the window adds the clipboard's files or image as a picture.
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    connect(paste, &QShortcut::activated, this, &DetailsWindow::pastePicture);
}

DetailsWindow::~DetailsWindow() = default;

// ---- Building the window --------------------------------------------------------------

QWidget* DetailsWindow::buildPictures() {
    auto* pictures = new QWidget(this);
    picLarge = new QLabel(pictures);
    picLarge->setObjectName(QStringLiteral("picLarge"));
    picLarge->setAccessibleName(QStringLiteral("Label Picture"));
    picLarge->setAlignment(Qt::AlignCenter);
    picLarge->setMinimumSize(160, 160);
    // With an Ignored size policy, the scaled pixmap cannot grow the label and push the layout.
    // The event filter installed next refits the picture on each of the label's resizes.
    picLarge->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    picLarge->installEventFilter(this);
    lstPictures = new QListWidget(pictures);
    lstPictures->setObjectName(QStringLiteral("lstPictures"));
    lstPictures->setAccessibleName(QStringLiteral("Pictures"));
    lstPictures->setViewMode(QListView::IconMode);
    lstPictures->setFlow(QListView::LeftToRight);
    lstPictures->setWrapping(false);
    // The thumbnails are three times as wide as they are high. The list's fixed height is that
    // icon height plus 40, which leaves room for the caption under each icon.
    lstPictures->setIconSize(QSize(3 * kThumbnailHeight / 2, kThumbnailHeight / 2));
    lstPictures->setFixedHeight(kThumbnailHeight / 2 + 40);
    auto* column = new QVBoxLayout(pictures);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(picLarge, 1);
    column->addWidget(lstPictures);
    // After a clear the current item can be null; then only the buttons are updated, and the large
    // picture is left to showPictures.
    connect(lstPictures, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) showLarge(item->data(kPictureIdRole).toLongLong());
        updateButtons();
    });
    return pictures;
}

QLineEdit* DetailsWindow::newDetailBox(const QString& name, int maxLength) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    // textEdited fires only for the user's own typing, not for setText, so showDetails filling the
    // boxes does not mark the details as changed.
    connect(box, &QLineEdit::textEdited, this, [this] {
        detailsChanged_ = true;
        updateButtons();
    });
    return box;
}

QWidget* DetailsWindow::buildDetails() {
    auto* details = new QWidget(this);
    txtDrinkBy = newDetailBox(QStringLiteral("txtDrinkBy"), 4);
    // The validator lets through anything from zero to four digits while typing. checkedDetails
    // still demands all four, or none, when saving.
    txtDrinkBy->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this));
    txtSize = newDetailBox(QStringLiteral("txtSize"), 50);
    txtCountry = newDetailBox(QStringLiteral("txtCountry"), 50);
    txtRegion = newDetailBox(QStringLiteral("txtRegion"), 50);
    cmdSave = newButton(QStringLiteral("&Save"), QStringLiteral("cmdSave"), details);
    lstHistory = new QListWidget(details);
    lstHistory->setObjectName(QStringLiteral("lstHistory"));
    lstHistory->setAccessibleName(QStringLiteral("Drinking History"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Drink &By:"), txtDrinkBy);
    form->addRow(QStringLiteral("Si&ze:"), txtSize);
    form->addRow(QStringLiteral("C&ountry:"), txtCountry);
    form->addRow(QStringLiteral("R&egion:"), txtRegion);
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(form);
    column->addWidget(cmdSave, 0, Qt::AlignRight);
    column->addWidget(new QLabel(QStringLiteral("Drinking History"), details));
    column->addWidget(lstHistory, 1);
    connect(cmdSave, &QPushButton::clicked, this, &DetailsWindow::saveDetails);
    return details;
}

QWidget* DetailsWindow::buildButtons() {
    auto* buttons = new QWidget(this);
    cmdAddPicture =
        newButton(QStringLiteral("&Add Picture..."), QStringLiteral("cmdAddPicture"), buttons);
    cmdRemovePicture =
        newButton(QStringLiteral("&Remove Picture"), QStringLiteral("cmdRemovePicture"), buttons);
    QPushButton* cmdClose =
        newButton(QStringLiteral("&Close"), QStringLiteral("cmdClose"), buttons);
    cboKind = new QComboBox(buttons);
    cboKind->setObjectName(QStringLiteral("cboKind"));
    // The first entry carries no data. Its invalid currentData() makes addPictureBytes pick the
    // kind with kindForNewPicture, and every other entry stores its kind as an int.
    cboKind->addItem(QStringLiteral("Front first, then other"));
    for (const data::PictureKind kind : data::pictureKinds()) {
        cboKind->addItem(data::pictureKindCaption(kind), int(kind));
    }
    auto* kindLabel = new QLabel(QStringLiteral("&Kind:"), buttons);
    kindLabel->setBuddy(cboKind);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(kindLabel);
    row->addWidget(cboKind);
    row->addWidget(cmdAddPicture);
    row->addWidget(cmdRemovePicture);
    row->addStretch(1);
    row->addWidget(cmdClose);
    connect(cmdAddPicture, &QPushButton::clicked, this, &DetailsWindow::choosePictureFiles);
    connect(cmdRemovePicture, &QPushButton::clicked, this, &DetailsWindow::removeShownPicture);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    return buttons;
}

// ---- Place and size -------------------------------------------------------------------

void DetailsWindow::open() {
    // Only a window not yet shown restores its place and reads the bottle. An open one is just
    // raised, so typing it holds is kept.
    if (!isVisible()) {
        if (!platform::restoreWindowPlace(
                *this, data::Settings(context_.settingsFile).place(data::keys::kDetailsPlace))) {
            placeBesideOwner();
        }
        bottleId_ = context_.host ? context_.host->shownBottleId() : std::nullopt;
        readBottle();
    }
    show();
    raise();
    activateWindow();
}

// To the right of the owner where the screen has room, so the bottle stays in sight.
void DetailsWindow::placeBesideOwner() {
    resize(kFirstSize);
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QRect ownerFrame = owner ? owner->frameGeometry() : room;
    // Clamped so the window stays on the screen. For a room 1920 wide, a width of 720 and an owner
    // whose right edge is at 1500, the left edge becomes clamp(1501, 0, 1200) = 1200, overlapping
    // the owner rather than leaving the screen.
    const int left = std::clamp(ownerFrame.right() + 1, room.left(),
                                std::max(room.left(), room.right() + 1 - width()));
    const int top = std::clamp(ownerFrame.top(), room.top(),
                               std::max(room.top(), room.bottom() + 1 - height()));
    move(left, top);
}

void DetailsWindow::savePlace() const {
    data::Settings(context_.settingsFile).setPlace(data::keys::kDetailsPlace, geometry());
}

void DetailsWindow::closeEvent(QCloseEvent* event) {
    // The close is refused when the user chose to save and the save failed, so the typing is not
    // lost.
    if (!offerUnsavedDetails()) {
        event->ignore();
        return;
    }
    savePlace();
    event->accept();
}

void DetailsWindow::keyPressEvent(QKeyEvent* event) {
    // Escape goes through close(), so closeEvent still offers to save the unsaved details.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The picture fills its place as the layout gives it, which happens after the window's own
// resize.
bool DetailsWindow::eventFilter(QObject* watched, QEvent* event) {
    // picLarge gets its final size from the layout after the window's own resize, so the label's
    // own resize event refits the picture as well.
    if (watched == picLarge && event->type() == QEvent::Resize) fitLarge();
    return QWidget::eventFilter(watched, event);
}

void DetailsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitLarge();
}

// ---- Following the main window --------------------------------------------------------

void DetailsWindow::followShownBottle() {
    const std::optional<qint64> shown =
        context_.host ? context_.host->shownBottleId() : std::nullopt;
    // The same bottle, or still no bottle, leaves the window and any typing as they are.
    if (shown == bottleId_) return;
    // Details that could not be saved stay in the window with the bottle they belong to,
    // which it still names, until they are saved or the user lets them go.
    if (!offerUnsavedDetails()) return;
    bottleId_ = shown;
    readBottle();
}

// True when nothing typed is lost: there was nothing, or it was saved. Details the user
// leaves unsaved are dropped.
bool DetailsWindow::offerUnsavedDetails() {
    // Nothing needs to be asked when nothing was typed or no bottle is shown. Without a prompter,
    // nothing is asked and true is returned, leaving the typing to be given up.
    if (!detailsChanged_ || !bottleId_ || !context_.prompter) return true;
    const bool save = context_.prompter->askYesNo(
        QStringLiteral("The details of the bottle you leave were changed. Save them?"));
    if (!save) {
        // A No gives up the typing, so a later check does not ask again.
        detailsChanged_ = false;
        return true;
    }
    return saveDetails();
}

void DetailsWindow::readBottle() {
    // Cached images belong to the previous bottle's pictures.
    decoded_.clear();
    lblBottle->setText(bottleId_ && context_.host ? context_.host->shownBottleName() : QString());
    data::BottleDetails details;
    std::vector<data::HistoryEntry> history;
    pictures_.clear();
    if (bottleId_) {
        db::Database cellar;
        db::Status read =
            cellar.open(context_.cellarPath, db::Database::OpenMode::ExistingReadOnly);
        // Each read runs only when the one before it succeeded, and otherwise carries that error
        // forward. The single check on rows therefore covers the open and all three reads. On
        // failure, empty details, no pictures and no history are shown.
        db::Result<data::BottleDetails> kept =
            read.succeeded() ? data::readDetails(cellar, *bottleId_) : read.error();
        db::Result<std::vector<data::PictureSummary>> pictures =
            kept ? data::listPictures(cellar, *bottleId_) : kept.error();
        db::Result<std::vector<data::HistoryEntry>> rows =
            pictures ? data::readHistory(cellar, historyOf(*bottleId_)) : pictures.error();
        if (rows.failed()) {
            tellFailure(QStringLiteral("The bottle's details could not be read."), rows.error());
        } else {
            details = *kept;
            pictures_ = std::move(pictures).value();
            history = std::move(rows).value();
        }
    }
    showDetails(details);
    // No picture is asked for, so the first listed one is shown large.
    showPictures(std::nullopt);
    showHistory(history);
}

void DetailsWindow::showDetails(const data::BottleDetails& details) {
    txtDrinkBy->setText(details.drinkBy);
    txtSize->setText(details.size);
    txtCountry->setText(details.country);
    txtRegion->setText(details.region);
    detailsChanged_ = false;
    // With no bottle the boxes are disabled, so nothing can be typed that has no bottle to be
    // saved to.
    for (QLineEdit* box : {txtDrinkBy, txtSize, txtCountry, txtRegion}) {
        box->setEnabled(bottleId_.has_value());
    }
    updateButtons();
}

// The thumbnails in the listed order, the front label first; `large` (or the first) shown.
void DetailsWindow::showPictures(std::optional<qint64> large) {
    // Signals are blocked so that clear() and setCurrentItem() do not run the current-item
    // handler; showLarge and updateButtons are called directly instead.
    const QSignalBlocker quiet(lstPictures);
    lstPictures->clear();
    QListWidgetItem* chosen = nullptr;
    for (const data::PictureSummary& picture : pictures_) {
        auto* item = new QListWidgetItem(
            QIcon(QPixmap::fromImage(QImage::fromData(picture.thumbnail, "PNG"))),
            data::pictureKindCaption(picture.kind), lstPictures);
        item->setData(kPictureIdRole, picture.id);
        // The first item is chosen unless a later one has the id asked for. With ids 7, 9 and 12
        // and large 9, item 9 is shown; with large 20, item 7 is shown.
        if (!chosen || (large && picture.id == *large)) chosen = item;
    }
    lstPictures->setCurrentItem(chosen);
    showLarge(chosen ? std::optional<qint64>(chosen->data(kPictureIdRole).toLongLong())
                     : std::nullopt);
    updateButtons();
}

void DetailsWindow::showHistory(const std::vector<data::HistoryEntry>& rows) {
    lstHistory->clear();
    for (const data::HistoryEntry& row : rows) {
        // A line reads as the short date, two spaces, the count, " x " and the reason, followed by
        // two spaces and the occasion when there is one.
        QString line = QStringLiteral("%1  %2 x %3")
                           .arg(data::formatShortDate(row.date, context_.locale),
                                QString::number(row.bottles), data::reasonCaption(row.reason));
        if (!row.occasion.isEmpty()) line += QStringLiteral("  ") + row.occasion;
        lstHistory->addItem(line);
    }
}

// ---- The picture shown large ----------------------------------------------------------

void DetailsWindow::showLarge(std::optional<qint64> pictureId) {
    largeId_ = pictureId;
    fitLarge();
}

void DetailsWindow::fitLarge() {
    // Each fit scales the full decoded image to the label's current size, so repeated resizing
    // never scales an already scaled copy.
    const QImage* image = largeId_ ? decoded(*largeId_) : nullptr;
    if (!image) {
        picLarge->setPixmap(QPixmap());
        // The hint shows only while a bottle is shown; with no bottle the place stays blank.
        picLarge->setText(bottleId_ ? QStringLiteral("No picture. Add one, drop a file here "
                                                     "or paste an image.")
                                    : QString());
        return;
    }
    picLarge->setPixmap(QPixmap::fromImage(
        image->scaled(picLarge->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The picture decoded, read from the file only when it is not among the last few shown.
const QImage* DetailsWindow::decoded(qint64 pictureId) {
    // decoded_ is kept in order of use, most recent at the front. A hit is rotated to the front
    // without being read from the file again.
    const auto kept = std::find_if(decoded_.begin(), decoded_.end(),
                                   [&](const auto& entry) { return entry.first == pictureId; });
    if (kept != decoded_.end()) {
        std::rotate(decoded_.begin(), kept, std::next(kept));
        return &decoded_.front().second;
    }
    db::Database cellar;
    db::Status opened = cellar.open(context_.cellarPath, db::Database::OpenMode::ExistingReadOnly);
    if (opened.failed()) return nullptr;
    const db::Result<std::optional<QByteArray>> bytes = data::pictureBytes(cellar, pictureId);
    // The connection is closed before decoding, so the file is not held while the image is
    // decoded.
    cellar.close();
    if (bytes.failed() || !bytes->has_value()) return nullptr;
    db::Result<QImage> image = decodePicture(**bytes);
    // A failure is not cached and returns nullptr, so the next fit tries the read again and
    // meanwhile shows the no-picture text.
    if (image.failed()) return nullptr;
    decoded_.emplace_front(pictureId, std::move(image).value());
    // The least recently shown entry falls off the back once more than kDecodedKept are kept.
    if (decoded_.size() > kDecodedKept) decoded_.pop_back();
    return &decoded_.front().second;
}

// ---- Saving the details ---------------------------------------------------------------

data::BottleDetails DetailsWindow::typedDetails() const {
    // The raw text of the four boxes, in the order of BottleDetails; checkedDetails does the
    // trimming.
    return {txtDrinkBy->text(), txtSize->text(), txtCountry->text(), txtRegion->text()};
}

bool DetailsWindow::saveDetails() {
    // With no bottle there is nothing to save, which counts as success for offerUnsavedDetails.
    if (!bottleId_) return true;
    const db::Result<data::BottleDetails> details = checkedDetails(typedDetails());
    if (details.failed()) {
        tellFailure(QStringLiteral("The details were not saved."), details.error());
        return false;
    }
    db::Database cellar;
    // The default mode opens only an existing file for writing, so a missing cellar is reported
    // rather than created empty.
    db::Status saved = cellar.open(context_.cellarPath);
    if (saved.succeeded()) {
        db::Transaction transaction(cellar);
        saved = transaction.beginStatus();
        // A writeDetails failure skips the commit, and the Transaction rolls back as it goes out
        // of scope.
        if (saved.succeeded()) saved = data::writeDetails(cellar, *bottleId_, *details);
        if (saved.succeeded()) saved = transaction.commit();
    }
    if (saved.failed()) {
        tellFailure(QStringLiteral("The details were not saved."), saved.error());
        return false;
    }
    // Only a save that succeeded clears the mark; after a failure the typing stays marked as
    // unsaved.
    detailsChanged_ = false;
    updateButtons();
    return true;
}

// ---- Adding and removing pictures -----------------------------------------------------

void DetailsWindow::choosePictureFiles() {
    addPictureFiles(context_.chooseFiles(this));
}

void DetailsWindow::addPictureFiles(const QStringList& paths) {
    // Each file is handled on its own: one that cannot be read is reported by its name and the
    // rest are still added.
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const db::Result<QByteArray> bytes = readPictureFile(path);
        if (bytes.failed()) {
            tellFailure(QStringLiteral("%1 was not added.").arg(name), bytes.error());
            continue;
        }
        addPictureBytes(*bytes, name);
    }
}

void DetailsWindow::addPicturesFrom(const QMimeData& mime) {
    const QStringList files = localFiles(mime);
    // Files win over image data when the data carries both, so a dragged file is stored as its own
    // bytes.
    if (!files.isEmpty()) {
        addPictureFiles(files);
    } else if (mime.hasImage()) {
        addPictureBytes(pngOf(qvariant_cast<QImage>(mime.imageData())),
                        QStringLiteral("The pasted picture"));
    }
}

void DetailsWindow::pastePicture() {
    if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData()) addPicturesFrom(*mime);
}

void DetailsWindow::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is accepted only with a bottle shown and files or an image to add, and Qt delivers
    // a drop only after an accepted enter.
    if (bottleId_ && (!localFiles(*event->mimeData()).isEmpty() || event->mimeData()->hasImage())) {
        event->acceptProposedAction();
    }
}

void DetailsWindow::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    addPicturesFrom(*event->mimeData());
}

void DetailsWindow::addPictureBytes(const QByteArray& bytes, const QString& source) {
    if (!bottleId_) return;
    db::Result<data::NewPicture> picture = readUntrustedPicture(bytes);
    if (picture.failed()) {
        tellFailure(QStringLiteral("%1 was not added.").arg(source), picture.error());
        return;
    }
    // A picture of no chosen kind is the front label while the bottle has none.
    const QVariant chosenKind = cboKind->currentData();
    // A kind chosen in cboKind is used as it is; otherwise the kind comes from the pictures
    // already listed.
    picture.value().kind =
        chosenKind.isValid() ? data::PictureKind(chosenKind.toInt()) : kindForNewPicture(pictures_);
    const db::Result<qint64> added = storePicture(context_.cellarPath, *bottleId_, *picture);
    if (added.failed()) {
        tellFailure(QStringLiteral("%1 was not added.").arg(source), added.error());
        return;
    }
    // The new id is passed so that the added picture is the one shown large.
    readPictures(*added);
}

void DetailsWindow::removeShownPicture() {
    // Removal needs a picture shown large and a prompter to confirm it.
    if (!largeId_ || !context_.prompter) return;
    const auto shown = std::find_if(pictures_.begin(), pictures_.end(),
                                    [&](const auto& picture) { return picture.id == *largeId_; });
    if (shown == pictures_.end()) return;
    // The question defaults to No, so Enter keeps the picture.
    const platform::Answer remove =
        context_.prompter->ask(QStringLiteral("Remove the picture \"%1\" of this bottle?")
                                   .arg(data::pictureKindCaption(shown->kind)),
                               platform::Buttons::YesNoDefaultNo, platform::Icon::Question);
    if (remove != platform::Answer::Yes) return;
    if (const db::Status removed = unstorePicture(context_.cellarPath, shown->id);
        removed.failed()) {
        tellFailure(QStringLiteral("The picture was not removed."), removed.error());
    }
    // The list is read again even after a failure, so it shows what the file now holds.
    readPictures(std::nullopt);
}

// The pictures listed again after one was added or removed; the details typed stay.
void DetailsWindow::readPictures(std::optional<qint64> large) {
    // bottleId_ must be set; both callers return earlier without one. On failure the previous list
    // and large picture stay as they were.
    db::Database cellar;
    db::Status opened = cellar.open(context_.cellarPath, db::Database::OpenMode::ExistingReadOnly);
    db::Result<std::vector<data::PictureSummary>> pictures =
        opened.succeeded() ? data::listPictures(cellar, *bottleId_) : opened.error();
    cellar.close();
    if (pictures.failed()) {
        tellFailure(QStringLiteral("The pictures could not be read."), pictures.error());
        return;
    }
    pictures_ = std::move(pictures).value();
    showPictures(large);
}

void DetailsWindow::updateButtons() {
    // Save needs both a bottle and changes, and Remove needs a picture shown large.
    cmdSave->setEnabled(bottleId_.has_value() && detailsChanged_);
    cmdAddPicture->setEnabled(bottleId_.has_value());
    cmdRemovePicture->setEnabled(largeId_.has_value());
}

void DetailsWindow::tellFailure(const QString& what, const db::Error& error) {
    // Without a prompter, failures are dropped silently.
    if (context_.prompter) context_.prompter->tell(what + QLatin1Char(' ') + error.message);
}

}  // namespace vt::details
