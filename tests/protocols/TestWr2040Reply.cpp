/*
 * Checks the wr2040 functions that build request frames and judge reply frames, without a device.
 * The simulator supplies whole replies with a known ramp of values; the tables cut, relabel or
 * overwrite them and state what each stage must say: whether to go on waiting, how many values
 * came, and what the reply means. Two ways of gathering and interpreting are compared on the same
 * bytes. Further tests cover finding status replies in a mixed stream, the measurement mode byte,
 * and limits that must hold for thousands of mutated replies.
 */
#include "SimulatedWr2040.h"
#include "Wr2040Reply.h"

#include "ReplyMutations.h"

#include <QtTest>
#include <cstring>
#include <limits>
#include <random>

// The WR2040's frames as bytes: the requests of both drivers, and replies good and damaged
// read by Meterlink's rules and by the older window's.
class TestWr2040Reply : public QObject
{
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void calibration_data();
    void calibration();
    void damagedReplies_data();
    void damagedReplies();
    void seededDamagedReplies();
    void statusRepliesTaken_data();
    void statusRepliesTaken();
    void measurementMode_data();
    void measurementMode();
};

using Kind = wr2040::Reply::Kind;
// Makes the type usable as a table column. It has to stand at file scope and before the first
// addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(Kind)

namespace {

// Frames are full of zero bytes, so the size has to be passed; a plain C string would end at the
// first one.
QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

// 1/64, 2/64, ...: exact in binary, and within the reflectances a sample can have.
std::vector<float> ramp(int count)
{
    std::vector<float> values;
    for (int i = 1; i <= count; ++i)
        values.push_back(float(i) / 64);
    return values;
}

// The length argument goes into the frame's length field and can contradict the values that really
// follow. With the default of -1 the reply is a consistent one, as its acceptance below shows.
QByteArray reply(int count, std::int64_t length = -1, std::uint8_t status = 0)
{
    return bytes(SimulatedWr2040::measurementReply(ramp(count), length, status));
}

// Replaces one value of a sound reply, so that a refusal can be traced to that value. The index
// counts from 0 and must be below count.
QByteArray withValue(int count, int index, float value)
{
    std::vector<float> values = ramp(count);
    values[std::size_t(index)] = value;
    return bytes(SimulatedWr2040::measurementReply(values));
}

// Four bytes of head (two markers, the type A5 and status 0) and six more, which makes 10 bytes.
const QByteArray calibrationReply = QByteArray::fromHex("55aaa500000000020002");

QByteArray shortReply(quint8 type, quint8 status)
{
    return QByteArray::fromStdString(SimulatedWr2040::shortReply(type, status));
}

} // namespace

// A request is 55 AA, the type, a four-byte length, the payload and a two-byte sum. The length
// counts the payload and the sum. White calibration has one payload byte, so its length is 3, and
// its sum is 3 + 1 = 4.
void TestWr2040Reply::requests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("status query") << wr2040::statusQuery() << QByteArray::fromHex("55aaa1000000020002");
    QTest::newRow("black calibration") << wr2040::calibrationRequest(false)
                                       << QByteArray::fromHex("55aaa500000003000003");
    QTest::newRow("white calibration") << wr2040::calibrationRequest(true)
                                       << QByteArray::fromHex("55aaa500000003010004");
    QTest::newRow("measurement") << wr2040::measurementRequest() << QByteArray::fromHex("55aaa6000000020002");
    // The payload is 09, so the sum is 3 + 9 = 12, or 0C. fromHex skips the spaces that set the
    // parts apart.
    QTest::newRow("measurement with the older window's mode")
        << wr2040::measurementRequest(wr2040::olderWindowMeasurementMode) << QByteArray::fromHex("55aaa6000000030900 0c");
    // Shows the sum going past one byte: 4 + 255 + 1 = 260, which is 01 04 with the high byte
    // first. The type 77 is not part of it.
    QTest::newRow("any frame") << wr2040::frame(0x77, QByteArray::fromHex("ff01"))
                               << QByteArray::fromHex("55aa77000000 04ff01 0104");
}

void TestWr2040Reply::requests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, frame);
    QCOMPARE(request, frame);
}

