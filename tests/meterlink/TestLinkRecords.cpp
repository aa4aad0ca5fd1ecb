/*
 * Builds instrument records byte by byte and checks the 43 reflectances decoded from them. The
 * QS4100 record holds two blocks of 31 values and flag bits that choose one, and the result is
 * padded at both ends. The WR5040 record holds all 43 values itself. Raw values are hundredths of
 * a percent, and a refused record must leave the caller's vector untouched.
 */
#include "LinkRecords.h"

#include <QtTest>

// The 256-byte records of the QS4100 and the WR5040, good and damaged.
class TestLinkRecords : public QObject
{
    Q_OBJECT
private slots:
    void qs4100_data();
    void qs4100();
    void wr5040_data();
    void wr5040();
};

namespace {

// Low byte first: 5000 is 0x1388 and is stored as 88 13.
void putValue(QByteArray &record, int offset, quint16 value)
{
    record[offset] = char(value & 0xFF);
    record[offset + 1] = char(value >> 8);
}

// Block A holds 5000, 5001, ..., 5029, 7000; block B 1000, 1001, ..., 1030.
QByteArray qs4100Record(quint8 flags)
{
    QByteArray record(256, '\0');
    record[0] = char(flags);
    // Block A fills bytes 25 to 86 and block B bytes 87 to 148, so they meet without a gap. The
    // last band of A is 7000, out of step with the rest, so the padding behind it can only have
    // come from that band.
    for (int band = 0; band < 31; ++band) {
        putValue(record, 25 + 2 * band, band == 30 ? 7000 : quint16(5000 + band));
        putValue(record, 87 + 2 * band, quint16(1000 + band));
    }
    return record;
}

// Makes 4 + 30 + 9 = 43 values. The first band therefore appears five times, four of them as
// padding, and the last nine times, eight of them as padding.
QVector<double> spread(double first, double step, double last)
{
    QVector<double> values(4, first);
    for (int band = 0; band < 30; ++band)
        values.append(first + step * band);
    values.append(QVector<double>(9, last));
    return values;
}

} // namespace

void TestLinkRecords::qs4100_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVector<double>>("expected");
    const QVector<double> blockA = spread(50.0, 0.01, 70.0);
    const QVector<double> blockB = spread(10.0, 0.01, 10.30);
    // The mode is in bits 1 and 2 of the flags: 0x04 >> 1 is 2, 0x02 >> 1 is 1, and 0x06 >> 1 is
    // 3.
    QTest::newRow("mode 0: block A") << qs4100Record(0x00) << true << blockA;
    QTest::newRow("mode 2: block A") << qs4100Record(0x04) << true << blockA;
    QTest::newRow("mode 1: block B") << qs4100Record(0x02) << true << blockB;
    // 0xF9 has every bit set except 1 and 2, so the mode is still 0.
    QTest::newRow("other flag bits ignored") << qs4100Record(0xF9) << true << blockA;
    QTest::newRow("mode 3: neither block") << qs4100Record(0x06) << false << QVector<double>();
    QTest::newRow("255 bytes") << qs4100Record(0).left(255) << false << QVector<double>();
    QTest::newRow("257 bytes") << qs4100Record(0) + '\0' << false << QVector<double>();
    QTest::newRow("empty") << QByteArray() << false << QVector<double>();
}

void TestLinkRecords::qs4100()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, accepted);
    QFETCH(QVector<double>, expected);
    const QVector<double> before{-1.0};
    QVector<double> values = before;
    QCOMPARE(linkrecords::qs4100Reflectances(record, values), accepted);
    if (!accepted) {
        QCOMPARE(values, before);
        return;
    }
    QCOMPARE(values.size(), 43);
    // The expected values are summed from steps of 0.01 and may differ from the decoded ones in
    // the last digits, hence the tolerance.
    for (int band = 0; band < 43; ++band)
        QVERIFY2(qAbs(values[band] - expected[band]) < 1e-9, qPrintable(QString::number(band)));
}

void TestLinkRecords::wr5040_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("accepted");
    // The filler makes a wrong offset visible: two filler bytes read as 0xEEEE, or 611.66 percent.
    QByteArray record(256, '\xEE');
    // The values take bytes 32 to 117; the last is 5000 + 100 * 42 = 9200, or 92.0 percent.
    for (int band = 0; band < 43; ++band)
        putValue(record, 32 + 2 * band, quint16(5000 + 100 * band));
    QTest::newRow("43 values from byte 32") << record << true;
    QTest::newRow("255 bytes") << record.left(255) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestLinkRecords::wr5040()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, accepted);
    const QVector<double> before{-1.0};
    QVector<double> values = before;
    QCOMPARE(linkrecords::wr5040Reflectances(record, values), accepted);
    if (!accepted) {
        QCOMPARE(values, before);
        return;
    }
    // 88 13 is 5000: 50.0 percent at 360 nm, then one percent more per band.
    QCOMPARE(values.size(), 43);
    for (int band = 0; band < 43; ++band)
        QCOMPARE(values[band], 0.01 * (5000 + 100 * band));
}

QTEST_GUILESS_MAIN(TestLinkRecords)
#include "TestLinkRecords.moc"
