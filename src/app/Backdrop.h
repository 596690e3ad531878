#pragma once

#include <QSvgRenderer>
#include <QWidget>

namespace vt::app {

// A picture stretched over the whole window behind its controls.
class Backdrop : public QWidget {
public:
    Backdrop(const QString& picturePath, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer picture_;
};

}  // namespace vt::app