// Acceptance takes the head 55 AA A5 00 and a size of exactly 10 bytes. One byte more or less is
// refused.
void TestWr2040Reply::calibration_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("10 bytes") << calibrationReply << true;
    // The length and the sum are not looked at, so even six bytes of FF pass.
    QTest::newRow("any six bytes after the head") << QByteArray::fromHex("55aaa500ffffffffffff") << true;
    QTest::newRow("11 bytes") << calibrationReply + '\0' << false;
    QTest::newRow("9 bytes") << calibrationReply.left(9) << false;
    QTest::newRow("status 1") << QByteArray::fromHex("55aaa501000000020002") << false;
    QTest::newRow("other frame type") << QByteArray::fromHex("55aaa600000000020002") << false;
    QTest::newRow("markers swapped") << QByteArray::fromHex("aa55a500000000020002") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestWr2040Reply::calibration()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    QCOMPARE(wr2040::calibrationAccepted(reply), accepted);
}

// One table of replies for both drivers. Meterlink gathers the answer to its measurement
// and refuses missing values; the older window gathers every reply off one stream and reads
// the values wholly received. Both refuse a value no sample can have (NaN, infinite, or
// outside 0 to 200 percent).
void TestWr2040Reply::damagedReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("measurementComplete");   // Gathering::measurementAnswer
    QTest::addColumn<bool>("everyReplyComplete");    // Gathering::everyReply
    QTest::addColumn<bool>("accepted");              // parseMeasurement, Meterlink's rules
    QTest::addColumn<int>("valuesRead");             // Measurement::read, Meterlink's rules
    QTest::addColumn<Kind>("kind");                  // interpret, the older window's rules
    QTest::addColumn<int>("received");               // valuesReceived
    // Head of a good measurement reply. A four-byte length and two more bytes follow in the rows
    // below, and the values start at byte 10.
    const QByteArray header = QByteArray::fromHex("55AAA600");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const Kind ignored = wr2040::Reply::ignored;
    const Kind measured = wr2040::Reply::measurement;
    const Kind statusDone = wr2040::Reply::statusDone;

    // The length L announces (L - 8) / 4 values, rounded down. For 30 values L is 130, and 122 / 4
    // gives 30.
    QTest::newRow("30 values") << reply(30) << true << true << true << 30 << measured << 30;
    QTest::newRow("61 values") << reply(61) << true << true << true << 61 << measured << 61;
    // The two bytes after the last value are not waited for and not checked.
    QTest::newRow("30 values without checksum") << reply(30).chopped(2) << true << true << true << 30 << measured << 30;
    // L is 132, so (132 - 8) / 4 gives 31 values. They all arrive, but only 30 and 61 are accepted
    // as counts, as the next three rows show as well.
    QTest::newRow("N = 130 reads 31") << reply(31, 132) << true << true << false << 31 << ignored << 31;
    QTest::newRow("60 values") << reply(60) << true << true << false << 60 << ignored << 60;
    QTest::newRow("29 values") << reply(29) << true << true << false << 29 << ignored << 29;
    QTest::newRow("62 values") << reply(62) << true << true << false << 62 << ignored << 62;
    // A length too small for one value announces none. The reply is then complete at once and
    // refused; subtracting 8 from 0 must not wrap round to a huge count.
    QTest::newRow("length 0") << reply(30, 0) << true << true << false << 0 << ignored << 0;
    QTest::newRow("length 1") << reply(30, 1) << true << true << false << 0 << ignored << 0;
    QTest::newRow("length 1, 10 bytes") << reply(30, 1).left(10) << true << true << false << 0 << ignored << 0;
    QTest::newRow("L = 0, four bytes after the head")
        << header + QByteArray::fromHex("00000000 0000") + QByteArray(4, '\x41') << true << true << false << 0
        << ignored << 0;
    // One whole value follows, but the length does not announce it, so it is not read.
    QTest::newRow("L = 1, one value after the head") << header + QByteArray::fromHex("00000001 0000 3f800000")
                                                     << true << true << false << 0 << ignored << 0;
    // L = 11 leaves 3 of the 4 bytes that a value needs, and L = 12 in the next row leaves exactly
    // 4.
    QTest::newRow("L = 11, no value") << header + QByteArray::fromHex("0000000b 0000 3f80") << true << true << false
                                      << 0 << ignored << 0;
    QTest::newRow("L = 12, one value") << header + QByteArray::fromHex("0000000c 0000 3f800000") << true << true
                                       << false << 1 << ignored << 1;
    // One value is announced and two of its bytes are there, so both ways of gathering go on
    // waiting.
    QTest::newRow("L = 12, value cut") << header + QByteArray::fromHex("0000000c 0000 3f80") << false << false
                                       << false << 0 << ignored << 0;
    // The older window reads the 30 values that came; it only ever judges a complete reply.
    QTest::newRow("length at its largest") << reply(30, 0xFFFFFFFF) << false << false << false << 0 << measured
                                           << 30;
    // The number of values waited for is capped at 62, so a huge length is satisfied once that
    // many have come. 62 is still not an accepted count.
    QTest::newRow("length at its largest, 62 values sent") << reply(62, 0xFFFFFFFF) << true << true << false << 62
                                                           << ignored << 62;
    // The top bit of the length is set. Read as a signed number it would be negative; here it has
    // to announce many values, capped at 62. 248 bytes are just those 62.
    QTest::newRow("L = 2^31, 62 values") << header + QByteArray::fromHex("80000000 0000") + QByteArray(248, '\0')
                                         << true << true << false << 62 << ignored << 62;
    // 100 bytes after the header hold 25 values. That is short of 62, so the reply stays
    // incomplete.
    QTest::newRow("L = 2^32 - 1, cut") << header + QByteArray::fromHex("ffffffff 0000") + QByteArray(100, '\0')
                                       << false << false << false << 0 << ignored << 25;
    // Of the 100 bytes 90 follow the header, which is 22 whole values and half of another.
    QTest::newRow("shorter than its length") << reply(30).left(100) << false << false << false << 0 << ignored << 22;
    QTest::newRow("last value cut") << reply(30).left(10 + 4 * 30 - 1) << false << false << false << 0 << ignored
                                    << 29;
    // A refused reply is gathered to its end and then refused. valuesReceived goes by the length
    // and the bytes alone, so it still counts 30.
    QTest::newRow("status 1") << reply(30, -1, 1) << true << true << false << 0 << ignored << 30;
    // Byte 2 is the type. With A5 there the frame is no measurement, although its 30 values are
    // intact.
    QTest::newRow("calibration type") << reply(30).replace(2, 1, "\xA5") << true << true << false << 0 << ignored
                                      << 30;
    QTest::newRow("10 bytes") << reply(30).left(10) << false << false << false << 0 << ignored << 0;
    QTest::newRow("head only") << reply(30).left(4) << false << false << false << 0 << ignored << 0;
    QTest::newRow("seven bytes") << reply(30).left(7) << false << false << false << 0 << ignored << 0;
    QTest::newRow("head of 30 values") << reply(30).left(8) << false << false << false << 0 << ignored << 0;
    // Eight bytes are enough for Meterlink's gathering to stop when the head already refuses. The
    // older window's gathering goes on, because the rest of the reply would otherwise stay in its
    // stream.
    QTest::newRow("refusing head") << reply(30, -1, 3).left(8) << true << false << false << 0 << ignored << 0;
    QTest::newRow("other type's head") << reply(30).replace(2, 1, "\xA1").left(8) << true << false << false << 0
                                       << ignored << 0;
    QTest::newRow("empty") << QByteArray() << false << false << false << 0 << ignored << 0;
    // The values are read first and judged afterwards, so all 30 count as read although the reply
    // is refused.
    QTest::newRow("a value not a number") << withValue(30, 7, nan) << true << true << false << 30 << ignored << 30;
    QTest::newRow("a value infinite") << withValue(61, 30, infinity) << true << true << false << 61 << ignored
                                      << 61;
    // Four bytes of FF are a NaN as a float. The length 82 in hexadecimal is 130, which announces
    // 30 values.
    QTest::newRow("30 NaN values") << header + QByteArray::fromHex("00000082 0000") + QByteArray(120, '\xff')
                                   << true << true << false << 30 << ignored << 30;
    QTest::newRow("a value below 0") << withValue(30, 0, -1e30f) << true << true << false << 30 << ignored << 30;
    // Index 30 is the last of the 61 values that is used. 2.0001 is 200.01 percent, just past the
    // upper limit.
    QTest::newRow("a value above 200 percent") << withValue(61, 30, 2.0001f) << true << true << false << 61
                                               << ignored << 61;
    // Values 31 to 60 of 61 become no reflectance, and are not judged.
    QTest::newRow("an unused value infinite") << withValue(61, 31, infinity) << true << true << true << 61
                                              << measured << 61;
    QTest::newRow("calibration, 9 bytes") << shortReply(0xA5, 0).left(9) << true << false << false << 0 << ignored
                                          << 0;
    // When every reply is gathered from one stream, a status reply takes 11 bytes to be complete.
    // With 10 it is neither finished nor recognised.
    QTest::newRow("status, 10 bytes") << shortReply(0xA1, 0) << true << false << false << 0 << ignored << 0;
    QTest::newRow("status, 11 bytes") << shortReply(0xA1, 0) + "x" << true << true << false << 0 << statusDone << 0;
    // The older window goes by the type byte and does not look at the two markers. These are 11
    // bytes with A1 in third place.
    QTest::newRow("status without marker") << QByteArray::fromHex("0000A100000000000000 00") << true << true << false
                                           << 0 << statusDone << 0;
    QTest::newRow("unknown type") << QByteArray::fromHex("55AA7700000000000000") << true << true << false << 0
                                  << ignored << 0;
    // 290 bytes follow the header, enough for 72 values, but the count stops at 62.
    QTest::newRow("all ones") << QByteArray(300, '\xff') << true << true << false << 0 << ignored << 62;
}

