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
    if (!data.bof()) data.movePrevious();
    if (data.bof()) {
        data.moveFirst();
        prompter.tell(kFirstBottle);
    }
}

void moveToNextBottle(db::DataControl& data, platform::Prompter& prompter) {
    if (data.recordCountUpTo(1) == 0) return;
    if (!data.eof()) data.moveNext();
    if (data.eof()) {
        data.moveLast();
        prompter.tell(kLastBottle);
    }
}

void moveToEndOfView(db::DataControl& data, bool last) {
    if (data.recordCountUpTo(1) == 0) return;
    if (last) {
        data.moveLast();
    } else {
        data.moveFirst();
    }
}

}  // namespace vt::app
