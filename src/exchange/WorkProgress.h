#pragma once

#include <QProgressDialog>
#include <QString>

class QWidget;

namespace vt::exchange {

// Work that may take a while: a progress bar with Cancel, shown once the work has run for
// the given delay (a second, unless a test asks for less), so short work shows nothing.
class WorkProgress {
public:
    WorkProgress(QWidget* parent, const QString& label, qint64 total, int delayMilliseconds);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;
    // Shows how far the work is and lets the window answer Cancel; false once cancelled.
    bool report(qint64 done);
    // The work is over: the bar goes and can never show again, so that it never stands over
    // (and takes the keys from) the message that tells how the work went. Call it before
    // that message.
    void finish();

private:
    QProgressDialog dialog_;
    qint64 total_;
};

}  // namespace vt::exchange