void TestWr2040Reply::damagedReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, measurementComplete);
    QFETCH(bool, everyReplyComplete);
    QFETCH(bool, accepted);
    QFETCH(int, valuesRead);
    QFETCH(Kind, kind);
    QFETCH(int, received);
    // Copies of exactly the reply's size, so that ASan sees every byte read past its end.
    const QByteArray exact(reply.constData(), reply.size());
    QCOMPARE(wr2040::measurementReplyComplete(exact), measurementComplete);
    QCOMPARE(wr2040::replyComplete(exact, wr2040::Gathering::everyReply), everyReplyComplete);
    // Counts what came, whether or not the reply is accepted; the checks below are about its
    // meaning.
    QCOMPARE(wr2040::valuesReceived(exact).size(), received);
    const wr2040::Reply meaning = wr2040::interpret(exact);
    QCOMPARE(meaning.kind, kind);
    // A spectrum is present only with a measurement, so the callers can rely on its size once they
    // know the kind.
    QCOMPARE(meaning.spectrum.size(), kind == wr2040::Reply::measurement ? wr2040::reflectanceCount : 0);

    wr2040::Measurement measurement;
    QCOMPARE(wr2040::parseMeasurement(exact, measurement), accepted);
    QCOMPARE(measurement.read.size(), valuesRead);
    // Even a refused reply may have filled read, but reflectances has to stay empty, so that no
    // partial result can be used.
    if (!accepted) {
        QVERIFY(measurement.reflectances.isEmpty());
        return;
    }
    // The values 1/64, 2/64, 3/64, ... sent; 700 and 710 nm continue the straight line.
    QCOMPARE(measurement.reflectances.size(), wr2040::reflectanceCount);
    for (int band = 0; band < wr2040::reflectanceCount; ++band)
        QCOMPARE(measurement.reflectances[band], 100.0 * (band + 1) / 64);
    // Both drivers must arrive at the same numbers. The reverse does not hold: the row with the
    // largest length is a measurement for interpret and refused by parseMeasurement.
    QCOMPARE(meaning.spectrum, measurement.reflectances);
}

