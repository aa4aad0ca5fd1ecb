/*
 * Checks kq::SampleEx, a tx::sample extended with a name, temporary mark, origin, colorant file
 * and composition: its display names and colours, its debug text, and its stream format in both
 * directions. Most stream tests start from recipeEntry(), write it with streamed(), alter or cut
 * the bytes, and read them back. A read that fails must leave the target in the state isDefault()
 * describes, so targets are filled with other values beforehand. LargestAllocation watches memory
 * use during reads of oversized counts.
 */
#include "SampleEx.h"

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define TINTRIX_TRACKS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINTRIX_TRACKS_ALLOCATIONS 1
#endif
#endif

#ifdef TINTRIX_TRACKS_ALLOCATIONS
// The sanitizer runtime's allocator hook (sanitizer/allocator_interface.h, which not every
// compiler installs).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void *, size_t), void (*freeHook)(const volatile void *));
#endif

namespace {

// The largest single allocation while a scope runs. Only the sanitizer's allocator lets
// us watch every malloc; elsewhere nothing is measured and largest() stays 0.
class LargestAllocation
{
public:
    // Starts a measurement. The counters are static and shared, so scopes must not nest or
    // overlap: an inner one would reset the maximum and its destructor would end the outer watch.
    LargestAllocation()
    {
#ifdef TINTRIX_TRACKS_ALLOCATIONS
        // A function-local static installs the hooks once per process, however many scopes are
        // opened. They stay installed afterwards, and s_watching alone decides whether they
        // record.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
        Q_UNUSED(installed);
#endif
        // The maximum is reset before watching begins, so that a size recorded by another thread
        // right after the switch is not wiped.
        s_largest = 0;
        s_watching = true;
    }
    ~LargestAllocation() { s_watching = false; }

    size_t largest() const { return s_largest; }

private:
    // Runs inside the allocator, possibly on several threads at once, so it touches only atomics
    // and allocates nothing itself.
    static void onMalloc(const volatile void *, size_t size)
    {
        if (!s_watching)
            return;
        size_t seen = s_largest.load();
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once
        // the size is stored or a larger one is there. With seen 100 and size 300, if another
        // thread stores 500 first, the exchange fails, seen becomes 500 and the loop stops.
        while (size > seen && !s_largest.compare_exchange_weak(seen, size)) {
        }
    }
    // Does nothing, because only the size of single allocations matters, but the install function
    // takes a pair of hooks.
    static void onFree(const volatile void *) {}

    static std::atomic<bool> s_watching;
    static std::atomic<size_t> s_largest;
};

std::atomic<bool> LargestAllocation::s_watching{false};
std::atomic<size_t> LargestAllocation::s_largest{0};

QByteArray streamed(const kq::SampleEx &entry)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << entry;
    return bytes;
}

// A recipe entry with every member set; its stream form is spelled out in streamsLiteralBytes.
kq::SampleEx recipeEntry()
{
    tx::sample record;
    std::fill(std::begin(record.reflectance), std::end(record.reflectance), 50.0);
    record.rgb1 = 0x00332211;
    record.flag_spec = 1;
    record.visible = 1;
    // The omega is one UTF-16 unit, so this name streams as a length of 4 bytes plus two units, 8
    // bytes in all. The offsets in hugeCountsAreRefusedAtOnce_data() depend on that.
    kq::SampleEx entry(QString::fromUtf8("R\u03A9"), record, kq::OriginCombinationRecipe);
    entry.temporary = true;
    entry.setColorantFile(QStringLiteral("CF"));
    // The quantities 12.5 and 0.25 are exact in binary, so their expected double bytes can be
    // written out by hand.
    entry.setComposition({{3, 12}, {12.5f, 0.25f}});
    return entry;
}

// Tells whether an entry equals a default-constructed one. The unset name shows up as "#000000",
// the fallback for a zero rgb1. The colorant file must be empty but not null, since the two differ
// in the stream.
bool isDefault(const kq::SampleEx &entry)
{
    const tx::sample zero;
    return entry.name(0) == QLatin1String("#000000")
        && std::memcmp(&entry.sample(), &zero, sizeof zero) == 0 && !entry.temporary
        && entry.origin() == -1 && entry.colorantFile().isEmpty()
        && !entry.colorantFile().isNull() && entry.composition().first.isEmpty()
        && entry.composition().second.isEmpty();
}

} // namespace

