#include "platform/HelpEngine.h"

namespace vt::platform {

void BasicHelpEngine::quit() {
    if (!viewer_.isNull()) viewer_->close();
}

bool BasicHelpEngine::isViewerOpen() const {
    return !viewer_.isNull() && viewer_->isVisible();
}

}  // namespace vt::platform
