#pragma once

#include <QString>

namespace vt::assets {

// Resource paths of the project's pictures (SVG, for QSvgRenderer or QIcon). Each call makes
// sure the pictures are registered: they live in a static library, whose resources the
// linker would otherwise leave out.
QString splashPicturePath();      // the splash window, 240 x 240
QString backgroundPicturePath();  // the main window's background, 632 x 434, to stretch
QString iconPicturePath();        // the window icon
QString reportsPicturePath();     // the report dialog's background, 640 x 440, to stretch
// The four picture buttons of the maintenance window, 64 x 64 each.
QString compactPicturePath();
QString repairPicturePath();
QString backupPicturePath();
QString restorePicturePath();
QString aboutPicturePath();       // the About window's picture, 250 x 230, to stretch

}  // namespace vt::assets
