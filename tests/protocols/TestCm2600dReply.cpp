/*
 * Feeds reply bytes to the cm2600d functions and compares what two sets of rules, meterlinkRules
 * and olderWindowRules, make of them. The helpers build replies from the simulator's measurement
 * or from repeated fields, and the tables pair them with the expected outcome. Calibration,
 * measurement, status, error and line splitting each have a table. The seeded test then runs
 * thousands of mutated replies through the same functions and checks limits that must hold for any
 * input.
 */
#include "Cm2600dReply.h"
#include "ReplyMutations.h"
#include "SimulatedCm2600d.h"

#include <QtTest>
#include <random>

// The CM-2600d's replies as bytes, read by Meterlink's rules and by the older window's:
// good ones, and the ways a line damages them.
class TestCm2600dReply : public QObject
{
    Q_OBJECT
private slots:
    void calibration_data();
    void calibration();
    void measurement_data();
    void measurement();
    void statusReplies_data();
    void statusReplies();
    void errorReplyCode_data();
    void errorReplyCode();
    void seededDamagedReplies();
    void replyLinesTaken_data();
    void replyLinesTaken();
};

namespace {

// Passes the size along, since a reply may hold zero bytes and a plain C string would end at the
// first one.
QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

QVector<double> sentReflectances()
{
    const std::vector<double> sent = SimulatedCm2600d::defaultReflectances();
    return QVector<double>(sent.begin(), sent.end());
}

// 40 fields is the least that Meterlink's rules accept, so dropping one field from the default
// reply is enough for a refusal there.
QByteArray goodMeasurement(int fieldCount = 40)
{
    return bytes(SimulatedCm2600d::measurementReply(SimulatedCm2600d::defaultReflectances(), fieldCount));
}

// Counts fields from 0 after the "OK00," prefix, whose five characters mid(5) skips. The reply is
// rebuilt without its line end. The index must be below 40, the number of fields in the default
// reply.
QByteArray withField(int index, const QByteArray &value)
{
    QList<QByteArray> fields = goodMeasurement().trimmed().mid(5).split(',');
    fields[index] = value;
    return "OK00," + fields.join(',');
}

// "OK00," with fields 0 to 3 and then count further fields, each "12.5".
QByteArray measurementWith(int count, const QByteArray &field = "12.5")
{
    // Holds four fields already, so a count of 32 gives 36 fields, which is exactly enough for the
    // older window, and 31 gives 35.
    QByteArray reply("OK00,1,0,2,3");
    for (int i = 0; i < count; ++i)
        reply += "," + field;
    return reply + "\r\n";
}

} // namespace

// Meterlink accepts code 0 of the text before the first zero byte; the older window gives
// the code of the whole reply, -1 for none.
void TestCm2600dReply::calibration_data()
{
    // In these rows Meterlink accepts exactly where the code is 0. A code that cannot be read is
    // -1 and so cannot be mistaken for acceptance.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");   // Meterlink
    QTest::addColumn<int>("code");        // the older window
    QTest::newRow("OK00") << QByteArray("OK00") << true << 0;
    QTest::newRow("line break trimmed") << QByteArray("OK00\r\n") << true << 0;
    QTest::newRow("white space around") << QByteArray("  OK00 \t") << true << 0;
    // The code is taken from the third and fourth characters after trimming, and the two letters
    // in front are not compared.
    QTest::newRow("only the code is read") << QByteArray("XY00") << true << 0;
    QTest::newRow("refused code") << QByteArray("OK01\r\n") << false << 1;
    QTest::newRow("error reply") << QByteArray("ER10\r\n") << false << 10;
    QTest::newRow("trimmed first") << QByteArray("  OK07  \r") << false << 7;
    // What follows the two digits is not read: "ER21,extra" still gives 21.
    QTest::newRow("longer reply") << QByteArray("ER21,extra\r") << false << 21;
    QTest::newRow("three characters") << QByteArray("OK0") << false << -1;
    QTest::newRow("three characters and CR") << QByteArray("OK0\r") << false << -1;
    QTest::newRow("empty") << QByteArray() << false << -1;
    QTest::newRow("white space") << QByteArray(" \r\n\t ") << false << -1;
    QTest::newRow("code not a number") << QByteArray("OKxx") << false << -1;
    QTest::newRow("letters and CR") << QByteArray("OKxx\r") << false << -1;
    QTest::newRow("half a number") << QByteArray("OK0x") << false << -1;
    // The literal is split because "\00" would be read as one octal escape and lose the digit. The
    // size 5 is given so that the text after the zero byte is kept.
    QTest::newRow("zero byte cuts the code") << QByteArray("OK0\0" "0", 5) << false << -1;
    QTest::newRow("zero byte in the code") << QByteArray("OK0\0\r", 5) << false << -1;
    QTest::newRow("zero byte first") << QByteArray("\0OK00", 5) << false << -1;
    QTest::newRow("zero bytes") << QByteArray("\0\0\0\0", 4) << false << -1;
    // Two bytes in front shift the text, so the characters at the code's place are "OK", which is
    // not a number.
    QTest::newRow("garbage in front") << QByteArray("\xFF\xFEOK00") << false << -1;
    QTest::newRow("high bytes") << QByteArray("\xff\xfe\xfd\xfc") << false << -1;
}

