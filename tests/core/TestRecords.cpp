/*
 * Pins down the zero defaults, binary stream layout, copying, clearing and debug text of the plain
 * record types. Layout tests turn a tx::sample into bytes with streamed() and compare them with
 * fixed offsets and a fixed length of 808, so adding, resizing or reordering a streamed field
 * breaks them. Memory tests compare raw object bytes instead, which also catches members the tests
 * do not name. The slots share no state: each builds its own records, so they can run alone or in
 * any order.
 */
#include "Records.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QtTest>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

// Qt Test runs the private slots as test functions. A slot ending in _data is not a test itself:
// it fills the rows for the slot of the same name, which then runs once per row.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecordsAreZero();
    void defaultSampleStreamsAsZeros();
    void fieldsStreamAtTheirOffsets_data();
    void fieldsStreamAtTheirOffsets();
    void sampleRoundTripsEveryField();
    void shortStreamFillsWhatItHolds();
    void letdownTableCopyIsIndependent();
    void ksFactorClearZeroesAll();
    void letdownDumpListsEveryField();
    void dumpsGiveTheCallerItsStreamBack();
};

namespace {

// Writes with QDataStream's default settings, so numbers come out big-endian. The hex strings
// expected further down rely on that.
QByteArray streamed(const tx::sample &record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << record;
    return bytes;
}

// Compares the whole object representation with a zeroed T, so padding counts as well as members,
// and a member holding -0.0 would fail although it equals 0.0. It is only meaningful for types
// whose bytes are their entire value.
template <typename T>
bool allZeroBytes(const T &record)
{
    static const T zero = [] { T value; std::memset(static_cast<void *>(&value), 0, sizeof value); return value; }();
    return std::memcmp(&record, &zero, sizeof(T)) == 0;
}

} // namespace

void TestRecords::defaultRecordsAreZero()
{
    QVERIFY(allZeroBytes(tx::sample()));
    QVERIFY(allZeroBytes(tx::illuminant()));
    QVERIFY(allZeroBytes(tx::colorant()));
    QVERIFY(allZeroBytes(tx::letdown()));
    QVERIFY(allZeroBytes(tx::ks()));
    QVERIFY(allZeroBytes(tx::letdownTable()));
    QVERIFY(allZeroBytes(tx::ksFactor()));
    QVERIFY(allZeroBytes(back()));
}

void TestRecords::defaultSampleStreamsAsZeros()
{
    const QByteArray bytes = streamed(tx::sample());
    // 32 reflectance/gloss pairs take 512 bytes, nine X/Y/Z doubles 72, 24 res doubles 192, meta 8
    // and six 4-byte integers 24: 808 in total.
    QCOMPARE(bytes.size(), 808);
    QCOMPARE(bytes, QByteArray(808, '\0'));
}

// Offsets follow from the interleaved order. Pair i starts at 16 * i, so reflectance[1] is at 16,
// after gloss[0] at 8. X1 follows the 32 pairs at 512. The res arrays start at 584 and interleave
// by index, which puts res2[0] at 592 and res1[1] at 584 + 24 = 608.
void TestRecords::fieldsStreamAtTheirOffsets_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");

    // field codes: 0 reflectance[0]=1, 1 gloss[0]=2, 2 reflectance[1]=1, 3 res2[0]=1,
    // 4 res1[1]=1, 5 rgb1 = R 0x11 G 0x22 B 0x33, 6 visible=1, 7 X1=1, 8 meta=-1
    const QByteArray one = QByteArray::fromHex("3FF0000000000000");
    QTest::newRow("reflectance[0]") << 0 << 0 << one;
    QTest::newRow("gloss[0]") << 1 << 8 << QByteArray::fromHex("4000000000000000");
    QTest::newRow("reflectance[1]") << 2 << 16 << one;
    QTest::newRow("X1") << 7 << 512 << one;
    QTest::newRow("res2[0]") << 3 << 592 << one;
    QTest::newRow("res1[1]") << 4 << 608 << one;
    QTest::newRow("meta") << 8 << 776 << QByteArray::fromHex("BFF0000000000000");
    // The integer 0x332211 holds red in its low byte, so its big-endian form reads 00, blue,
    // green, red.
    QTest::newRow("rgb1") << 5 << 784 << QByteArray::fromHex("00332211");
    QTest::newRow("visible") << 6 << 804 << QByteArray::fromHex("00000001");
}

