/*
 * Checks both directions of the instrument link without a port: requests are cut into packets by a
 * PacketWriter, and byte streams are fed to a DataParser that rebuilds frames. Expected bytes are
 * mostly written out by hand, so the CRC and the layout are pinned independently of the code under
 * test. Slots ending in _data fill a table, and the slot of the same name runs once per row. Each
 * test builds its own writer or parser, so none depends on what an earlier one left behind.
 */
#include "LinkFixtures.h"
#include "datapacket.h"
#include "dataparser.h"
#include "trace.h"

#include <QtTest>

#include <cstring>
#include <numeric>

using Bytes = std::vector<std::uint8_t>;
// QtTest keeps table cells in QVariant, so addColumn<Bytes> and QFETCH(Bytes, ...) need this
// registration, made at global scope before their first use.
Q_DECLARE_METATYPE(Bytes)

namespace {

Bytes ascii(const char *text)
{
    // strlen leaves out the terminating zero, which would otherwise enter the CRC.
    return Bytes(text, text + std::strlen(text));
}

// Time moves only when a test assigns to this, so timeouts can be tested to the exact unit without
// sleeping.
std::int64_t fake_now = 0;
std::int64_t fake_clock()
{
    return fake_now;
}

// A frame as the instrument sends it.
Bytes acknowledgement_from_instrument(std::uint32_t word)
{
    // Fixed size of 8 bytes: four of header and the word, low byte first, with no length field or
    // CRC.
    Bytes bytes{0xAA, 0x55, 0xA7, 0x07};
    orv::frame::append_u32(bytes, word);
    return bytes;
}

Bytes connect_reply()
{
    return {0xAA, 0x55, 0xA2, 0x07, 0x01, 0x80, 0x00, 0x05, 0x02, 0x00, 0x00, 0x00, 0x00};
}

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// QtTest finds the tests through the private slots, so a new test must be declared there to run.
class TestLinkFrames : public QObject
{
    Q_OBJECT

private slots:
    void crc_data();
    void crc();
    void singleFrameRequest();
    void requestCutIntoFrames_data();
    void requestCutIntoFrames();
    void resetKeepsPacketSize();
    void assemblerCases_data();
    void assemblerCases();
    void twoFramesInOneCall();
    void bytesNeededNeverPassTheFrame();
    void pauseInsideFrameDropsIt();
    void tracePrefix_data();
    void tracePrefix();
    void traceText();
    void traceFormatsOnlyWhenListened();
};

void TestLinkFrames::crc_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("crc");
    // The check value of the CRC catalogue and the Part's examples; the last two rows
    // come from tests/link/link_reference.py.
    QTest::newRow("empty") << Bytes() << 0xFFFF;
    QTest::newRow("123456789") << ascii("123456789") << 0x29B1;
    QTest::newRow("abc") << ascii("abc") << 0x514A;
    QTest::newRow("command 33") << Bytes{0x21} << 0xD5B3;
    QTest::newRow("command 37 argument 1") << Bytes{0x25, 0x01} << 0xF43D;
    Bytes all(256);
    std::iota(all.begin(), all.end(), 0);
    QTest::newRow("bytes 0..255") << all << 0x3FBD;
}

void TestLinkFrames::crc()
{
    QFETCH(Bytes, bytes);
    QFETCH(int, crc);
    QCOMPARE(int(orv::crc16(bytes.data(), bytes.size())), crc);
}

void TestLinkFrames::singleFrameRequest()
{
    orv::PacketWriter writer;
    QCOMPARE(writer.max_packet_size, 64u);
    writer.set_request(33, nullptr, 0);
    const auto packet = writer.next_packet(5);
    // The length field 03 00 counts the command byte 0x21 plus the two CRC bytes. The CRC 0xD5B3
    // goes out low byte first, and the 5 given to next_packet lands in the fourth byte.
    QCOMPARE(packet->bytes(), (Bytes{0x55, 0xAA, 0xA6, 0x05, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x21, 0xB3, 0xD5}));
    QVERIFY(writer.empty());
    // Taking the last packet empties the writer, yet that packet stays available as the current
    // one.
    QCOMPARE(writer.current_packet(), packet);
}

