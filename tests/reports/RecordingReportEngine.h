#pragma once

#include <QStringList>
#include <QWidget>

#include "reportengine/ReportEngine.h"

namespace vt::test {

// Keeps every call a report run makes, one line each, in order, with the texts exactly as
// given: "SetFormula 0 PDB=\"...\"", "SetSortField 1 -{cabernet.Year}". Its preview can be
// made to fail with a message, as a real engine's would.
class RecordingReportEngine : public reportengine::ReportEngine {
public:
    void discardRun() override { calls.append(QStringLiteral("DiscardRun")); }
    void setReportFile(const QString& path) override {
        calls.append(QStringLiteral("SetReportFile ") + path);
    }
    void setFormula(int index, const QString& text) override {
        calls.append(QStringLiteral("SetFormula ") + QString::number(index) + u' ' + text);
    }
    void setSelectionFormula(const QString& formula) override {
        calls.append(QStringLiteral("SetSelectionFormula ") + formula);
    }
    void setSortField(int index, const QString& field) override {
        calls.append(QStringLiteral("SetSortField ") + QString::number(index) + u' ' + field);
    }
    db::Status previewReport(QWidget* owner) override {
        calls.append(QStringLiteral("PreviewReport"));
        previewOwner = owner;
        return failure;
    }

    QStringList calls;
    QWidget* previewOwner = nullptr;
    db::Status failure;  // what the preview hands back
};

}  // namespace vt::test