void TestCm2600dReply::calibration()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    QFETCH(int, code);
    // The same bytes go to both functions, so a row shows side by side where the two sets of rules
    // agree.
    QCOMPARE(cm2600d::calibrationAccepted(reply), accepted);
    QCOMPARE(cm2600d::calibrationCode(reply, cm2600d::olderWindowRules), code);
}

// Meterlink reads up to the first zero byte, counts empty fields and needs 40; the older
// window reads every byte, drops empty fields and needs 36.
void TestCm2600dReply::measurement_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("meterlinkAccepted");
    QTest::addColumn<bool>("olderWindowAccepted");
    QTest::addColumn<QVector<double>>("values");   // on acceptance
    // Rows that both sets of rules refuse still need something in the values column; the test does
    // not compare it for them.
    const QVector<double> sent = sentReflectances();
    const QVector<double> twelveAndAHalf(32, 12.5);
    QVector<double> shifted = sent.mid(0, 31);
    shifted << 0.0;

    QTest::newRow("40 fields") << goodMeasurement() << true << true << sent;
    QTest::newRow("45 fields") << goodMeasurement(45) << true << true << sent;
    // Meterlink's text ends before the junk. The older window does read it, but it lies behind the
    // last reflectance, where it harms nothing.
    QTest::newRow("tail after a zero byte") << goodMeasurement() + QByteArray("\0junk", 5) << true << true << sent;
    // Cutting at the last comma removes one field and the line end. 39 fields are too few for
    // Meterlink's 40 but more than the older window's 36.
    QTest::newRow("39 fields") << goodMeasurement().left(goodMeasurement().lastIndexOf(',')) << false << true
                               << sent;
    QTest::newRow("36 fields") << measurementWith(32) << false << true << twelveAndAHalf;
    QTest::newRow("35 fields") << measurementWith(31) << false << false << twelveAndAHalf;
    // Counted with the empty ones these are 39 fields, still one short of 40. Without them 35
    // remain, one short of 36.
    QTest::newRow("empty fields do not count") << measurementWith(31) + ",,,," << false << false << twelveAndAHalf;
    // Dropped, the empty field moves field 36 (a 0) to 35.
    QTest::newRow("field 35 empty") << withField(35, "") << false << true << shifted;
    // Holds 4 + 200 = 204 fields. The ones after the 32 reflectances are left unread, so the
    // result is the same as for 36 fields.
    QTest::newRow("whole buffer of fields") << measurementWith(200).left(1023) << true << true << twelveAndAHalf;
    QTest::newRow("lower-case prefix") << "ok00" + goodMeasurement().mid(4) << false << false << sent;
    QTest::newRow("refusal") << QByteArray("ER02\r\n") << false << false << sent;
    // Has 44 sound fields, so the refusal comes from the prefix and not from the count.
    QTest::newRow("refusal with fields") << QByteArray("ER10,") + measurementWith(40).mid(5) << false << false
                                         << sent;
    QTest::newRow("empty") << QByteArray() << false << false << sent;
    QTest::newRow("OK00 alone") << QByteArray("OK00\r") << false << false << sent;
    QTest::newRow("OK00 and comma") << QByteArray("OK00,\r") << false << false << sent;
    // Meterlink sees just the 30 bytes in front of the zero byte, and 40 fields cannot fit into
    // them.
    QTest::newRow("zero byte inside") << goodMeasurement().replace(30, 1, QByteArray(1, '\0')) << false << false
                                      << sent;
    // An octal escape takes at most three digits, so this is the character 1, a zero byte and the
    // character 2: three bytes in each field.
    QTest::newRow("zero byte in a field") << measurementWith(32, QByteArray("1\0002", 3)) << false << false << sent;
    QTest::newRow("garbage in front") << "\xFF" + goodMeasurement() << false << false << sent;
    QTest::newRow("binary") << QByteArray(1023, '\xff') << false << false << sent;
    QTest::newRow("field 4 not a number") << withField(4, "x") << false << false << sent;
    QTest::newRow("field 20 nan") << withField(20, "nan") << false << false << sent;
    QTest::newRow("field 20 infinite") << withField(20, "inf") << false << false << sent;
    // 1e999 does not fit a double, while 1e308 in the next row does and is refused for its size.
    // Values must lie between 0 and 200.
    QTest::newRow("field 20 overflows") << withField(20, "1e999") << false << false << sent;
    QTest::newRow("field 20 is 1e308") << withField(20, "1e308") << false << false << sent;
    QTest::newRow("field 20 below 0") << withField(20, "-0.01") << false << false << sent;
    QTest::newRow("field 20 above 200") << withField(20, "200.01") << false << false << sent;
    // 36 fields satisfy the older window's count, so in these four rows its refusal has to come
    // from the values themselves.
    QTest::newRow("36 fields, one not a number") << measurementWith(32, "12.5x") << false << false << sent;
    QTest::newRow("36 fields, nan") << measurementWith(32, "nan") << false << false << sent;
    QTest::newRow("36 fields, infinite") << measurementWith(32, "inf") << false << false << sent;
    QTest::newRow("36 fields, overflow") << measurementWith(32, "1e999") << false << false << sent;
    // The reflectances are fields 4 to 35. The neighbours on both sides, 3 and 36, may hold
    // anything without changing the result.
    QTest::newRow("unused field 3 damaged") << withField(3, "x") << true << true << sent;
    QTest::newRow("unused field 36 damaged") << withField(36, "x") << true << true << sent;
}