void TestLinkFrames::requestCutIntoFrames_data()
{
    QTest::addColumn<int>("length");   // command byte included
    QTest::addColumn<QVector<quint32>>("words");
    QTest::addColumn<QVector<int>>("payloads");
    // A 64-byte packet has 12 bytes of overhead, leaving 52 for payload: 120 = 52 + 52 + 16. The
    // low bits of the word count the fragments from 0, and 0x40000000 is set while more follow.
    // The rows of 52 and 53 bytes sit on either side of the cut.
    QTest::newRow("120 bytes") << 120 << QVector<quint32>{0x40000000, 0x40000001, 0x00000002} << QVector<int>{52, 52, 16};
    QTest::newRow("52 bytes") << 52 << QVector<quint32>{0} << QVector<int>{52};
    QTest::newRow("53 bytes") << 53 << QVector<quint32>{0x40000000, 0x00000001} << QVector<int>{52, 1};
    QTest::newRow("1 byte") << 1 << QVector<quint32>{0} << QVector<int>{1};
}

void TestLinkFrames::requestCutIntoFrames()
{
    QFETCH(int, length);
    QFETCH(QVector<quint32>, words);
    QFETCH(QVector<int>, payloads);
    Bytes arguments(std::size_t(length - 1));
    // Running values 1, 2, 3... make a lost, repeated or swapped fragment show up when the message
    // is put together again.
    std::iota(arguments.begin(), arguments.end(), 1);
    orv::PacketWriter writer;
    writer.set_request(0x2E, arguments.data(), arguments.size());
    Bytes message;
    for (int i = 0; i < words.size(); ++i) {
        QVERIFY(!writer.empty());
        const auto packet = writer.next_packet(9);
        const Bytes &bytes = packet->bytes();
        QCOMPARE(orv::frame::read_u32(bytes.data() + 4), words[i]);
        QCOMPARE(int(orv::frame::read_u16(bytes.data() + 8)), payloads[i] + 2);
        QCOMPARE(int(bytes.size()), payloads[i] + 12);
        QVERIFY(bytes.size() <= writer.max_packet_size);
        // The CRC covers this fragment's payload alone, not the header or the whole request.
        QCOMPARE(orv::frame::read_u16(bytes.data() + 10 + payloads[i]), orv::crc16(bytes.data() + 10, payloads[i]));
        message.insert(message.end(), bytes.begin() + 10, bytes.begin() + 10 + payloads[i]);
    }
    QVERIFY(writer.empty());
    QCOMPARE(message[0], std::uint8_t(0x2E));
    QCOMPARE(Bytes(message.begin() + 1, message.end()), arguments);
}

void TestLinkFrames::resetKeepsPacketSize()
{
    orv::PacketWriter writer;
    writer.max_packet_size = 128;
    // With the command byte this makes 201 bytes, too many for one 128-byte packet, so a fragment
    // is still pending when reset is called.
    const Bytes arguments(200, 0x11);
    writer.set_request(1, arguments.data(), arguments.size());
    writer.next_packet(1);
    writer.reset();
    QVERIFY(writer.empty());
    QVERIFY(!writer.current_packet());
    QCOMPARE(writer.max_packet_size, 128u);
    writer.set_request(2, nullptr, 0);
    // The new request must start at fragment 0. A count surviving the reset would give 1 here.
    QCOMPARE(orv::frame::read_u32(writer.next_packet(1)->data() + 4), 0u);
}

