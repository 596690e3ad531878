#include "exchange/WorkProgress.h"

#include <QCoreApplication>

namespace vt::exchange {

WorkProgress::WorkProgress(QWidget* parent, const QString& label, qint64 total,
                           int delayMilliseconds)
    : dialog_(label, QStringLiteral("Cancel"), 0, total > 0 ? 1000 : 0, parent), total_(total) {
    dialog_.setObjectName(QStringLiteral("workProgress"));
    dialog_.setWindowTitle(QStringLiteral("Vintrove"));
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(delayMilliseconds);
    dialog_.setAutoReset(false);
    dialog_.setAutoClose(false);
    dialog_.setValue(0);
}

WorkProgress::~WorkProgress() {
    finish();
}

bool WorkProgress::report(qint64 done) {
    // Per mille, so that a count beyond an int still moves the bar.
    dialog_.setValue(total_ > 0 ? int(std::min<qint64>(1000, done * 1000 / total_)) : 0);
    QCoreApplication::processEvents();
    return !dialog_.wasCanceled();
}

void WorkProgress::finish() {
    // reset() stops the timer that would show the bar once its delay has passed, even
    // after the last report; with autoClose off it leaves the hiding to us.
    dialog_.reset();
    dialog_.hide();
}

}  // namespace vt::exchange