class TestSampleEx : public QObject
{
    Q_OBJECT

private slots:
    void nameFallsBackToDisplayColor();
    void colorIsOpaqueAndBlackOutsideRange();
    void debugTrace_data();
    void debugTrace();
    void streamsLiteralBytes();
    void roundTripKeepsEveryMember();
    void nullAndEmptyStrings_data();
    void nullAndEmptyStrings();
    void quantitiesTravelAsDoubles();
    void cutStreamIsRefusedAndEarlierRecordsStay();
    void hugeCountsAreRefusedAtOnce_data();
    void hugeCountsAreRefusedAtOnce();
    void failedStreamIsLeftAlone();
};

// An entry without a name answers with the colour of the requested index as #rrggbb. Red is the
// low byte: 0x00563412 gives 12, 34, 56. An index with no colour gives black, and a set name takes
// precedence.
void TestSampleEx::nameFallsBackToDisplayColor()
{
    tx::sample record;
    record.rgb1 = 0x000000FF; // red 255, green 0, blue 0
    record.rgb2 = 0x00563412;
    kq::SampleEx entry(record);
    QCOMPARE(entry.name(0), QStringLiteral("#ff0000"));
    QCOMPARE(entry.name(1), QStringLiteral("#123456"));
    QCOMPARE(entry.name(5), QStringLiteral("#000000"));
    entry.setName(QStringLiteral("Batch 7"));
    QCOMPARE(entry.name(0), QStringLiteral("Batch 7"));
}

// Indexes 0 to 2 select rgb1 to rgb3. Anything else, negative included, yields opaque black. The
// unused top byte of the stored value must not become the alpha, which would make these colours
// transparent.
void TestSampleEx::colorIsOpaqueAndBlackOutsideRange()
{
    tx::sample record;
    record.rgb2 = 0x00332211;
    record.rgb3 = 0x00FFFFFF;
    const kq::SampleEx entry(record);
    QCOMPARE(entry.color(1), QColor(0x11, 0x22, 0x33, 255));
    QCOMPARE(entry.color(2), QColor(Qt::white));
    QCOMPARE(entry.color(3), QColor(0, 0, 0, 255));
    QCOMPARE(entry.color(-1), QColor(0, 0, 0, 255));
    QCOMPARE(entry.color(1).name(), entry.name(1));
}

// The number after sample: is X1 of the record. In the unnamed row the name falls back to the
// first colour, so the same text appears twice.
void TestSampleEx::debugTrace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("trace");
    QTest::newRow("named") << QStringLiteral("Batch 7")
                           << "SampleEx(name:\"Batch 7\"color_1:\"#ff0000\"color_2:\"#123456\""
                              "color_3:\"#000000\"sample:12.5)";
    QTest::newRow("unnamed") << QString()
                             << "SampleEx(name:\"#ff0000\"color_1:\"#ff0000\"color_2:\"#123456\""
                                "color_3:\"#000000\"sample:12.5)";
}

void TestSampleEx::debugTrace()
{
    QFETCH(QString, name);
    QFETCH(QString, trace);
    tx::sample record;
    record.rgb1 = 0x000000FF;
    record.rgb2 = 0x00563412;
    record.X1 = 12.5;
    const kq::SampleEx entry(name, record, kq::OriginMeasurement);
    QString text;
    QDebug(&text) << entry;
    // Trimming drops a blank that QDebug may add at the end. Blanks between the fields would still
    // fail.
    QCOMPARE(text.trimmed(), trace);
}