void TestLinkFrames::assemblerCases_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("consumed");
    QTest::addColumn<Bytes>("frame");     // empty: nothing complete
    QTest::addColumn<int>("invalid");     // "Parsed invalid bytes" lines

    // A data frame of length 0 ends after its 10 header bytes, with no CRC behind it.
    const Bytes empty_data{0xAA, 0x55, 0xA6, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    QTest::newRow("data frame of length 0") << empty_data << 10 << empty_data << 0;
    const Bytes acknowledge = acknowledgement_from_instrument(1);
    QTest::newRow("bad type, then acknowledgement")
        << joined({{0xAA, 0x55, 0xB0}, acknowledge}) << 11 << acknowledge << 1;
    // Each stray zero is reported by itself, hence two lines, whereas a header that breaks off at
    // its third byte gives one.
    QTest::newRow("noise before connect reply")
        << joined({{0x00, 0x00}, connect_reply()}) << 15 << connect_reply() << 2;
    QTest::newRow("second AA starts the frame")
        << joined({{0xAA}, acknowledge}) << 9 << acknowledge << 1;
    // The third byte is no valid type but may open a new marker, so it must be kept. The first two
    // bytes are dropped and the remaining eight form the acknowledgement.
    QTest::newRow("AA after marker restarts")
        << joined({{0xAA, 0x55, 0xAA, 0x55, 0xA7, 0x07}, {0x01, 0x00, 0x00, 0x00}}) << 10 << acknowledge << 1;
    const Bytes data = orv::frame::instrument_data(7, 0, Bytes{0x23, 1, 2, 3}.data(), 4);
    QTest::newRow("data frame") << data << int(data.size()) << data << 0;
    // All 8 bytes are consumed although nothing is complete: the parser holds them for the next
    // call.
    QTest::newRow("half frame") << Bytes(data.begin(), data.begin() + 8) << 8 << Bytes() << 0;
    QTest::newRow("short types")
        << Bytes{0xAA, 0x55, 0xA5, 0x07} << 4 << Bytes{0xAA, 0x55, 0xA5, 0x07} << 0;
}

void TestLinkFrames::assemblerCases()
{
    QFETCH(Bytes, bytes);
    QFETCH(int, consumed);
    QFETCH(Bytes, frame);
    QFETCH(int, invalid);
    // Must exist before parse runs, since it counts the lines traced during its lifetime.
    TraceCapture trace;
    DataParser parser(5000);
    QCOMPARE(int(parser.parse(bytes.data(), 0, bytes.size())), consumed);
    QCOMPARE(parser.state == DataParser::complete, !frame.empty());
    if (!frame.empty())
        QCOMPARE(parser.frame, frame);
    QCOMPARE(trace.count("Parsed invalid bytes"), invalid);
}

void TestLinkFrames::twoFramesInOneCall()
{
    const Bytes first = connect_reply();
    const Bytes second = acknowledgement_from_instrument(0xFF000004);
    const Bytes both = joined({first, second});
    DataParser parser(5000);
    const std::size_t taken = parser.parse(both.data(), 0, both.size());
    // Parsing stops at the end of the first frame, even with more input at hand. The caller has to
    // pass the rest again, as below, where the result counts from the given offset: 8, not 21.
    QCOMPARE(taken, first.size());
    QCOMPARE(parser.frame, first);
    QCOMPARE(parser.parse(both.data(), taken, both.size() - taken), second.size());
    QCOMPARE(parser.frame, second);
}

void TestLinkFrames::bytesNeededNeverPassTheFrame()
{
    // Fed exactly what it asks for, the assembler completes every frame of a stream
    // without ever holding a byte of the next one.
    const Bytes payload(100, 0x42);
    const Bytes stream = joined({{0x00, 0xAA, 0x13}, connect_reply(), orv::frame::instrument_data(7, 0x40000000, payload.data(), 100),
                                 acknowledgement_from_instrument(3), {0xAA, 0x55, 0xA9, 0x00}});
    DataParser parser(5000);
    std::vector<std::size_t> sizes;
    std::size_t offset = 0;
    while (offset < stream.size()) {
        // The parser may ask for more than the stream has left, so the request is capped.
        const std::size_t wanted = std::min(parser.bytes_needed(), stream.size() - offset);
        // A request for zero bytes would keep this loop from ever advancing.
        QVERIFY(wanted > 0);
        QCOMPARE(parser.parse(stream.data(), offset, wanted), wanted);
        offset += wanted;
        if (parser.state == DataParser::complete)
            sizes.push_back(parser.frame.size());
    }
    // The three noise bytes yield no frame. The 100-byte payload gives 112 with its overhead of
    // 12.
    QCOMPARE(sizes, (std::vector<std::size_t>{13, 112, 8, 4}));
}

