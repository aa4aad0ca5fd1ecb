#pragma once

#include <QString>
#include <QtTest>

#include <algorithm>
#include <cmath>

// Compares two doubles within a tolerance relative to the expected value (absolute below 1)
// and names both values in full precision on failure.
#define TX_COMPARE_NEAR(actual, expected, tolerance)                                          \
    do {                                                                                      \
        const double actualValue_ = (actual);                                                 \
        const double expectedValue_ = (expected);                                             \
        const double allowed_ = (tolerance) * std::max(1.0, std::fabs(expectedValue_));       \
        if (!(std::fabs(actualValue_ - expectedValue_) <= allowed_))                          \
            QFAIL(qPrintable(QStringLiteral("%1 is %2, expected %3")                          \
                                 .arg(QStringLiteral(#actual))                                \
                                 .arg(actualValue_, 0, 'g', 17)                               \
                                 .arg(expectedValue_, 0, 'g', 17)));                          \
    } while (false)
