/*
 * Checks how the quality-control list is written to qc.dat and read back, including what remains
 * of a damaged file or a failed save. Some tests use writeQcList() and parseQcList() on devices in
 * memory, others use saveQcFile() and readQcFile() with the shared kq::model() and a real folder.
 * The stream holds the standard count, the standard's record, the sample count and the sample
 * records. Most damaged files are made by cutting or patching the bytes of a sound list from
 * listBytes(), at offsets worked out from its size.
 */
#include "QcListFile.h"
#include "QualityListFixture.h"

#include "AppFolder.h"
#include "FileSizeLimit.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A device that takes the first limit bytes and refuses the rest, like a full disk.
class FullDevice : public QIODevice
{
public:
    // Opens itself, so it can be handed to a writer at once.
    explicit FullDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }

protected:
    // Reading is not supported, but QIODevice requires the method.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        // A write that would pass the limit is refused whole and not counted. With limit 4, one
        // 4-byte write fits and the next fails.
        if (m_written + length > m_limit)
            return -1;
        m_written += length;
        return length;
    }

private:
    qint64 m_limit;
    qint64 m_written = 0;
};

// A recipe entry that sets every field the file keeps.
kq::SampleEx recipeEntry(const QString &name)
{
    kq::SampleEx entry = QualityListFixture::flatEntry(name, 40.0);
    tx::sample &record = entry.sample();
    for (int band = 0; band < tx::bandCount; ++band) {
        // Each band gets its own value, so swapped or shifted bands would be noticed.
        record.reflectance[band] = 10.0 + band;
        record.gloss[band] = 0.5 * band;
    }
    record.mode = 2;
    entry.setOrigin(kq::OriginRecipeRecord);
    entry.setColorantFile(QStringLiteral("Paints"));
    // The three amounts are exact in binary, so they compare equal after being stored and read.
    entry.setComposition({{3, 7, 11}, {1.5f, 2.25f, 96.25f}});
    return entry;
}

// Gives the bytes of a list without touching the model or the disk.
QByteArray listBytes(const QVector<kq::SampleEx> &standards, const QVector<kq::SampleEx> &samples)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeQcList(buffer, standards, samples);
    return buffer.data();
}

// The computed values follow the settings at reading; everything else comes back as stored.
void compareKeptFields(const kq::SampleEx &actual, const kq::SampleEx &expected)
{
    // An entry without a name reports its colour as its name. That colour is computed again at
    // reading, so the name is then compared with the colour of the entry read and not with the old
    // one.
    const bool nameless = expected.name(0) == kq::SampleEx::colorName(expected.displayColor(0));
    QCOMPARE(actual.name(0), nameless ? kq::SampleEx::colorName(actual.displayColor(0)) : expected.name(0));
    QCOMPARE(actual.temporary, expected.temporary);
    QCOMPARE(actual.origin(), expected.origin());
    QCOMPARE(actual.colorantFile(), expected.colorantFile());
    QCOMPARE(actual.composition(), expected.composition());
    const tx::sample &a = actual.sample();
    const tx::sample &e = expected.sample();
    // The spectra must come back bit for bit, so they are compared without a tolerance.
    QVERIFY(std::equal(std::begin(a.reflectance), std::end(a.reflectance), std::begin(e.reflectance)));
    QVERIFY(std::equal(std::begin(a.gloss), std::end(a.gloss), std::begin(e.gloss)));
    QCOMPARE(a.mode, e.mode);
    QCOMPARE(a.flag_spec, e.flag_spec);
    QCOMPARE(a.visible, e.visible);
}

// 4 + 808 + 1 + 4 + 4 + 4 + 4: a nameless record with an empty file name and no recipe.
constexpr int smallestRecordBytes = 829;

} // namespace

class TestQcListFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unreadableListIsReported();
    void emptyListIsTwoZeroCounts();
    void recordLayoutHasTheStreamSizes();
    void listSurvivesARestartFieldByField();
    void samplesWithoutStandardCreateNoStandard();
    void damagedFileKeepsCompleteRecords_data();
    void damagedFileKeepsCompleteRecords();
    void randomBytesNeverStopTheStart();
    void refusedWriteIsReportedAndLogged();
    void failedFlushKeepsThePreviousFile();
    void missingFileChangesNothing();

private:
    std::unique_ptr<QualityListFixture> m_list;
};

// A new fixture for each test means that a qc.dat left by one test is not found by the next; the
// tests for a missing file depend on this.
void TestQcListFile::init()
{
    m_list = std::make_unique<QualityListFixture>();
}

void TestQcListFile::cleanup()
{
    m_list.reset();
}

