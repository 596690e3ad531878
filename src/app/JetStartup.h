#pragma once

#include <QString>

namespace vt::platform {
class Prompter;
}

namespace vt::app {

// The question of the start-up when the program folder's Wine.mdb is a cellar of the
// earlier cellar program (a Jet file): Yes converts it, the original kept unchanged beside
// it, and says how many bottles came over and what was left out; No leaves the file as it
// is. Nothing is asked of any other file.
enum class JetOffer { NotJet, Converted, Declined, Failed };
JetOffer OfferJetConversion(const QString& programFolder, platform::Prompter& prompter);

// What the user who answered No can do later, added to the data error that follows:
// "... start Vintrove again and answer Yes, or run: vintrove-cli convert 'FOLDER'".
QString jetConversionLater(const QString& programFolder);

// "Your cellar 'Wine.mdb' was made by the earlier cellar program. ..." with the name the
// original would keep.
QString jetConversionQuestion(const QString& cellarName, const QString& keepName);

}  // namespace vt::app
