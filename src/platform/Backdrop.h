#pragma once

#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

namespace vt::platform {

// A picture stretched over the whole window behind its controls. It is drawn once for
// each size of the window and kept, so that repainting the controls costs nothing more.
class Backdrop : public QWidget {
public:
    Backdrop(const QString& picturePath, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer picture_;
    QPixmap drawn_;
};

}  // namespace vt::platform
