#include "CLogManager.h"
#include "FatalStop.h"
#include "MessageBox.h"
#include "ProgramEnd.h"

#include <QMessageBox>
#include <QtTest>

class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void boxThenSaversThenExit();
};

void TestProgramEnd::cleanup()
{
    setMessageBoxObserver({});
    tx::setFatalStopHandler({});
}

// The list must be saved after the operator has read the message and before the exit, in
// the order the savers registered; a saver that went away is not called.
void TestProgramEnd::boxThenSaversThenExit()
{
    QStringList steps;
    setMessageBoxObserver([&steps](QMessageBox &box) {
        steps << QStringLiteral("box %1: %2").arg(box.windowTitle(), box.text());
        box.done(QMessageBox::Ok);
    });
    const int list = registerFatalStopSaver([&steps] { steps << QStringLiteral("save list"); });
    const int gone = registerFatalStopSaver([&steps] { steps << QStringLiteral("save gone"); });
    const int other = registerFatalStopSaver([&steps] { steps << QStringLiteral("save other"); });
    unregisterFatalStopSaver(gone);
    installProgramEnd([&steps](int status) { steps << QStringLiteral("exit %1").arg(status); });

    tx::fatalStop(QStringLiteral("no such table: MATIERES SELECT 1"));
    unregisterFatalStopSaver(list);
    unregisterFatalStopSaver(other);
    QCOMPARE(steps, (QStringList{"box Critical: no such table: MATIERES SELECT 1", "save list", "save other",
                                 "exit 1"}));
}

QTEST_MAIN(TestProgramEnd)
#include "TestProgramEnd.moc"