void TestCm2600dReply::measurement()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, meterlinkAccepted);
    QFETCH(bool, olderWindowAccepted);
    QFETCH(QVector<double>, values);
    // Two values that no accepted reply could leave behind: a refused reply must not touch the
    // caller's vector, not even to clear it.
    const QVector<double> before{-1.0, -2.0};
    const std::pair<cm2600d::ReplyRules, bool> cases[] = {{cm2600d::meterlinkRules, meterlinkAccepted},
                                                          {cm2600d::olderWindowRules, olderWindowAccepted}};
    for (const auto &[rules, accepted] : cases) {
        // Starts again from the same contents for each set of rules, so that the first result
        // cannot hide a failure of the second.
        QVector<double> read = before;
        QCOMPARE(cm2600d::parseMeasurement(reply, read, rules), accepted);
        QCOMPARE(read, accepted ? values : before);
    }
}

// A result of 0 takes numbers in two fields behind the code. Missing, empty or unreadable ones
// give -1, and white space around the reply does not matter.
void TestCm2600dReply::statusReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("one field") << QByteArray("OK00\r") << -1;
    QTest::newRow("two fields") << QByteArray("OK00,0\r") << -1;
    QTest::newRow("empty fields") << QByteArray("OK00,,\r") << -1;
    QTest::newRow("not numbers") << QByteArray("OK00,a,b\r") << -1;
    QTest::newRow("zero bytes") << QByteArray("\0,\0,\0", 5) << -1;
    QTest::newRow("ready") << QByteArray(" OK00,0,0 \r") << 0;
}

void TestCm2600dReply::statusReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QCOMPARE(cm2600d::statusCode(reply), result);
}

