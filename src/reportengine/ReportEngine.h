#pragma once

#include <QString>
#include <map>
#include <optional>

#include "db/Error.h"

class QWidget;

namespace vt::reportengine {

// A report run as the report dialog prepares it, call by call, always in this order:
//
//   1. discardRun()                        forget everything an earlier run was given
//   2. setReportFile(path)                 the report definition file, a full path
//   3. setFormula(index, text)             0 fills PDB (the heading), 1 norecords
//   4. setSelectionFormula(text)           replaces the selection stored in the file
//   5. setSortField(index, text)           0 is the most significant, up to 3
//   6. previewReport(owner)                always last, once a run
//
// Steps 3 to 5 may be left out or repeated with other indexes; nothing else is passed:
// the report file names the cellar it reads, its layout and its stored selection.
//
// The texts are in the report formula language:
//   formula       PDB="Vintrove Report By Rating  equal to 90"   a formula field's name,
//                 '=', and its value as a string constant: double quotes around it, a
//                 quote inside written twice
//   selection     {Cabernet.Winery} like"Ch*"Or{cabernet.rating}>=90   field references
//                 in braces (table and field without regard to case), string constants,
//                 bare numbers, = < > <> <= >= and like (with * for any run), And or Or
//                 between two comparisons, blanks around operators optional
//   sort field    +{cabernet.Year} or -{cabernet.Year}: ascending or descending
//
// A fault the engine meets anywhere in the run (a missing or unreadable report file, a
// formula it cannot read, a field the cellar does not have, a cellar it cannot open) is
// kept and handed back by previewReport as an error whose message tells the user in
// words what failed and what to do; the run then shows nothing.
class ReportEngine {
public:
    virtual ~ReportEngine() = default;

    virtual void discardRun() = 0;
    virtual void setReportFile(const QString& path) = 0;
    virtual void setFormula(int index, const QString& text) = 0;
    virtual void setSelectionFormula(const QString& formula) = 0;
    virtual void setSortField(int index, const QString& field) = 0;
    // Shows the report in a preview window and returns without waiting for it to close.
    // The window belongs to owner (the report dialog, which is modal): it stays usable
    // while the owner is open and goes when the owner goes.
    virtual db::Status previewReport(QWidget* owner) = 0;
};

// What a run has been given, for an engine that does its work at the preview.
struct ReportRun {
    QString reportFile;
    std::map<int, QString> formulas;  // index -> name="value"
    std::optional<QString> selectionFormula;
    std::map<int, QString> sortFields;  // index -> +{cabernet.Field} or -{...}
};

// Keeps the settings of a run; an engine derives from it and reads run() at the preview.
class CollectingReportEngine : public ReportEngine {
public:
    void discardRun() override { run_ = ReportRun{}; }
    void setReportFile(const QString& path) override { run_.reportFile = path; }
    void setFormula(int index, const QString& text) override { run_.formulas[index] = text; }
    void setSelectionFormula(const QString& formula) override { run_.selectionFormula = formula; }
    void setSortField(int index, const QString& field) override { run_.sortFields[index] = field; }

    const ReportRun& run() const { return run_; }

private:
    ReportRun run_;
};

// One formula field's setting, read back from the text setFormula was given.
struct FormulaSetting {
    QString name;
    QString value;
};

// The text setFormula is given for a formula field: name="value", a quote in the value
// written twice.
QString formulaText(const QString& name, const QString& value);
// Reads such a text back; nothing when it is not of that form.
std::optional<FormulaSetting> readFormulaText(const QString& text);

// A string constant of the formula language: the text in double quotes, a quote inside
// written twice.
QString formulaString(const QString& text);

}  // namespace vt::reportengine
