#include "extras/SummaryWindow.h"

#include <QIcon>
#include <QLabel>

#include "assets/Pictures.h"
#include "data/Cellar.h"
#include "extras/CellarFigures.h"
#include "platform/Prompter.h"
#include "platform/Twips.h"

namespace vt::extras {

namespace {

const QString kEmptyCellar =
    QStringLiteral("Your cellar is empty so no summary is available at this time");
const QString kUnreadable = QStringLiteral(
    "The totals of your cellar could not be read, so no summary is available at this time. ");

const QString kRepairAdvice =
    QStringLiteral(" Repair Database, in Maintenance, puts the program's own back.");

constexpr int kWidthTwips = 3636;
constexpr int kHeightTwips = 1860;
constexpr qreal kCaptionPoints = 8.4;
constexpr int kCaptionLeft = 240;
constexpr int kCaptionWidth = 1800;
constexpr int kValueLeft = 2100;
constexpr int kRowHeight = 285;
constexpr std::array<int, 4> kRowTops = {255, 615, 975, 1335};

// Red as the cellar's programs have always given it: colour value 255.
const QColor kBelowZeroColour(255, 0, 0);

constexpr std::array<const char*, 3> kStoredQueries = {"TotalStock", "totalcost", "TotalValue"};
constexpr std::array<const char*, 3> kTotalColumns = {"Total Stock", "Total Cost", "Total value"};

}  // namespace

SummaryWindow::SummaryWindow(db::DataControl& cellar, const SummaryContext& context,
                             QWidget* mainWindow)
    : TransientWindow(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::MSWindowsFixedSizeDialogHint),
      cellar_(cellar),
      context_(context),
      totals_{db::DataControl(cellar.catalog()), db::DataControl(cellar.catalog()),
              db::DataControl(cellar.catalog())},
      totalFields_{db::TextField(QString::fromLatin1(kTotalColumns[0])),
                   db::TextField(QString::fromLatin1(kTotalColumns[1])),
                   db::TextField(QString::fromLatin1(kTotalColumns[2]))} {
    buildWindow();
}

void SummaryWindow::buildWindow() {
    setObjectName(QStringLiteral("frmSummary"));
    setWindowTitle(QStringLiteral("Cellar Summary"));
    setWindowIcon(QIcon(assets::iconPicturePath()));
    setFixedSize(platform::twipsSize(kWidthTwips, kHeightTwips));

    ignoreClicksOn(addCaption(QStringLiteral("Label6"), QStringLiteral("Bottles In Your Cellar"),
                              kRowTops[0]));
    Label1 = addCaption(QStringLiteral("Label1"), QStringLiteral("Total Investment"), kRowTops[1]);
    ignoreClicksOn(
        addCaption(QStringLiteral("Label7"), QStringLiteral("Current Cellar Value"), kRowTops[2]));
    ignoreClicksOn(
        addCaption(QStringLiteral("Label8"), QStringLiteral("Net Appreciation"), kRowTops[3]));

    Label2 = addValueField(QStringLiteral("Label2"), kRowTops[0]);
    Label3 = addValueField(QStringLiteral("Label3"), kRowTops[1]);
    Label4 = addValueField(QStringLiteral("Label4"), kRowTops[2]);
    Label5 = addValueField(QStringLiteral("Label5"), kRowTops[3]);
}

QLabel* SummaryWindow::addCaption(const QString& name, const QString& text, int top) {
    auto* caption = new QLabel(text, this);
    caption->setObjectName(name);
    caption->setFont(platform::designFont(kCaptionPoints));
    // Top-aligned, so a value field sized to its text stands on its caption's line.
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caption->setGeometry(platform::twipsRect(kCaptionLeft, top, kCaptionWidth, kRowHeight));
    return caption;
}

QLabel* SummaryWindow::addValueField(const QString& name, int top) {
    auto* field = addCaption(name, QString(), top);
    field->move(platform::twipsRect(kValueLeft, top, 0, 0).topLeft());
    return field;
}

bool SummaryWindow::load() {
    const QString databaseFile = cellar_.databaseName();
    for (size_t i = 0; i < totals_.size(); ++i) {
        totals_[i].setDatabaseName(databaseFile);
        // The summary only reads; a connection that cannot write keeps it so.
        totals_[i].setReadOnly(true);
        totals_[i].setRecordSource(QString::fromLatin1(kStoredQueries[i]));
        totals_[i].bind(&totalFields_[i]);
    }
    if (!storeMainWindowBottle() || !readTotals()) return false;
    showFigures();
    return true;
}

// Leaving the bottle on show runs its change check, which stores what the user changed.
// Its totals are worked out again only when it is shown again, on the way back, so they
// are stored by leaving it once more where it stands. A move that stops (the user chose to
// stay with changes that could not be written) stops the summary: its figures would not
// be those the user sees.
bool SummaryWindow::storeMainWindowBottle() {
    const std::optional<qint64> shown = cellar_.bookmark();
    if (cellar_.moveFirst().failed()) return false;
    if (cellar_.moveLast().failed()) return false;
    if (shown && cellar_.setBookmark(*shown).failed()) return false;
    return cellar_.finish().succeeded();
}

bool SummaryWindow::readTotals() {
    // The totals are the program's own stored queries; one that another tool changed could
    // run without end, so it is not run at all.
    const QStringList foreign = data::storedQueryDifferences(cellar_.database());
    if (!foreign.isEmpty()) {
        context_.prompter->tell(kUnreadable + foreign.first() + kRepairAdvice);
        return false;
    }
    for (db::DataControl& total : totals_) {
        if (const db::Status failed = total.refresh(); failed.failed()) {
            context_.prompter->tell(kUnreadable + failed.error().message);
            return false;
        }
    }
    return true;
}

void SummaryWindow::showFigures() {
    const SummaryFigures figures = summaryFigures(totalFields_[0].text(), totalFields_[1].text(),
                                                  totalFields_[2].text(), context_.locale);
    Label2->setText(figures.bottles);
    Label3->setText(figures.investment);
    Label4->setText(figures.value);
    if (figures.appreciationBelowZero) {
        QPalette palette = Label5->palette();
        palette.setColor(QPalette::WindowText, kBelowZeroColour);
        Label5->setPalette(palette);
    }
    Label5->setText(figures.appreciation);
    for (QLabel* field : {Label2, Label3, Label4, Label5}) field->adjustSize();
}

SummaryWindow* loadCellarSummary(db::DataControl& cellar, const SummaryContext& context,
                                 QWidget* mainWindow) {
    if (cellar.recordCount() == 0) {
        context.prompter->tell(kEmptyCellar);
        return nullptr;
    }
    auto* summary = new SummaryWindow(cellar, context, mainWindow);
    if (!summary->load()) {
        delete summary;
        return nullptr;
    }
    return summary;
}

}  // namespace vt::extras
