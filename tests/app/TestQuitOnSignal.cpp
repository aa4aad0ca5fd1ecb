#include "QuitOnSignal.h"

#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <signal.h>

namespace {

// The test library has handlers of its own; what counts is that they come back.
void *handlerOf(int number)
{
    struct sigaction current = {};
    sigaction(number, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) ? reinterpret_cast<void *>(current.sa_sigaction)
                                           : reinterpret_cast<void *>(current.sa_handler);
}

} // namespace

class TestQuitOnSignal : public QObject
{
    Q_OBJECT

private slots:
    void signalsAreTakenOnlyWhileItLives();
    void terminationEndsTheLoopOfAnOpenDialog();
};

void TestQuitOnSignal::signalsAreTakenOnlyWhileItLives()
{
    void *const termBefore = handlerOf(SIGTERM);
    void *const intBefore = handlerOf(SIGINT);
    {
        QuitOnSignal quitOnSignal;
        QVERIFY(quitOnSignal.isInstalled());
        QVERIFY(handlerOf(SIGTERM) != termBefore);
        QCOMPARE(handlerOf(SIGINT), handlerOf(SIGTERM));
    }
    QCOMPARE(handlerOf(SIGTERM), termBefore);
    QCOMPARE(handlerOf(SIGINT), intBefore);
}

// The application is asked to quit, which ends every running event loop: a modal dialog
// returns and the program's own loop after it.
void TestQuitOnSignal::terminationEndsTheLoopOfAnOpenDialog()
{
    QuitOnSignal quitOnSignal;
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [] { raise(SIGTERM); });
    // Without the signal nothing would close the dialog: the watchdog's answer fails the
    // test instead of letting it hang.
    QTimer::singleShot(30000, &dialog, [&dialog] { dialog.done(42); });
    const int result = dialog.exec();
    // Ended from outside, the dialog keeps the result it had: nobody answered it.
    QCOMPARE(result, int(QDialog::Rejected));
}

QTEST_MAIN(TestQuitOnSignal)
#include "TestQuitOnSignal.moc"
