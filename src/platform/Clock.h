#pragma once

#include <QDate>

namespace vt::platform {

// The calendar as the program sees it; tests pin it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    int currentYear() const { return today().year(); }
};

class SystemClock : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDate date) : date_(date) {}
    QDate today() const override { return date_; }
    void setToday(QDate date) { date_ = date; }

private:
    QDate date_;
};

}  // namespace vt::platform