void TestQcListFile::unreadableListIsReported()
{
    QVERIFY(readQcFile()); // no file: nothing to lose
    // A folder in its place cannot be opened as a file, even by root.
    QVERIFY(QDir().mkpath(qcFilePath()));
    // An unreadable list must leave the model alone, so no change may be signalled.
    QSignalSpy changes(&kq::model(), &kq::QualityControlEx::sampleChanged);
    // Must come before the call that warns. The test also fails if the expected message never
    // appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^qc.dat: the saved list cannot be read")));
    QVERIFY(!readQcFile());
    QCOMPARE(changes.count(), 0);
    QVERIFY(kq::model().samples().isEmpty());
}

void TestQcListFile::emptyListIsTwoZeroCounts()
{
    QVERIFY(saveQcFile());
    // Two 4-byte counts, both 0.
    QCOMPARE(fileBytes(qcFilePath()), QByteArray(8, '\0'));
    QSignalSpy changes(&kq::model(), &kq::QualityControlEx::sampleChanged);
    readQcFile();
    QVERIFY(!kq::model().hasStandarSample());
    QVERIFY(kq::model().samples().isEmpty());
    QCOMPARE(changes.count(), 0);
    // An empty list is a sound file, so no copy is set aside.
    QVERIFY(!QFile::exists(qcFilePath() + QStringLiteral(".bad")));
}

// Counted by hand from the field sizes: the standard count, one record, the sample count.
void TestQcListFile::recordLayoutHasTheStreamSizes()
{
    const kq::SampleEx standard = recipeEntry(QStringLiteral("Std"));
    const QByteArray bytes = listBytes({standard}, {});
    // A string is stored as a 4-byte length and two bytes per character, so "Std" takes 10 bytes
    // and "Paints" 16.
    const int nameBytes = 4 + 2 * 3;
    const int fileBytes = 4 + 2 * 6;
    // Two lists, each with a 4-byte count. The integers take 4 bytes each, while QDataStream
    // writes floats as 8-byte doubles by default: 16 + 28 = 44.
    const int recipeBytes = (4 + 3 * 4) + (4 + 3 * 8);
    const int record = nameBytes + 808 + 1 + 4 + fileBytes + recipeBytes;
    // The record is 10 + 808 + 1 + 4 + 16 + 44 = 883 bytes, the whole list 891.
    QCOMPARE(bytes.size(), 4 + record + 4);
    QCOMPARE(bytes.left(4), QByteArray::fromHex("00000001"));
    QCOMPARE(bytes.right(4), QByteArray::fromHex("00000000"));
    // The null name of an entry built without one is written as length 0xFFFFFFFF, an
    // empty name as length 0.
    QCOMPARE(listBytes({}, {kq::SampleEx(tx::sample())}).mid(8, 4), QByteArray::fromHex("ffffffff"));
    // In both checks mid(8, 4) skips the two counts and lands on the length of the first sample's
    // name.
    kq::SampleEx emptyName(QStringLiteral(""), tx::sample(), kq::OriginNone);
    QCOMPARE(listBytes({}, {emptyName}).mid(8, 4), QByteArray::fromHex("00000000"));
}

void TestQcListFile::listSurvivesARestartFieldByField()
{
    const kq::SampleEx standard = recipeEntry(QStringLiteral("Standard"));
    // Together the entries cover a given, a null and an empty name, a hidden entry and a temporary
    // one.
    kq::SampleEx hidden = QualityListFixture::flatEntry(QString(), 55.0);
    hidden.sample().visible = 0;
    kq::SampleEx temporary = recipeEntry(QStringLiteral(""));
    temporary.temporary = true;
    kq::QualityControlEx &model = kq::model();
    model.setStandarSample(standard);
    model.addSamples({hidden, temporary});
    QVERIFY(saveQcFile());
    const QByteArray saved = fileBytes(qcFilePath());
    QCOMPARE(saved.left(4), QByteArray::fromHex("00000001"));

    // Emptying the model takes the place of a restart, so what is compared below must come from
    // the file. The spy is made afterwards and does not count the clearing.
    QualityListFixture::clearModel();
    QSignalSpy changes(&model, &kq::QualityControlEx::sampleChanged);
    readQcFile();
    // One signal for the whole list, not one per entry.
    QCOMPARE(changes.count(), 1);
    QVERIFY(model.hasStandarSample());
    compareKeptFields(model.standarSamples().at(0), standard);
    QCOMPARE(model.samples().size(), 2);
    compareKeptFields(model.samples().at(0), hidden);
    compareKeptFields(model.samples().at(1), temporary);
    // A failed check inside compareKeptFields() returns only from that function, so the test has
    // to ask for it here before going on.
    QVERIFY(!QTest::currentTestFailed());
    // Written again unchanged, the list gives the same file.
    QVERIFY(saveQcFile());
    QCOMPARE(fileBytes(qcFilePath()), saved);
}