// Sets one field in an otherwise zero record, then checks two things: the value sits at the
// expected offset, and the stream is zero everywhere else. The second check catches a field that
// is written twice or spills into a neighbour.
void TestRecords::fieldsStreamAtTheirOffsets()
{
    QFETCH(int, field);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);

    tx::sample record;
    switch (field) {
    case 0: record.reflectance[0] = 1.0; break;
    case 1: record.gloss[0] = 2.0; break;
    case 2: record.reflectance[1] = 1.0; break;
    case 3: record.res2[0] = 1.0; break;
    case 4: record.res1[1] = 1.0; break;
    case 5: record.rgb1 = 0x332211; break;
    case 6: record.visible = 1; break;
    case 7: record.X1 = 1.0; break;
    case 8: record.meta = -1.0; break;
    }
    const QByteArray bytes = streamed(record);
    QCOMPARE(bytes.size(), 808);
    QCOMPARE(bytes.mid(offset, expected.size()), expected);
    // Blanks the expected bytes in a copy. What remains must equal the stream of a default record.
    QByteArray rest = bytes;
    rest.replace(offset, expected.size(), QByteArray(expected.size(), '\0'));
    QCOMPARE(rest, QByteArray(808, '\0'));
}

void TestRecords::sampleRoundTripsEveryField()
{
    tx::sample record;
    for (int i = 0; i < 32; ++i) {
        // Sevenths mostly have no exact binary form, so a detour through float or rounded text
        // would change the bits and fail the memcmp below.
        record.reflectance[i] = 10.0 + i / 7.0;
        record.gloss[i] = -i * 0.25;
    }
    record.X1 = 1.5; record.Y1 = 2.5; record.Z1 = 3.5;
    record.X2 = 4.5; record.Y2 = 5.5; record.Z2 = 6.5;
    record.X3 = 7.5; record.Y3 = 8.5; record.Z3 = 9.5;
    for (int i = 0; i < 8; ++i) {
        record.res1[i] = i + 0.1;
        record.res2[i] = i + 0.2;
        record.res3[i] = i + 0.3;
    }
    record.meta = 0.03125;
    // The fields get distinct values so that two swapped in the reader or writer would show up.
    record.rgb1 = 0x010203; record.rgb2 = 0x040506; record.rgb3 = 0x070809;
    record.mode = 7; record.flag_spec = 1; record.visible = 1;

    QByteArray bytes = streamed(record);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    tx::sample copy;
    in >> copy;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Bitwise equality is stricter than comparing members and covers the fields without listing
    // them again.
    QVERIFY(std::memcmp(&copy, &record, sizeof record) == 0);
}

// A truncated stream must keep the values that were complete and leave the others zero, while the
// status reports the shortage.
void TestRecords::shortStreamFillsWhatItHolds()
{
    tx::sample record;
    for (int i = 0; i < 32; ++i) {
        record.reflectance[i] = i + 1;
        record.gloss[i] = -(i + 1);
    }
    record.visible = 1;
    // 100 bytes hold six full pairs (96 bytes) and half of the seventh reflectance. That half
    // value must read as zero, not as a partial number.
    QByteArray bytes = streamed(record).left(100);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    tx::sample copy;
    in >> copy;
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(copy.reflectance[i], double(i + 1));
        QCOMPARE(copy.gloss[i], double(-(i + 1)));
    }
    // Starting from a copy and clearing it by memset gives a reference whose padding is zero too,
    // as the memcmp at the end compares every byte.
    tx::sample expected = copy;
    std::memset(static_cast<void *>(&expected), 0, sizeof expected);
    for (int i = 0; i < 6; ++i) {
        expected.reflectance[i] = i + 1;
        expected.gloss[i] = -(i + 1);
    }
    QVERIFY(std::memcmp(&copy, &expected, sizeof expected) == 0);
}

