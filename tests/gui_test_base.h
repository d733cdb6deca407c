#pragma once
// The base of every test of windows (see TGuiTestBase). CMake adds this
// header to the sources of those tests (kitlet_add_gui_test) so that moc sees it.

#include "shell_fixture.h"

#include <memory>

// Shows a window and waits until its first activation has run (the main
// window builds its tree and first page then).
template <class TForm> bool ShowAndActivate(TForm& AForm)
{
    AForm.show();
    AForm.activateWindow();
    return QTest::qWaitFor([&AForm]() { return !AForm.FIsFirstActive; }, 5000);
}

// The base of every test of windows: the program's style once, a fresh
// TShellFixture F for each test function, and after it the check that no
// modal window showed that the test did not expect. A test class that needs
// more overrides these and calls the base (init first, cleanup last).
class TGuiTestBase : public QObject
{
    Q_OBJECT
protected slots:
    virtual void initTestCase() { InitShellTestApp(); }
    virtual void init() { F = std::make_unique<TShellFixture>(); }
    virtual void cleanup()
    {
        const QStringList unexpected = F->Watchdog.Unexpected;
        F.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(" | ")));
    }

protected:
    std::unique_ptr<TShellFixture> F;
};
