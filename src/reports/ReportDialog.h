#pragma once

#include <QDialog>
#include <QLocale>
#include <array>
#include <optional>

#include "data/ProgramFolder.h"
#include "reports/ReportRequest.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vt::platform {
class CharacterKeyFilter;
class Prompter;
class SSCommand;
class SSFrame;
}  // namespace vt::platform
namespace vt::reportengine {
class ReportEngine;
}

namespace vt::reports {

// What the report dialog needs from the program around it.
struct ReportContext {
    data::ProgramFolder folder;                    // where the report files lie
    platform::Prompter* prompter = nullptr;        // its message boxes
    reportengine::ReportEngine* engine = nullptr;  // runs and previews the reports
    QLocale locale;                                // numbers typed the locale's way
};

// frmPrint, "Print Reports": the user picks one of the reports, fills in what it
// needs, chooses up to four sort levels and previews it. Modal over the main window;
// every opening makes a new one, so nothing is remembered from the last.
class ReportDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReportDialog(const ReportContext& context, QWidget* parent = nullptr);

    // The state of the controls, as the report builders read it.
    ReportRequest request() const;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SortLevelControls {
        QCheckBox* thenBy = nullptr;  // none for level 1
        QComboBox* field = nullptr;
        QLabel* in = nullptr;
        QRadioButton* ascending = nullptr;
        QRadioButton* descending = nullptr;
        QButtonGroup* directions = nullptr;
    };

    // Building the window.
    void buildWindow();
    void buildGeneralReports(QWidget* area);
    void buildSpecificReports(QWidget* area);
    void buildCustomReport(QWidget* area);
    void buildDrunkInYearReport(QWidget* area);
    void buildSortOptions(QWidget* area);
    void buildButtons(QWidget* area);
    QRadioButton* addOption(QWidget* area, const char* name, const QString& caption,
                            ReportOption option, QRect geometry);
    QLineEdit* addBox(QWidget* area, const char* name, int maxLength, QRect geometry);
    QComboBox* addList(QWidget* area, const char* name, const QStringList& entries, QRect geometry);
    QLabel* addLabel(QWidget* area, const char* name, const QString& caption, QRect geometry,
                     bool heading = false);
    SortLevelControls addSortLevel(QWidget* area, int level, QRect geometry);
    void wireControls();
    void installEntryRules();
    void load();

    // The report options.
    std::optional<ReportOption> selectedReport() const;
    void reportOptionClicked(ReportOption option);
    void selectReport(ReportOption option);
    void boxEntered(QObject* box);
    void boxLeft(QObject* box);

    // Typing and leaving the boxes.
    bool enterKey(QLineEdit* box, QChar key);
    bool numericKey(QLineEdit* box, QChar key);
    bool vintageKey(QChar key);
    bool customValueKey(const QComboBox* field, QLineEdit* box, QChar key);
    void yearLeft(QLineEdit* box);
    void ratingLeft();
    void customFieldChanged(const QComboBox* field, QComboBox* operators, QLineEdit* value);

    // The "Then By" cascade.
    void thenByChanged(int level, bool checked);
    void clearSortLevel(int level);

    void SSCommand2_Click();
    void showPreviewOutcome(const PreviewOutcome& outcome);

    ReportContext context_;
    platform::CharacterKeyFilter* keyFilter_ = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    QButtonGroup* reportOptions_ = nullptr;
    std::array<QRadioButton*, kReportOptionCount> optionButtons_{};  // in ReportOption's order

    QLineEdit* Text1 = nullptr;    // type of wine
    QLineEdit* Text2 = nullptr;    // winery
    QLineEdit* Text3 = nullptr;    // vintage
    QLineEdit* Text4 = nullptr;    // rating
    QLineEdit* Text6 = nullptr;    // cellar location
    QLineEdit* Text7 = nullptr;    // first custom value
    QLineEdit* Text8 = nullptr;    // second custom value
    QLineEdit* Text9 = nullptr;    // maturity year
    QLineEdit* Text10 = nullptr;   // year of the bottles drunk
    QComboBox* Combo5 = nullptr;   // first custom field
    QComboBox* Combo6 = nullptr;   // And, Or
    QComboBox* Combo7 = nullptr;   // second custom field
    QComboBox* Combo8 = nullptr;   // first custom operator
    QComboBox* Combo9 = nullptr;   // second custom operator
    QComboBox* Combo10 = nullptr;  // rating comparison
    QComboBox* Combo11 = nullptr;  // vintage comparison
    QComboBox* Combo12 = nullptr;  // maturity comparison

    std::array<platform::SSFrame*, 4> sortFrames_{};
    std::array<SortLevelControls, 4> sortLevels_{};

    platform::SSCommand* SSCommand1 = nullptr;  // Done
    platform::SSCommand* SSCommand2 = nullptr;  // Preview Report
};

}  // namespace vt::reports