// Covers the copy constructor and the assignment operator separately. If copies shared storage,
// writing 9.0 through the copy would change the 4.0 in the source.
void TestRecords::letdownTableCopyIsIndependent()
{
    tx::letdownTable source;
    source.tab_ld[19].S[31] = 4.0;
    tx::letdownTable copy = source;
    copy.tab_ld[19].S[31] = 9.0;
    QCOMPARE(source.tab_ld[19].S[31], 4.0);
    tx::letdownTable assigned;
    assigned = copy;
    QCOMPARE(assigned.tab_ld[19].S[31], 9.0);
}

// Fills the three arrays with non-zero values first, so that clear() has something to erase. The
// byte comparison also covers members not set here.
void TestRecords::ksFactorClearZeroesAll()
{
    tx::ksFactor factor;
    for (int i = 0; i < 32; ++i) {
        factor.reflectance[i] = 0.5;
        factor.K_by_S[i] = 1.5;
        factor.factor[i] = 2.5;
    }
    factor.clear();
    QVERIFY(allZeroBytes(factor));
}

// Expects one line per label, in this order and with no trailing newline, since the line count
// must equal the label count.
void TestRecords::letdownDumpListsEveryField()
{
    QString text;
    QDebug(&text) << tx::letdown();
    const QStringList labels = {"reflectance[32] = ", "refl_2[32] = ", "rint[32] = ", "rint_2[32] = ",
                                "K_by_S[32] = ", "K[32] = ", "S[32] = ", "K_2[32] = ", "S_2[32] = ",
                                "flag_use_K[32] = ", "flag_use_S[32] = ", "cc = ", "thick = "};
    const QStringList lines = text.split('\n');
    QCOMPARE(lines.size(), labels.size());
    for (int i = 0; i < labels.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        QVERIFY2(line.startsWith(labels.at(i).trimmed()), qPrintable(line));
        if (i < 9)
            QCOMPARE(line.count(QLatin1Char('0')), 32);
        else if (i < 11)
            QCOMPARE(line.count(QChar(0)), 32);
        else
            QVERIFY(line.endsWith(QLatin1Char('0')));
    }
}

// A caller's quoting and spacing hold for what it writes after a record.
void TestRecords::dumpsGiveTheCallerItsStreamBack()
{
    using Dump = std::function<void(QDebug &)>;
    const std::vector<std::pair<const char *, Dump>> dumps = {
        {"sample", [](QDebug &debug) { debug << tx::sample(); }},
        {"illuminant", [](QDebug &debug) { debug << tx::illuminant(); }},
        {"colorant", [](QDebug &debug) { debug << tx::colorant(); }},
        {"letdown", [](QDebug &debug) { debug << tx::letdown(); }},
        {"ks", [](QDebug &debug) { debug << tx::ks(); }},
        {"letdownTable", [](QDebug &debug) { debug << tx::letdownTable(); }},
        {"ksFactor", [](QDebug &debug) { debug << tx::ksFactor(); }},
        {"back", [](QDebug &debug) { debug << back(); }},
    };
    for (const auto &dump : dumps) {
        QString text;
        {
            QDebug debug(&text);
            // Turns spacing off but leaves quoting on, which differs from QDebug's default. A dump
            // that resets the stream to defaults, or leaves its own settings behind, changes how
            // "a" and "b" come out.
            debug.nospace();
            dump.second(debug);
            debug << QStringLiteral("a") << QStringLiteral("b");
        }
        // With the caller's settings intact the text ends in "a""b". Lost quoting would give ab,
        // and restored spacing would put a blank between the two.
        QVERIFY2(text.endsWith(QStringLiteral("\"a\"\"b\"")), dump.first);
    }
}

QTEST_GUILESS_MAIN(TestRecords)
#include "TestRecords.moc"
