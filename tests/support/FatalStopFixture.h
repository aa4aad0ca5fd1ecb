#pragma once

#include "FatalStop.h"

#include <QStringList>

// Stands in for the end of the program for the fixture's lifetime: each fatal stop is
// recorded and returns to its caller. A stop nobody expected fails the test; an expected
// one that never came fails it too.
class FatalStopFixture
{
public:
    FatalStopFixture();
    ~FatalStopFixture();

    void expect(int count = 1);
    const QStringList &messages() const { return m_messages; }

private:
    void record(const QString &message);

    tx::FatalStopHandler m_previous;
    int m_expected = 0;
    QStringList m_messages;
};
