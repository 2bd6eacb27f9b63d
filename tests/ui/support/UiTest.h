#pragma once
// The fixture of the QTest programs: fresh document, picture and settings roots for every test
// function (VEILTEXT_ROOT in a temporary directory, so fresh user defaults too), a phone that has
// announced nothing, English texts, the one screen shown, and a stepping clock that drives
// animations and the platform's timers, so a test reads an animation at an exact time.

#include "tests/ui/support/FakeServices.h"
#include "ui/platform/Clock.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace ui::test {

class UiTest {
public:
    // Call from initTestCase (once per program): names, screen, clock.
    void setUpProgram();
    // Call from init (before every test function): fresh roots, no presentations, clock at rest.
    void setUpTest();
    // Call from cleanup (after every test function).
    void tearDownTest();

    // Steps the clock (milliseconds).
    void advance(double ms) { clock->advance(ms); }
    // Runs the clock until no animation or timer is pending (at most limitMs).
    void settle(double limitMs = 10000) { clock->settle(limitMs); }

    QString rootPath() const { return roots ? roots->path() : QString(); }

    std::unique_ptr<platform::SteppingClock> clock;
    // Installed from setUpTest to tearDownTest.
    std::unique_ptr<FakeServices> fakes;

private:
    std::unique_ptr<QTemporaryDir> roots;
};

}  // namespace ui::test
