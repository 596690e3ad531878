/*
 * Offers at start-up to convert a Jet-format cellar in the program folder, and words the messages
 * around that offer. OfferJetConversion resolves the folder's cellar files and returns NotJet for
 * any other file without asking. For a Jet cellar it puts the question from jetConversionQuestion;
 * on Yes it converts under the wait cursor and tells the outcome's message. After a No,
 * jetConversionLater gives the advice that is later added to the data error.
 */
#include "app/JetStartup.h"

#include <QApplication>
#include <QFileInfo>

#include "data/CellarFiles.h"
#include "exchange/JetCellar.h"
#include "platform/Prompter.h"

namespace vt::app {

QString jetConversionQuestion(const QString& cellarName, const QString& keepName) {
    return QStringLiteral(
               "Your cellar '%1' was made by the earlier cellar program. Vintrove can convert "
               "it into its own format and keep the original unchanged beside it as '%2'. "
               "Would you like to convert it now?")
        .arg(cellarName, keepName);
}

namespace {

// The folder as a shell takes it whole, blanks and quotes included.
QString shellQuoted(QString text) {
    // Each quote becomes '\'' (close, escaped quote, reopen): it's becomes 'it'\''s'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

}  // namespace

QString jetConversionLater(const QString& programFolder) {
    return QStringLiteral(
               "This cellar is still in the earlier program's format. To convert it, start "
               "Vintrove again and answer Yes to its question, or run: vintrove-cli convert %1")
        .arg(shellQuoted(programFolder));
}

JetOffer OfferJetConversion(const QString& programFolder, platform::Prompter& prompter) {
    const data::CellarFiles cellar = data::CellarFiles::resolve(programFolder);
    if (!exchange::cellarIsJet(cellar)) return JetOffer::NotJet;
    const QString cellarName = QFileInfo(cellar.cellar).fileName();
    const QString keepName = exchange::jetKeepName(cellar);
    // A No leaves the file untouched; the caller adds jetConversionLater's advice to the error
    // that follows.
    if (!prompter.askYesNo(jetConversionQuestion(cellarName, keepName))) {
        return JetOffer::Declined;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const exchange::JetCellarOutcome outcome = exchange::ConvertJetCellar(cellar, keepName);
    // The cursor is restored before the message box, so the outcome is not shown under the
    // hourglass.
    QApplication::restoreOverrideCursor();
    prompter.tell(outcome.message);
    // A failed conversion is told as well; Failed, unlike Declined, brings no later advice.
    return outcome.converted ? JetOffer::Converted : JetOffer::Failed;
}

}  // namespace vt::app