// Fixes the format byte by byte, so a change made to both writer and reader, which a round trip
// would not notice, fails here. Strings carry a length in bytes followed by UTF-16 units, lists
// carry an element count, and the parts add up to 861 bytes.
void TestSampleEx::streamsLiteralBytes()
{
    QByteArray expected = QByteArray::fromHex("00000004" "0052" "03A9");
    expected += QByteArray::fromHex("4049000000000000" "0000000000000000").repeated(32);
    expected += QByteArray(9 * 8 + 24 * 8 + 8, '\0'); // X1..Z3, res1..res3, meta
    expected += QByteArray::fromHex("00332211" "00000000" "00000000"   // rgb1..rgb3
                                    "00000000" "00000001" "00000001"   // mode, flag_spec, visible
                                    "01"                               // temporary
                                    "00000007"                         // origin
                                    "00000004" "0043" "0046"           // "CF"
                                    "00000002" "00000003" "0000000C"   // numbers 3, 12
                                    "00000002" "4029000000000000" "3FD0000000000000"); // 12.5, 0.25
    QCOMPARE(streamed(recipeEntry()).toHex(), expected.toHex());
}

void TestSampleEx::roundTripKeepsEveryMember()
{
    const kq::SampleEx original = recipeEntry();
    const QByteArray bytes = streamed(original);
    QDataStream in(bytes);
    kq::SampleEx read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Reading must consume exactly what was written. Leftover bytes would shift any entry that
    // follows in the same stream.
    QVERIFY(in.atEnd());
    QCOMPARE(read.name(0), original.name(0));
    QCOMPARE(std::memcmp(&read.sample(), &original.sample(), sizeof(tx::sample)), 0);
    QCOMPARE(read.temporary, true);
    QCOMPARE(read.origin(), int(kq::OriginCombinationRecipe));
    QCOMPARE(read.colorantFile(), QStringLiteral("CF"));
    QCOMPARE(read.composition(), original.composition());
    QCOMPARE(streamed(read), bytes);
}

// A null string is written as length FFFFFFFF, an empty one as 00000000. A default entry has an
// empty colorant file, whereas one built from a record has a null one. In both, the origin is -1,
// which also streams as FFFFFFFF.
void TestSampleEx::nullAndEmptyStrings_data()
{
    QTest::addColumn<kq::SampleEx>("entry");
    QTest::addColumn<QByteArray>("nameBytes");
    QTest::addColumn<QByteArray>("tailBytes"); // origin and colorant file

    QTest::newRow("default") << kq::SampleEx() << QByteArray::fromHex("FFFFFFFF")
                             << QByteArray::fromHex("FFFFFFFF" "00000000");
    QTest::newRow("from a record") << kq::SampleEx(tx::sample()) << QByteArray::fromHex("FFFFFFFF")
                                   << QByteArray::fromHex("FFFFFFFF" "FFFFFFFF");
    QTest::newRow("empty name") << kq::SampleEx(QLatin1String(""), tx::sample(), 3)
                                << QByteArray::fromHex("00000000")
                                << QByteArray::fromHex("00000003" "FFFFFFFF");
}

void TestSampleEx::nullAndEmptyStrings()
{
    QFETCH(kq::SampleEx, entry);
    QFETCH(QByteArray, nameBytes);
    QFETCH(QByteArray, tailBytes);

    const QByteArray bytes = streamed(entry);
    QCOMPARE(bytes.left(4).toHex(), nameBytes.toHex());
    // Skips the name length, the record and the temporary byte. This works because the names in
    // these rows have no characters, so the name takes only its 4 length bytes.
    QCOMPARE(bytes.mid(4 + 808 + 1, 8).toHex(), tailBytes.toHex());

    QDataStream in(bytes);
    // Begins with a non-null name and another origin, so that values the reader fails to overwrite
    // show up in the comparison.
    kq::SampleEx read(QStringLiteral("stale"), tx::sample(), 8);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(streamed(read), bytes); // null and empty strings come back as they were
}

// Quantities are floats in memory but 8-byte doubles in the stream. Widening a float is exact and
// narrowing it back restores the same value, so even 0.1f must compare equal after the trip.
void TestSampleEx::quantitiesTravelAsDoubles()
{
    kq::SampleEx entry;
    const QVector<float> quantities = {0.1f, 1e-7f, 123456.789f, -3.5f};
    entry.setComposition({{1, 2, 3, 4}, quantities});
    const QByteArray bytes = streamed(entry);
    // Four numbers take 4 + 16 bytes and four quantities 4 + 32, giving 877 bytes in all.
    QCOMPARE(bytes.size(), 4 + 808 + 1 + 4 + 4 + (4 + 4 * 4) + (4 + 8 * 4));

    QDataStream in(bytes);
    kq::SampleEx read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.composition().second, quantities);
}