// The result is the two-digit number behind "ER", and 0 stands for no error code. "ER07,x" gives
// 7; "ER1" is too short and gives 0, as does a reply with another prefix.
void TestCm2600dReply::errorReplyCode_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::newRow("error") << QByteArray("ER10") << 10;
    QTest::newRow("error with more") << QByteArray("ER07,x\r\n") << 7;
    QTest::newRow("three characters") << QByteArray("ER1") << 0;
    QTest::newRow("not an error") << QByteArray("OK10") << 0;
    QTest::newRow("code not a number") << QByteArray("ERab") << 0;
    QTest::newRow("lower case") << QByteArray("er10") << 0;
}

void TestCm2600dReply::errorReplyCode()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QCOMPARE(cm2600d::errorCode(reply), code);
    // The identification check follows from the error code: -1 for a positive code and 0
    // otherwise. A reply of "OK10" therefore passes it.
    QCOMPARE(cm2600d::identificationCheck(reply), code > 0 ? -1 : 0);
}

// A line ends with CR and LF together. Either one alone ends nothing, and the bytes stay in the
// buffer for the next read.
void TestCm2600dReply::replyLinesTaken_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("taken");
    QTest::addColumn<QByteArray>("left");
    QTest::newRow("one line") << QByteArray("OK00\r\n") << 1 << QByteArray();
    QTest::newRow("late measurement, then the status reply") << goodMeasurement() + "OK00,0,0\r\n" << 2
                                                             << QByteArray();
    QTest::newRow("a line and the start of the next") << QByteArray("OK00\r\nOK00,0") << 1 << QByteArray("OK00,0");
    QTest::newRow("CR at the end") << QByteArray("OK00\r") << 0 << QByteArray("OK00\r");
    QTest::newRow("LF alone") << QByteArray("OK00\nER10\n") << 0 << QByteArray("OK00\nER10\n");
    // An empty line counts like any other, so two line ends in a row are two lines.
    QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << 2 << QByteArray();
    QTest::newRow("nothing") << QByteArray() << 0 << QByteArray();
}

// Every reply is one line: resynchronising counts the lines, whatever they say, with a line
// cut between two reads finished by the next.
void TestCm2600dReply::replyLinesTaken()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, taken);
    QFETCH(QByteArray, left);
    // Removes the finished lines from the buffer passed in, so the buffer has to be compared after
    // the call. The local name hides the helper function bytes here.
    QCOMPARE(cm2600d::takeReplyLines(bytes), taken);
    QCOMPARE(bytes, left);
}

void TestCm2600dReply::seededDamagedReplies()
{
    // A fixed seed starts the same random sequence on each run, so a failing round can be
    // reproduced.
    std::mt19937 random(20261217);
    const std::vector<std::string> seeds{SimulatedCm2600d::measurementReply(SimulatedCm2600d::defaultReflectances()),
                                         "OK00\r\n", "ER10\r\n", "OK00,0,0\r\n"};
    for (int round = 0; round < 10000; ++round) {
        const QByteArray reply = QByteArray::fromStdString(replymutations::input(seeds, round, random));
        // The parser must either fill in the full number of finite values or leave this single -1
        // as it was. There is no third outcome.
        QVector<double> values{-1.0};
        if (cm2600d::parseMeasurement(reply, values, cm2600d::olderWindowRules)) {
            QCOMPARE(values.size(), cm2600d::reflectanceCount);
            for (double value : values)
                QVERIFY(std::isfinite(value));
        } else {
            QCOMPARE(values, QVector<double>{-1.0});
        }
        // Two characters read as a number: "-9" to "99".
        const int code = cm2600d::calibrationCode(reply, cm2600d::olderWindowRules);
        QVERIFY(code >= -9 && code <= 99);
        // These two checks have two results each, however damaged the reply is.
        QVERIFY(cm2600d::statusCode(reply) == 0 || cm2600d::statusCode(reply) == -1);
        QVERIFY(cm2600d::identificationCheck(reply) == 0 || cm2600d::identificationCheck(reply) == -1);
        // QString() compares equal to an empty string, so this finds both null and empty fields.
        // None may be left, since the older window's count relies on empty fields being dropped.
        QVERIFY(!cm2600d::fields(reply).contains(QString()));
    }
}

// The replies are parsed from memory, so an application object without a GUI is enough here.
QTEST_GUILESS_MAIN(TestCm2600dReply)
#include "TestCm2600dReply.moc"
