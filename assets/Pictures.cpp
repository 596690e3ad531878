/*
 * Hands out Qt resource paths of the SVG pictures, registering the pictures resource before the
 * first path is returned. Every public function passes its literal through registered(), so
 * whichever is called first does the registration and callers need no setup call.
 */
#include "assets/Pictures.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a function of the global namespace, so it is called from here.
static void registerPictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace vt::assets {
namespace {

QString registered(const char* path) {
    // The comma operator runs the registration and yields true, and a function-local static is
    // initialized only once, so later calls from any function skip it.
    static const bool once = (registerPictures(), true);
    Q_UNUSED(once);
    return QString::fromLatin1(path);
}

}  // namespace

QString splashPicturePath() {
    return registered(":/pictures/splash.svg");
}
QString backgroundPicturePath() {
    return registered(":/pictures/background.svg");
}
QString iconPicturePath() {
    return registered(":/pictures/icon.svg");
}
QString reportsPicturePath() {
    return registered(":/pictures/reports.svg");
}
QString aboutPicturePath() {
    return registered(":/pictures/about.svg");
}

QString compactPicturePath() {
    return registered(":/pictures/compact.svg");
}
QString repairPicturePath() {
    return registered(":/pictures/repair.svg");
}
QString backupPicturePath() {
    return registered(":/pictures/backup.svg");
}
QString restorePicturePath() {
    return registered(":/pictures/restore.svg");
}

}  // namespace vt::assets