void TestWr2040Reply::statusRepliesTaken_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("taken");
    QTest::addColumn<QByteArray>("left");
    const QByteArray status = shortReply(0xA1, 0);
    const QByteArray longStatus = bytes(SimulatedWr2040::statusReply());
    // A measured value whose bytes are 55 AA A1 00, followed by one whose bytes, read as a
    // length, announce far more than a status reply holds.
    std::vector<float> lookalike = ramp(30);
    // Copying the bits with memcpy puts chosen bytes into a float, which a numeric conversion
    // would not do. The first becomes the head of a status reply, the second a huge length.
    const quint32 markerBits = 0x55AAA100;
    const quint32 allOnes = 0xFFFFFFFF;
    std::memcpy(&lookalike[3], &markerBits, 4);
    std::memcpy(&lookalike[4], &allOnes, 4);
    const QByteArray measurementWithMarker = bytes(SimulatedWr2040::measurementReply(lookalike));
    // Makes sure that the false head really is in the frame. Otherwise the row that uses it would
    // pass without testing anything.
    QVERIFY(measurementWithMarker.contains(QByteArray::fromHex("55aaa100ffffffff")));

    // Both lengths count here, 10 and 12 bytes, unlike in the gathering above, where 10 bytes are
    // not enough.
    QTest::newRow("10-byte status reply") << status << 1 << QByteArray();
    QTest::newRow("12-byte status reply") << longStatus << 1 << QByteArray();
    // The measurement is dropped from the buffer without being counted, so 1 is the number of
    // status replies and not of frames.
    QTest::newRow("late measurement, then the status reply") << reply(30) + longStatus << 1 << QByteArray();
    QTest::newRow("calibration reply, then the status reply") << calibrationReply + status << 1 << QByteArray();
    // A status other than 0 still counts: resynchronising asks whether the reply came and not what
    // it says.
    QTest::newRow("refused status") << shortReply(0xA1, 7) << 1 << QByteArray();
    QTest::newRow("status reply cut") << longStatus.left(9) << 0 << longStatus.left(9);
    QTest::newRow("two and the head of a third") << status + longStatus + status.left(5) << 2 << status.left(5);
    // A search for the marker bytes alone would count 2. The expected 1 is the real reply behind
    // the measurement.
    QTest::newRow("marker inside a measurement") << measurementWithMarker + status << 1 << QByteArray();
    // The last byte may be the first marker of a reply still on its way, so it is kept. The
    // measurement in front of it is dropped.
    QTest::newRow("measurement alone ending in 55") << reply(30) + "\x55" << 0 << QByteArray("\x55");
    QTest::newRow("measurement alone") << reply(30) << 0 << QByteArray();
    QTest::newRow("nothing") << QByteArray() << 0 << QByteArray();
}

