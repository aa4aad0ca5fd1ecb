/*
 * Counts fatal stops against a running total of expected ones: a surplus fails as it happens, a
 * shortfall when the fixture goes. With one expected, a second stop makes 2 > 1 and fails at once.
 */
#include "FatalStopFixture.h"

#include <QTest>

FatalStopFixture::FatalStopFixture()
{
    m_previous = tx::setFatalStopHandler([this](const QString &message) { record(message); });
}

FatalStopFixture::~FatalStopFixture()
{
    tx::setFatalStopHandler(std::move(m_previous));
    QTest::qVerify(m_messages.size() >= m_expected, "expected fatal stops",
                   qPrintable(QStringLiteral("%1 expected fatal stop(s), %2 came")
                                  .arg(m_expected)
                                  .arg(m_messages.size())),
                   __FILE__, __LINE__);
}

void FatalStopFixture::expect(int count)
{
    // Calls add up, and each must come before the stop it allows, since record() compares
    // immediately.
    m_expected += count;
}

void FatalStopFixture::record(const QString &message)
{
    m_messages << message;
    if (m_messages.size() > m_expected)
        QTest::qVerify(false, "expected fatal stop", qPrintable(QStringLiteral("unexpected fatal stop: ") + message),
                       __FILE__, __LINE__);
}