void TestLinkFrames::pauseInsideFrameDropsIt()
{
    TraceCapture trace;
    fake_now = 1000;
    DataParser parser(500, fake_clock);
    const Bytes frame = acknowledgement_from_instrument(1);
    parser.parse(frame.data(), 0, 5);
    fake_now += 500;   // exactly the limit: still the same frame
    parser.parse(frame.data(), 5, 1);
    QCOMPARE(parser.frame.size(), std::size_t(6));
    // One past the limit since the previous bytes, so the six held bytes are discarded before the
    // new ones are looked at.
    fake_now += 501;
    parser.parse(frame.data(), 6, 2);
    QCOMPARE(trace.count("[DataParser::parse] timeout, reset position"), 1);
    // The two late bytes are zeros and cannot open a marker, so the parser is left waiting with an
    // empty frame.
    QCOMPARE(parser.state, int(DataParser::wait_marker));
    QVERIFY(parser.frame.empty());
    parser.parse(frame.data(), 0, frame.size());
    QCOMPARE(parser.frame, frame);
}

void TestLinkFrames::tracePrefix_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("prefix");
    const qint64 day = 24LL * 3600 * 1000;
    // The prefix shows the time at UTC+8 without padding: 17 + 8 = 25 wraps to hour 1, and 7
    // milliseconds print as 7. The other two rows sit on either side of that midnight, at 16:00
    // UTC.
    const qint64 at17 = 20000 * day + (17 * 3600 + 5 * 60 + 3) * 1000LL + 7;
    QTest::newRow("17:05:03.007 UTC") << at17 << "[1:5:3.7]";
    QTest::newRow("15:59:59.999 UTC") << 20000 * day + (15 * 3600 + 59 * 60 + 59) * 1000LL + 999 << "[23:59:59.999]";
    QTest::newRow("16:00 UTC") << 20000 * day + 16 * 3600 * 1000LL << "[0:0:0.0]";
}

void TestLinkFrames::tracePrefix()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, prefix);
    QCOMPARE(QString::fromStdString(orv::trace_time_prefix(milliseconds)), prefix);
}

void TestLinkFrames::traceText()
{
    QCOMPARE(orv::trace_text(""), std::string());
    QCOMPARE(orv::trace_text("Write packet..."), std::string("Write packet...\n"));
    QCOMPARE(orv::trace_text("Start receiving_thread\r\n"), std::string("Start receiving_thread\r\n"));
    const std::string long_text(2000, 'x');
    // Long text is cut to 1023 characters.
    QCOMPARE(orv::trace_text(long_text.c_str()).size(), std::size_t(1023));
    // A newline is added up to 1021 characters, giving 1022 in all. From 1022 on the text gets
    // none, so a reader cannot count on every line ending in one.
    const std::string text_1021(1021, 'y');
    QCOMPARE(orv::trace_text(text_1021.c_str()), text_1021 + "\n");
    const std::string text_1022(1022, 'z');
    QCOMPARE(orv::trace_text(text_1022.c_str()), text_1022);
}

void TestLinkFrames::traceFormatsOnlyWhenListened()
{
    QVERIFY(!orv::trace_enabled());   // TINTRIX_LINK_TRACE is not set for tests
    {
        // The inner block bounds the capture's life: tracing is on while it exists and off again
        // once it is destroyed at the closing brace.
        TraceCapture trace;
        QVERIFY(orv::trace_enabled());
        orv::trace("Open serial port failed: %s", "COM9: no such serial port");
        QCOMPARE(trace.lines(), (std::vector<std::string>{"Open serial port failed: COM9: no such serial port\n"}));
    }
    QVERIFY(!orv::trace_enabled());
}

QTEST_APPLESS_MAIN(TestLinkFrames)
#include "TestLinkFrames.moc"