// Resynchronising counts the status replies among whatever else comes: a late reply before
// them, a reply cut between two reads, marker bytes inside another reply's values.
void TestWr2040Reply::statusRepliesTaken()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, taken);
    QFETCH(QByteArray, left);
    // The buffer is changed in place, so what is left in it can be checked only after this call.
    // The local name hides the helper function bytes.
    QCOMPARE(wr2040::takeStatusReplies(bytes), taken);
    QCOMPARE(bytes, left);
}

void TestWr2040Reply::seededDamagedReplies()
{
    // A fixed seed repeats the same random sequence on each run, so a failing round can be found
    // again.
    std::mt19937 random(20261217);
    const std::vector<std::string> seeds{SimulatedWr2040::measurementReply(ramp(30)),
                                         SimulatedWr2040::measurementReply(ramp(61)),
                                         shortReply(0xA5, 0x00).toStdString(), SimulatedWr2040::statusReply()};
    // The most bytes a measurement can make the reader wait for: 10 of header and 4 for each of 62
    // values, 258 in all.
    const int longestReply = wr2040::headerSize + 4 * wr2040::mostValuesRead;
    for (int round = 0; round < 10000; ++round) {
        const std::string input = replymutations::input(seeds, round, random);
        const QByteArray reply(input.data(), int(input.size()));
        const int values = wr2040::valuesReceived(reply).size();
        QVERIFY(values <= wr2040::mostValuesRead);
        // No value may be counted that the bytes do not wholly hold: 100 bytes allow (100 - 10) /
        // 4 = 22. qMax covers replies shorter than the header, where the difference is negative.
        QVERIFY(values <= qMax(0, (reply.size() - wr2040::headerSize) / 4));
        const wr2040::Reply meaning = wr2040::interpret(reply);
        QCOMPARE(meaning.spectrum.size(), meaning.kind == wr2040::Reply::measurement ? wr2040::reflectanceCount : 0);
        // Whatever the damage, a reply taken for a measurement must have one of the two accepted
        // counts.
        if (meaning.kind == wr2040::Reply::measurement)
            QVERIFY(values == 30 || values == 61);
        // However long the length field, a reply is never waited for past 62 values.
        if (reply.size() >= longestReply)
            QVERIFY(wr2040::replyComplete(reply, wr2040::Gathering::everyReply));
    }
}

// A type outside 0 to 2 becomes 0, and an option of 1 then adds 8. So 1 gives 1 + 8 = 9, and 7
// becomes 0 and gives 8. Other options leave the type as it is.
void TestWr2040Reply::measurementMode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("mode");
    QTest::newRow("0") << 0 << 0 << 0;
    QTest::newRow("2") << 2 << 0 << 2;
    QTest::newRow("3 becomes 0") << 3 << 0 << 0;
    QTest::newRow("-1 becomes 0") << -1 << 0 << 0;
    QTest::newRow("1 with option") << 1 << 1 << 9;
    QTest::newRow("7 with option") << 7 << 1 << 8;
    QTest::newRow("option 2 adds nothing") << 2 << 2 << 2;
}

void TestWr2040Reply::measurementMode()
{
    QFETCH(int, type);
    QFETCH(int, option);
    QFETCH(int, mode);
    QCOMPARE(wr2040::measurementMode(type, option), mode);
}

// Frames are built and read in memory, so the tests run without a GUI or a device. The moc output
// follows for the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestWr2040Reply)
#include "TestWr2040Reply.moc"
