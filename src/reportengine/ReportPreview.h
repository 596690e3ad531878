#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "db/Error.h"
#include "reportengine/PageModel.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace vt::platform {
class Prompter;
}

namespace vt::reportengine {

class ReportPages;

// The preview window: one page of the report at a time, at the zoom chosen (fit width,
// whole page or a percentage), with page buttons and keys (Page Up, Page Down, Ctrl+Home,
// Ctrl+End), Print through the printer dialog, Save as PDF through a file dialog, and
// Close. A window of its own that belongs to its owner: usable while the owner is modal,
// gone when the owner goes.
//
// A page is laid out when it is shown, and only the page shown is kept, so a report of a
// million bottles opens at once: the pages are counted meanwhile, a slice at a time
// between the user's actions, and the page count shows as it becomes known. Going to a
// page not yet counted, printing and saving count to it first.
class ReportPreview : public QWidget {
    Q_OBJECT

public:
    // Asks for the file a PDF is saved to, proposing a path; "" when the user cancels.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;

    ReportPreview(std::unique_ptr<ReportPages> pages, platform::Prompter* prompter, QWidget* owner);
    ~ReportPreview() override;

    int pageIndex() const { return page_; }
    // The pages counted so far: the report's pages once the count is done.
    int pageCount() const;
    bool pagesCounted() const;
    // The report's page setup and heading, with the page shown as its one page.
    const ReportDocument& document() const { return document_; }
    void showPage(int index);
    // Pixels per point at which the page is shown.
    double scale() const { return scale_; }

    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // The name a saved PDF is first given: the heading, without what a file name cannot hold.
    QString proposedFileName() const;
    void saveAsPdf();
    void print();

signals:
    // The count behind the window has ended: every page is counted, or a fault (told)
    // stopped it.
    void countingEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void addShortcuts();
    QPushButton* addButton(const char* name, const QString& caption, const QString& tip);
    void zoomChanged();
    void zoomBy(int steps);
    double chosenScale() const;
    void renderPage();
    void layOutPage();
    void showLastPage();
    void updateControls();
    void countInBackground();
    // Counts the pages to the end, with the wait pointer; false when that failed (told).
    bool countAll();
    void tellFault(const db::Error& error);

    std::unique_ptr<ReportPages> pages_;
    ReportDocument document_;
    QElapsedTimer footShown_;  // since the page shown was laid out
    platform::Prompter* prompter_;
    FileChooser chooseFile_;
    int page_ = 0;
    double scale_ = 1;

    QPushButton* firstButton_ = nullptr;
    QPushButton* previousButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* lastButton_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QLabel* pageView_ = nullptr;
};

}  // namespace vt::reportengine