void TestQcListFile::samplesWithoutStandardCreateNoStandard()
{
    // The standard count is 0 here, and the first sample must not be taken for a standard.
    QVERIFY(m_list->folder().writeFile(QStringLiteral("qc.dat"),
                                       listBytes({}, {recipeEntry(QStringLiteral("A"))})));
    readQcFile();
    QVERIFY(!kq::model().hasStandarSample());
    QCOMPARE(kq::model().samples().size(), 1);
}

void TestQcListFile::damagedFileKeepsCompleteRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasStandard");
    QTest::addColumn<QStringList>("sampleNames");

    const kq::SampleEx standard = recipeEntry(QStringLiteral("Std"));
    const QVector<kq::SampleEx> samples = {recipeEntry(QStringLiteral("A")), recipeEntry(QStringLiteral("B")),
                                           recipeEntry(QStringLiteral("C"))};
    const QByteArray whole = listBytes({standard}, samples);
    // The list with just a standard ends in a 4-byte sample count, so without it the size is the
    // end of the standard's record: 891 - 4 = 887.
    const int standardEnd = listBytes({standard}, {}).size() - 4;
    // The samples have names of equal length and so equal sizes: (3528 - 887 - 4) / 3 = 879. The
    // second one starts at 887 + 4 + 879 = 1770.
    const int sampleBytes = (whole.size() - standardEnd - 4) / 3;
    const int secondSampleStart = standardEnd + 4 + sampleBytes;

    QTest::newRow("cut inside the second sample")
        << whole.left(secondSampleStart + 100) << true << QStringList{QStringLiteral("A")};
    // Byte 500 lies inside the standard's record, which ends at 887.
    QTest::newRow("cut inside the standard") << whole.left(500) << false << QStringList();
    // Leaves two of the count's four bytes.
    QTest::newRow("cut before the sample count") << whole.left(standardEnd + 2) << true << QStringList();
    QByteArray hugeCount = whole;
    // The count cannot be trusted for the amount of data: reading has to end with the bytes, and
    // the three complete samples are kept.
    hugeCount.replace(standardEnd, 4, QByteArray::fromHex("7fffffff"));
    QTest::newRow("sample count far beyond the data")
        << hugeCount << true << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QByteArray negativeCount = whole;
    // Read as a signed number this is -1, and no samples are taken.
    negativeCount.replace(standardEnd, 4, QByteArray::fromHex("ffffffff"));
    QTest::newRow("negative sample count") << negativeCount << true << QStringList();
    QByteArray hugeName = whole;
    hugeName.replace(secondSampleStart, 4, QByteArray::fromHex("7ffffff0"));
    QTest::newRow("second sample's name claims 2 GB") << hugeName << true << QStringList{QStringLiteral("A")};
    QByteArray twoStandards = whole;
    // A list has one standard at most. With a count of 2 nothing is kept, although the records
    // behind it are complete.
    twoStandards.replace(0, 4, QByteArray::fromHex("00000002"));
    QTest::newRow("standard count 2") << twoStandards << false << QStringList();
    QTest::newRow("bytes after the last record")
        << whole + QByteArray("xyz") << true
        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // A file of no bytes counts as damaged, unlike a missing file or the eight zero bytes of an
    // empty list.
    QTest::newRow("empty file") << QByteArray() << false << QStringList();
}

void TestQcListFile::damagedFileKeepsCompleteRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasStandard);
    QFETCH(QStringList, sampleNames);
    QVERIFY(m_list->folder().writeFile(QStringLiteral("qc.dat"), bytes));
    kq::QualityControlEx &model = kq::model();
    QSignalSpy changes(&model, &kq::QualityControlEx::sampleChanged);

    // All rows expect this warning, even those where no entry is lost, such as the one with extra
    // bytes at the end.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^qc\\.dat: .*; kept as qc\\.dat\\.bad$")));
    readQcFile();

    QCOMPARE(model.hasStandarSample(), hasStandard);
    if (hasStandard)
        QCOMPARE(model.standarSamples().at(0).name(0), QStringLiteral("Std"));
    QStringList names;
    for (const kq::SampleEx &entry : model.samples())
        names << entry.name(0);
    QCOMPARE(names, sampleNames);
    // The signal follows the samples: a standard read without any gives none.
    QCOMPARE(changes.count(), sampleNames.isEmpty() ? 0 : 1);
    // The copy must hold the damaged file unchanged, including the part that could not be read.
    QCOMPARE(fileBytes(qcFilePath() + QStringLiteral(".bad")), bytes);
}

