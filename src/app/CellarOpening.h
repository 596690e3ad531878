#pragma once

#include <QString>

#include "db/Error.h"

namespace vt::db {
class DataControl;
}

namespace vt::platform {
class Prompter;
}

namespace vt::app {

// The opening of the main window's cellar as the window loads: the offer to convert the
// earlier program's cellar, the cellar made on the first start, the indexes of an older
// one and the first view, offered again while another program holds the file. It also
// tells of the data control's errors, which while the first view opens say how to mend
// what keeps it from opening.
class CellarOpening {
public:
    CellarOpening(db::DataControl& data, platform::Prompter& prompter, QString folder);

    // Makes the cellar on the first start and opens the view. A saved view that does not
    // read falls back to the default view once it is reported.
    void openView();
    // The data control's error handler.
    void reportError(const db::Error& error, bool& suppress);

private:
    void openCellarView();
    void indexOlderCellar();

    db::DataControl& data_;
    platform::Prompter& prompter_;
    QString folder_;
    bool openingView_ = false;   // the first view of the cellar is being read
    bool retryOpening_ = false;  // the user chose Retry for a cellar another program holds
    QString openingAdvice_;      // added to a data error of the first view: how to mend it
};

}  // namespace vt::app
