/*
 * Checks what tx::fatalStop does with and without a handler. With one installed, the message goes
 * to it and the caller continues, which can be tested in this process. Without one the process
 * ends, so the test starts its own executable again as a child, which runs stopInChild alone and
 * is judged by exit code and output.
 */
#include "FatalStop.h"

#include <QProcess>
#include <QtTest>

namespace {

const char childMessage[] = "TINTRIX_FATAL_STOP_CHILD";

} // namespace

class TestFatalStop : public QObject
{
    Q_OBJECT

private slots:
    void handlerGetsTheMessageAndTheCallerGoesOn();
    void installingReturnsTheHandlerReplaced();
    void withoutHandlerTheProcessEndsWithStatusOne();
    void stopInChild();
};

void TestFatalStop::handlerGetsTheMessageAndTheCallerGoesOn()
{
    QStringList messages;
    const tx::FatalStopHandler previous
        = tx::setFatalStopHandler([&messages](const QString &message) { messages << message; });
    tx::fatalStop(QStringLiteral("no such table: MATIERES SELECT 1"));
    tx::fatalStop(QStringLiteral("涂料"));
    // The handler refers to a local list, so it is taken out before the comparison can leave the
    // function.
    tx::setFatalStopHandler(previous);
    QCOMPARE(messages, (QStringList{"no such table: MATIERES SELECT 1", "涂料"}));
}

void TestFatalStop::installingReturnsTheHandlerReplaced()
{
    QStringList seen;
    tx::setFatalStopHandler([&seen](const QString &) { seen << "first"; });
    // Returns the handler that appends "first". Thus "x" reaches the second handler, and "y"
    // reaches the first after it is put back.
    const tx::FatalStopHandler first = tx::setFatalStopHandler([&seen](const QString &) { seen << "second"; });
    QVERIFY(first);
    tx::fatalStop(QStringLiteral("x"));
    const tx::FatalStopHandler second = tx::setFatalStopHandler(first);
    tx::fatalStop(QStringLiteral("y"));
    QVERIFY(second);
    QVERIFY(tx::setFatalStopHandler({}));
    QCOMPARE(seen, (QStringList{"second", "first"}));
}

void TestFatalStop::withoutHandlerTheProcessEndsWithStatusOne()
{
    if (qEnvironmentVariableIsSet(childMessage))
        QSKIP("this is the child");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childMessage, QStringLiteral("OPen sql failed!"));
    child.setProcessEnvironment(environment);
    // The argument limits the child to one test function; the environment variable carries the
    // message and marks it as the child.
    child.start(QCoreApplication::applicationFilePath(), {"stopInChild"});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    QVERIFY(child.readAllStandardError().contains("OPen sql failed!"));
    QVERIFY(!child.readAllStandardOutput().contains("went on"));
}

void TestFatalStop::stopInChild()
{
    if (!qEnvironmentVariableIsSet(childMessage))
        QSKIP("runs in the child of withoutHandlerTheProcessEndsWithStatusOne");
    tx::fatalStop(qEnvironmentVariable(childMessage));
    // Reached only if fatalStop returned; the parent looks for this text on standard output.
    std::printf("went on\n");
}

QTEST_GUILESS_MAIN(TestFatalStop)
#include "TestFatalStop.moc"