// Puts one full record in front of a second one cut at each possible length from 0 to one byte
// short. The first must survive unchanged. The second must be reset to defaults with
// ReadCorruptData as the status, not the ReadPastEnd that QDataStream sets itself when data runs
// out.
void TestSampleEx::cutStreamIsRefusedAndEarlierRecordsStay()
{
    const QByteArray record = streamed(recipeEntry());
    for (int cut = 0; cut < record.size(); ++cut) {
        const QByteArray bytes = record + record.left(cut);
        QDataStream in(bytes);
        kq::SampleEx first;
        kq::SampleEx second = recipeEntry();
        in >> first >> second;
        QVERIFY2(in.status() == QDataStream::ReadCorruptData, qPrintable(QString::number(cut)));
        QCOMPARE(streamed(first), record);
        QVERIFY2(isDefault(second), qPrintable(QString::number(cut)));
    }
}

void TestSampleEx::hugeCountsAreRefusedAtOnce_data()
{
    // Works out where the length fields of recipeEntry() lie: the colorant file length at 821, the
    // number count at 829 and the quantity count at 841. Any change to that entry's name, file or
    // numbers moves them.
    const int afterSample = 8 + 808 + 1 + 4;     // name "RΩ", record, temporary, origin
    const int numbersCount = afterSample + 8;    // after "CF"
    const int quantitiesCount = numbersCount + 4 + 8;

    QTest::addColumn<int>("offset");
    QTest::addColumn<quint32>("value");
    QTest::newRow("name length 0xFFFFFFFE") << 0 << 0xFFFFFFFEu;
    // UTF-16 text takes two bytes per unit, so a byte length of 3 cannot be valid.
    QTest::newRow("name length odd") << 0 << 3u;
    QTest::newRow("colorant file length 0x7FFFFFFF") << afterSample << 0x7FFFFFFFu;
    QTest::newRow("number count 0x7FFFFFFF") << numbersCount << 0x7FFFFFFFu;
    QTest::newRow("number count 0xFFFFFFFF") << numbersCount << 0xFFFFFFFFu;
    QTest::newRow("quantity count 0x7FFFFFFF") << quantitiesCount << 0x7FFFFFFFu;
    // Three quantities would need 24 bytes where only 16 are left, and would not match the two
    // numbers.
    QTest::newRow("quantity count one too many") << quantitiesCount << 3u;
}

void TestSampleEx::hugeCountsAreRefusedAtOnce()
{
    QFETCH(int, offset);
    QFETCH(quint32, value);

    QByteArray bytes = streamed(recipeEntry());
    // Overwrites one 4-byte count in place with the big-endian order the stream uses and leaves
    // the other bytes as they were.
    qToBigEndian(value, bytes.data() + offset);
    // Reading through a separate device lets the test see from pos() how far the reader got.
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QDataStream in(&device);
    kq::SampleEx read = recipeEntry();

    size_t largest = 0;
    {
        // The inner scope limits the watch to the read itself, so building the entry and the
        // comparisons are not measured.
        LargestAllocation watch;
        in >> read;
        largest = watch.largest();
    }
    // Refused at the count itself: nothing after it was read.
    QCOMPARE(device.pos(), qint64(offset + 4));
    // Reserving room for 0x7FFFFFFF elements up front would far exceed this limit. It constrains
    // only builds with the sanitizer hooks, as largest is 0 elsewhere.
    QVERIFY2(largest < 64 * 1024, qPrintable(QString::number(largest)));
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    QVERIFY(isDefault(read));
}

// When the stream has already failed, the reader must keep the earlier status rather than replace
// it with its own, and still reset the target.
void TestSampleEx::failedStreamIsLeftAlone()
{
    const QByteArray bytes = streamed(recipeEntry());
    QDataStream in(bytes);
    in.setStatus(QDataStream::ReadPastEnd);
    kq::SampleEx read = recipeEntry();
    in >> read;
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    QVERIFY(isDefault(read));
}

// Runs without a GUI application, which suffices because QColor is a plain value type.
QTEST_GUILESS_MAIN(TestSampleEx)
#include "TestSampleEx.moc"
