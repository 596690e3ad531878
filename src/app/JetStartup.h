#pragma once

#include <QString>

namespace vt::platform {
class Prompter;
}

namespace vt::app {

// The question of the start-up when the program folder's Wine.mdb is a cellar of the
// earlier cellar program (a Jet file): Yes converts it, the original kept unchanged beside
// it, and says how many bottles came over and what was left out; No leaves the file as it
// is. Nothing is asked of any other file. True when the cellar was converted.
bool OfferJetConversion(const QString& programFolder, platform::Prompter& prompter);

// "Your cellar 'Wine.mdb' was made by the earlier cellar program. ..." with the name the
// original would keep.
QString jetConversionQuestion(const QString& cellarName, const QString& keepName);

}  // namespace vt::app