void TestQcListFile::randomBytesNeverStopTheStart()
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 50; ++round) {
        // The length is at most 4 * 829 - 1 = 3315 bytes, too short for four complete records.
        // This is where the limit of three samples below comes from.
        QByteArray bytes(int(random.bounded(4 * smallestRecordBytes)), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        // Half the rounds start like a real file (a standard with a null name), so the
        // damage lies inside the records.
        if (round % 2 == 0 && bytes.size() >= 8)
            bytes.replace(0, 8, QByteArray::fromHex("00000001ffffffff"));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const QcList list = parseQcList(buffer);
        QVERIFY(!list.damage.isEmpty());
        QVERIFY(list.standards.size() <= 1);
        QVERIFY(list.samples.size() <= 3);
    }
}

void TestQcListFile::refusedWriteIsReportedAndLogged()
{
    kq::model().addSample(recipeEntry(QStringLiteral("A")));
    const QByteArray whole = listBytes({}, kq::model().samples());
    // The device refuses the first byte, then whatever follows the first four, then just the last
    // byte. Even that last loss must be reported.
    for (qint64 limit : {qint64(0), qint64(4), qint64(whole.size() - 1)}) {
        FullDevice device(limit);
        QVERIFY2(!writeQcList(device, {}, kq::model().samples()),
                 qPrintable(QString::number(limit)));
    }
    // A folder that does not exist cannot take the file.
    tx::setApplicationFolder(m_list->folder().filePath(QStringLiteral("missing")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("/missing/qc\\.dat: not written")));
    QVERIFY(!saveQcFile());
    QVERIFY(!QFile::exists(qcFilePath()));
    // Points back to the fixture's folder, so the rest of the test run does not see the missing
    // one.
    tx::setApplicationFolder(m_list->folder().path());
}

// The list is smaller than the file's write buffer, so every byte past the limit fails only
// in the flush that commit() would make on its own and whose failure it does not report.
void TestQcListFile::failedFlushKeepsThePreviousFile()
{
    QVector<kq::SampleEx> previous;
    // Other names and another number of entries than the new list, so the two files cannot be
    // mistaken for each other.
    for (int i = 0; i < 12; ++i)
        previous << recipeEntry(QStringLiteral("Kept %1").arg(i));
    const QByteArray previousBytes = listBytes({}, previous);
    QVERIFY(m_list->folder().writeFile(QStringLiteral("qc.dat"), previousBytes));
    for (int i = 0; i < 10; ++i)
        kq::model().addSample(recipeEntry(QStringLiteral("New %1").arg(i)));
    const qint64 limit = 4096;
    const qint64 listSize = listBytes({}, kq::model().samples()).size();
    // Both lists must pass the limit, 10680 and 8878 bytes against 4096, and the new one must also
    // fit into the 16384-byte buffer, or the write would fail earlier than in the flush.
    QVERIFY(previousBytes.size() > limit && listSize > limit && listSize < 16384);

    // The ending is the system's own text for a file over its size limit, so the log has to name
    // the real cause.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("qc\\.dat: not written, .*File too large$")));
    bool saved = true;
    {
        // The limit holds inside this block only, so the checks and the second save run without
        // it.
        FileSizeLimit full(limit);
        QVERIFY(full.isSet());
        saved = saveQcFile();
    }
    QVERIFY(!saved);
    QCOMPARE(fileBytes(qcFilePath()), previousBytes);
    // Neither a half-written temporary file nor a .bad copy may stay beside the old list.
    QCOMPARE(QDir(m_list->folder().path()).entryList({QStringLiteral("qc.dat*")}, QDir::Files),
             QStringList{QStringLiteral("qc.dat")});
    // Without the limit the same list is written whole.
    QVERIFY(saveQcFile());
    QCOMPARE(fileBytes(qcFilePath()).size(), listSize);
}

void TestQcListFile::missingFileChangesNothing()
{
    // With no file there is nothing to load, so an entry already in the model must survive the
    // reading.
    kq::model().addSample(recipeEntry(QStringLiteral("A")));
    readQcFile();
    QCOMPARE(kq::model().samples().size(), 1);
    QVERIFY(!QFile::exists(qcFilePath() + QStringLiteral(".bad")));
}

// Runs on a QCoreApplication without a display, so tests in this class must not create widgets.
QTEST_GUILESS_MAIN(TestQcListFile)
#include "TestQcListFile.moc"
