#pragma once

#include <QWidget>
#include <functional>

#include "reportengine/PageModel.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace vt::platform {
class Prompter;
}

namespace vt::reportengine {

// The preview window: one page of the report at a time, at the zoom chosen (fit width,
// whole page or a percentage), with page buttons and keys (Page Up, Page Down, Ctrl+Home,
// Ctrl+End), Print through the printer dialog, Save as PDF through a file dialog, and
// Close. A window of its own that belongs to its owner: usable while the owner is modal,
// gone when the owner goes.
class ReportPreview : public QWidget {
    Q_OBJECT

public:
    // Asks for the file a PDF is saved to, proposing a path; "" when the user cancels.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;

    ReportPreview(ReportDocument document, platform::Prompter* prompter, QWidget* owner);

    int pageIndex() const { return page_; }
    int pageCount() const { return int(document_.pages.size()); }
    const ReportDocument& document() const { return document_; }
    void showPage(int index);
    // Pixels per point at which the page is shown.
    double scale() const { return scale_; }

    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // The name a saved PDF is first given: the heading, without what a file name cannot hold.
    QString proposedFileName() const;
    void saveAsPdf();
    void print();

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

    ReportDocument document_;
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
