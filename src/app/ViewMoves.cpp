/*
 * Steps the main window's view one bottle back or forward, or to either end, doing nothing on an
 * empty view.
 */
#include "app/ViewMoves.h"

#include <QString>

#include "db/DataControl.h"
#include "platform/Prompter.h"

namespace vt::app {

namespace {

const QString kFirstBottle = QStringLiteral("This is the first bottle!");
const QString kLastBottle = QStringLiteral("This is your last bottle!");

}  // namespace

void moveToPreviousBottle(db::DataControl& data, platform::Prompter& prompter) {
    if (data.recordCountUpTo(1) == 0) return;
    if (!data.bof()) (void)data.movePrevious();
    // Stepping back from the first bottle lands before it, so the move returns to the first bottle
    // and says so; the next-bottle step mirrors this at the end.
    if (data.bof()) {
        (void)data.moveFirst();
        prompter.tell(kFirstBottle);
    }
}

void moveToNextBottle(db::DataControl& data, platform::Prompter& prompter) {
    if (data.recordCountUpTo(1) == 0) return;
    if (!data.eof()) (void)data.moveNext();
    if (data.eof()) {
        (void)data.moveLast();
        prompter.tell(kLastBottle);
    }
}

void moveToEndOfView(db::DataControl& data, bool last) {
    if (data.recordCountUpTo(1) == 0) return;
    if (last) {
        (void)data.moveLast();
    } else {
        (void)data.moveFirst();
    }
}

}  // namespace vt::app
