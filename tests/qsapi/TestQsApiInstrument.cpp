// QsApi's instrument functions through the shared library, against the simulated link
// instrument on a pseudo-terminal named in TINTRIX_SERIAL_PORTS.

#include "LinkFixtures.h"
#include "QsApi.h"
#include "SimulatedLinkInstrument.h"
#include "clientprotocol.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

using Bytes = std::vector<std::uint8_t>;
// QtTest stores table columns and fetched values as QVariant, so Bytes must be a declared metatype
// before addColumn<Bytes> and QFETCH(Bytes, ...) can use it.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Builds the argument bytes of a request as the link carries them: four bytes a value, lowest byte
// first. 0x80000002 becomes 02 00 00 80, and le32({3, 7}) gives eight bytes, 03 00 00 00 07 00 00
// 00.
Bytes le32(std::initializer_list<std::uint32_t> values)
{
    Bytes bytes;
    for (std::uint32_t value : values) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(value >> shift));
    }
    return bytes;
}

// Uses the simulator's own generator, so a test can predict an answer without reading it back. The
// tests expect the answer to a measuring or uploading command to be seeded with that command's
// number, for example pattern(256, 35) for command 35.
Bytes pattern(std::size_t size, std::uint8_t seed)
{
    return SimulatedLinkInstrument::record_pattern(size, seed);
}

// Copies the raw bytes of a record so that QCOMPARE can compare whole structures, padding and
// unnamed fields included. The size is in bytes, not in records.
Bytes bytesOf(const void *data, std::size_t size)
{
    const auto *begin = static_cast<const std::uint8_t *>(data);
    return Bytes(begin, begin + size);
}

// One instrument in the catalogue as COM7, opened through QsApi.
struct OpenInstrument {
    // The order of the members matters: they are destroyed from last to first, so the catalogue
    // entry goes before the instrument it names, and both outlive the qsClose in the destructor's
    // body.
    SimulatedLinkInstrument instrument;
    std::unique_ptr<SerialPortsVariable> ports;
    // The constructor does not check this, so each test verifies it first. A test that closes the
    // handle itself sets it to null afterwards, to keep the destructor from closing the same
    // handle a second time.
    QsHandle handle = nullptr;

    OpenInstrument()
    {
        // The catalogue entry has to be in place before qsOpen, which finds COM7 through it.
        ports = std::make_unique<SerialPortsVariable>(instrument.catalogue_entry("COM7"));
        handle = qsOpen("COM7");
    }
    ~OpenInstrument() { qsClose(handle); }

    // The exchanges of opening are not among these: a test that opens and makes one call finds one
    // request here, while wait_for_frames counts the connect and confirm frames as well.
    std::vector<SimulatedLinkInstrument::Request> requests() const { return instrument.requests(); }
};

// Written by the callback on the instrument's thread and polled by the test's thread, so kinds and
// lastRecord are touched only under the mutex. closeFromCallback is read without it and must
// therefore be set before the callback is registered.
struct CallbackLog {
    std::mutex mutex;
    std::vector<int> kinds;
    Bytes lastRecord;
    QsHandle closeFromCallback = nullptr;
};

void CALLBACK logMeasurement(int kind, const QsMeasurementResult *result, void *userData)
{
    auto *log = static_cast<CallbackLog *>(userData);
    // Closing comes before the entry in the log, and outside the lock. An entry in kinds thus
    // proves that qsClose came back inside the callback instead of waiting for the callback's own
    // end.
    if (log->closeFromCallback)
        qsClose(log->closeFromCallback);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->kinds.push_back(kind);
    log->lastRecord = bytesOf(result, sizeof *result);
}

} // namespace

// The slots share no state: a slot that needs an instrument builds its own simulator and
// catalogue, so they can run alone or in any order. A slot with a _data partner runs once for each
// row of that table.
class TestQsApiInstrument : public QObject {
    Q_OBJECT

private slots:
    void openByNameAndByPath();
    void searchTakesTheFirstPortOfDeviceType2();
    void handlesAreNeverReused();
    void connectTimeoutDefault();
    void commands_data();
    void commands();
    void answersReachTheCaller();
    void uploadsIntoTheCallersArray();
    void argumentsRefused_data();
    void argumentsRefused();
    void portName_data();
    void portName();
    void measurementParameterWrittenOnFailure();
    void pushedMeasurementsReachTheCallback();
    void replacingOrClosingWaitsForARunningCallback_data();
    void replacingOrClosingWaitsForARunningCallback();
    void closeFromTheCallback();
    void closeDuringACall();
    void callsOnOneHandleTakeTurns();
    void openRightAfterACloseWithCallsInFlight();
};

void TestQsApiInstrument::openByNameAndByPath()
{
    SimulatedLinkInstrument instrument;
    instrument.set_connect_reply(7, 128, 3); // a named port is taken whatever its type
    SerialPortsVariable ports(instrument.catalogue_entry("COM7"));
    QsHandle named = qsOpen("COM7");
    QVERIFY(named);
    QCOMPARE(qsIsValidHandle(named), 1);
    qsClose(named);
    QCOMPARE(qsIsValidHandle(named), 0);
    // The closed handle is passed on purpose: a stale value has to come back as an error code, and
    // callers may rely on that after a close.
    QCOMPARE(qsCalibrateWhite(named), int(QS_ERROR_INVALID_HANDLE));

    // The path of the pseudo-terminal goes straight to qsOpen, without the catalogue name. The
    // first handle was closed above, so the port is free to be opened by its other name.
    QsHandle byPath = qsOpen(instrument.slavePath().c_str());
    QVERIFY(byPath);
    QCOMPARE(qsCalibrateWhite(byPath), int(QS_SUCCESS));
    qsClose(byPath);
    // COM8 is not in the catalogue, so the open has to give null rather than fall back to the one
    // port that exists.
    QVERIFY(!qsOpen("COM8"));
}

void TestQsApiInstrument::searchTakesTheFirstPortOfDeviceType2()
{
    SimulatedLinkInstrument other;
    SimulatedLinkInstrument wanted;
    other.set_connect_reply(5, 128, 3);
    wanted.set_connect_reply(6, 128, 2);
    SerialPortsVariable ports(other.catalogue_entry("COM3") + ";" + wanted.catalogue_entry("COM4"));
    // A null name asks for the search. COM3 stands first in the catalogue but answers with device
    // type 3, so the search has to pass over it and go on to COM4, which answers with 2.
    QsHandle handle = qsOpen(nullptr);
    QVERIFY(handle);
    // The zeros supply the terminator for QByteArray(name). qsGetPortName does not promise one
    // when the name fills the buffer, but here four characters go into eight bytes.
    char name[8] = {};
    QCOMPARE(qsGetPortName(handle, name, sizeof name), int(QS_SUCCESS));
    QCOMPARE(QByteArray(name), QByteArray("COM4"));
    // The first port was connected, then closed again with its session.
    QVERIFY(other.wait_for_frames(3, 5000));
    // The last byte is the 5 that set_connect_reply gave this instrument above, so the frame shows
    // that the search ended the very session it had opened.
    const Bytes closeSession = {0x55, 0xAA, 0xA4, 5};
    QVERIFY(other.frames().size() >= 3 && other.frames().back() == closeSession);
    qsClose(handle);
}

// A new instrument may sit at the address of a closed one; its handle is still new.
void TestQsApiInstrument::handlesAreNeverReused()
{
    SimulatedLinkInstrument instrument;
    SerialPortsVariable ports(instrument.catalogue_entry("COM7"));
    std::vector<QsHandle> seen;
    // Each new handle is compared with all the earlier ones, then every earlier one is tried while
    // the new instrument is open. If a stale handle reached the new instrument, the calibration
    // would succeed instead of giving the error. Round 19 tries 19 stale handles.
    for (int round = 0; round < 20; ++round) {
        QsHandle handle = qsOpen("COM7");
        QVERIFY(handle);
        QVERIFY(std::find(seen.begin(), seen.end(), handle) == seen.end());
        for (QsHandle stale : seen)
            QCOMPARE(qsCalibrateBlack(stale), int(QS_ERROR_INVALID_HANDLE));
        seen.push_back(handle);
        qsClose(handle);
    }
}

void TestQsApiInstrument::connectTimeoutDefault()
{
    // Only the configured value is checked, no connection is made to wait that long. The shared
    // library holds its own copy of these time-outs, and this line reads the one linked into the
    // test.
    QCOMPARE(orv::link_timeouts().session.connect_ms, std::int64_t(30000));
}

void TestQsApiInstrument::commands_data()
{
    // This number selects the case of the switch in commands(), so a new row needs a new case with
    // the same number there. The other two columns are what the instrument must have received.
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("command");
    QTest::addColumn<Bytes>("arguments");
    QTest::newRow("qsGetDeviceInfo") << 0 << 33 << Bytes();
    QTest::newRow("qsGetInstrumentStatus") << 1 << 34 << Bytes();
    QTest::newRow("qsMeasureStandard") << 2 << 35 << Bytes();
    QTest::newRow("qsMeasureTrial") << 3 << 36 << Bytes();
    // Both calibrations share command 37 and differ only in the argument byte, 1 for white and 0
    // for black.
    QTest::newRow("qsCalibrateWhite") << 4 << 37 << Bytes{1};
    QTest::newRow("qsCalibrateBlack") << 5 << 37 << Bytes{0};
    QTest::newRow("qsGetWhiteBoardParameter") << 6 << 38 << Bytes();
    // commands() fills the board it sends with the same pattern(280, 9), so size and seed must be
    // changed in both places together.
    QTest::newRow("qsSetWhiteBoardParameter") << 7 << 39 << pattern(280, 9);
    QTest::newRow("qsGetTotalStandards") << 8 << 42 << Bytes();
    // The total uses the same command 43 as the count for one standard, with all bits set where
    // qsGetSampleCount sends the standard's number.
    QTest::newRow("qsGetTotalSamples") << 9 << 43 << le32({0xFFFFFFFF});
    QTest::newRow("qsGetSampleCount") << 10 << 43 << le32({2});
    QTest::newRow("qsUploadSamples") << 11 << 45 << le32({1, 2, 3});
    // qsDeleteStandard sets the top bit on its number, so 2 travels as 0x80000002, while
    // qsDeleteStandardByIndex sends a bare 2. The two rows keep the functions from being confused.
    QTest::newRow("qsDeleteStandard 2") << 12 << 53 << le32({0x80000002});
    QTest::newRow("qsDeleteStandardByIndex 2") << 13 << 53 << le32({2});
    // In 32 bits -1 already has every bit set, so the top bit changes nothing and the request
    // equals that of qsDeleteAllRecords in the next row.
    QTest::newRow("qsDeleteStandard -1") << 14 << 53 << le32({0xFFFFFFFF});
    QTest::newRow("qsDeleteAllRecords") << 15 << 53 << le32({0xFFFFFFFF});
    QTest::newRow("qsDeleteSample") << 16 << 54 << le32({4, 5});
    // The 1 that commands() passes as the second argument does not travel: command 179 has no
    // argument bytes, and command 180 carries the value's single byte alone.
    QTest::newRow("qsGetMeasurementParameter") << 17 << 179 << Bytes();
    QTest::newRow("qsSetMeasurementParameter") << 18 << 180 << Bytes{0x34};
}

// Each function sends its command with its arguments and succeeds on the usual answer.
void TestQsApiInstrument::commands()
{
    QFETCH(int, which);
    QFETCH(int, command);
    QFETCH(Bytes, arguments);
    OpenInstrument open;
    QVERIFY(open.handle);
    QsHandle h = open.handle;
    QsMeasurementResult records[3];
    QsDeviceInfo info;
    QsInstrumentStatus status;
    QsWhiteBoardParameter board;
    // Copies sizeof board.bytes bytes out of a temporary of 280, so the array must not be longer
    // than that. The temporary lives until the end of this statement.
    std::memcpy(board.bytes, pattern(280, 9).data(), sizeof board.bytes);
    unsigned count = 0;
    int value = 0;
    int result = -1;
    switch (which) {
    case 0: result = qsGetDeviceInfo(h, &info); break;
    case 1: result = qsGetInstrumentStatus(h, &status); break;
    case 2: result = qsMeasureStandard(h, &records[0]); break;
    case 3: result = qsMeasureTrial(h, &records[0]); break;
    case 4: result = qsCalibrateWhite(h); break;
    case 5: result = qsCalibrateBlack(h); break;
    case 6: result = qsGetWhiteBoardParameter(h, &board); break;
    case 7: result = qsSetWhiteBoardParameter(h, &board); break;
    case 8: result = qsGetTotalStandards(h, &count); break;
    case 9: result = qsGetTotalSamples(h, &count); break;
    case 10: result = qsGetSampleCount(h, 2, &count); break;
    // The last argument is the number of records to store, so it must not exceed the three
    // elements of records.
    case 11: result = qsUploadSamples(h, records, 1, 2, 3); break;
    case 12: result = qsDeleteStandard(h, 2); break;
    case 13: result = qsDeleteStandardByIndex(h, 2); break;
    case 14: result = qsDeleteStandard(h, -1); break;
    case 15: result = qsDeleteAllRecords(h); break;
    case 16: result = qsDeleteSample(h, 4, 5); break;
    case 17: result = qsGetMeasurementParameter(h, 1, &value); break;
    case 18: result = qsSetMeasurementParameter(h, 1, 0x1234); break; // the low byte goes
    }
    QCOMPARE(result, int(QS_SUCCESS));
    const auto requests = open.requests();
    // Exactly one request: a function that queried something else first, or sent its command
    // twice, would fail here even with the right answer.
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(int(requests[0].command), command);
    QCOMPARE(requests[0].arguments, arguments);
}

void TestQsApiInstrument::answersReachTheCaller()
{
    OpenInstrument open;
    QVERIFY(open.handle);
    QsMeasurementResult record;
    QCOMPARE(qsMeasureStandard(open.handle, &record), int(QS_SUCCESS));
    // The whole record is compared, which also pins sizeof(QsMeasurementResult) to 256: any other
    // size makes the two byte vectors unequal.
    QCOMPARE(bytesOf(&record, sizeof record), pattern(256, 35));
    QsDeviceInfo info;
    QCOMPARE(qsGetDeviceInfo(open.handle, &info), int(QS_SUCCESS));
    QCOMPARE(int(info.standardCapacity), 100);
    unsigned total = 0;
    QCOMPARE(qsGetTotalStandards(open.handle, &total), int(QS_SUCCESS));
    QCOMPARE(total, 10u);
    int value = 77;
    QCOMPARE(qsGetMeasurementParameter(open.handle, 1, &value), int(QS_SUCCESS));
    QCOMPARE(value, 1);
    // Refusals of the instrument pass through: error 4 to a measurement is 12.
    SimulatedLinkInstrument::Answer refusal;
    refusal.kind = SimulatedLinkInstrument::Answer::refusal;
    refusal.code = 4;
    open.instrument.set_answer(36, refusal);
    // The filling makes a write visible. A refused measurement must leave the caller's record as
    // it was, so the flags still read 0xEE afterwards.
    std::memset(&record, 0xEE, sizeof record);
    QCOMPARE(qsMeasureTrial(open.handle, &record), int(QS_ERROR_MEASUREMENT_REFUSED));
    QCOMPARE(record.flags, 0xEE);
}

void TestQsApiInstrument::uploadsIntoTheCallersArray()
{
    OpenInstrument open;
    QVERIFY(open.handle);
    // The largest transfer below writes seven records, so the eighth element stays free to show a
    // write past the end.
    QsMeasurementResult records[8];

    // Three of four records: the fourth element is cleared.
    open.instrument.set_data(45, pattern(3 * 256, 45));
    std::memset(records, 0xEE, sizeof records);
    QCOMPARE(qsUploadSamples(open.handle, records, 0, 0, 4), int(QS_SUCCESS));
    QCOMPARE(bytesOf(records, 3 * 256), pattern(3 * 256, 45));
    QCOMPARE(bytesOf(&records[3], 256), Bytes(256, 0));
    // Only the four records asked for belong to the call. The fifth keeps its filling, so the
    // clearing after a short answer stops at the requested count.
    QCOMPARE(records[4].flags, 0xEE);

    // A download asks for the capacity and the count first, then sends the records whole.
    std::memset(records, 0x5A, sizeof records);
    QCOMPARE(qsDownloadStandards(open.handle, records, 2), int(QS_SUCCESS));
    auto sent = open.requests();
    // Four in all, because the upload above left its own request in the list as sent[0]. The
    // download added 33, 42 and 46, in that order.
    QCOMPARE(sent.size(), std::size_t(4));
    QCOMPARE(int(sent[1].command), 33);
    QCOMPARE(int(sent[2].command), 42);
    QCOMPARE(int(sent[3].command), 46);
    QCOMPARE(sent[3].arguments, Bytes(2 * 256, 0x5A));

    // Every standard from 3 on, of 10: seven asked for and copied.
    std::memset(records, 0xEE, sizeof records);
    QCOMPARE(qsUploadStandards(open.handle, records, 3, -1), int(QS_SUCCESS));
    const auto requests = open.requests();
    QCOMPARE(int(requests.back().command), 44);
    // With -1 for the count the function works it out from the total: 10 standards less a start of
    // 3 leaves 7. The request carries start and count, not start and end.
    QCOMPARE(requests.back().arguments, le32({3, 7}));
    QCOMPARE(records[7].flags, 0xEE);

    // From 10 on nothing is left: nothing sent, nothing written.
    const std::size_t before = open.requests().size();
    std::memset(records, 0xEE, sizeof records);
    QCOMPARE(qsUploadStandards(open.handle, records, 10, -1), int(QS_SUCCESS));
    QCOMPARE(open.requests().size(), before + 1); // command 42 alone
    QCOMPARE(int(open.requests().back().command), 42);
    QCOMPARE(records[0].flags, 0xEE);
}

void TestQsApiInstrument::argumentsRefused_data()
{
    // The number selects the case in argumentsRefused(). No expected result is listed, because
    // every row must end with the same error code.
    QTest::addColumn<int>("which");
    QTest::newRow("no info") << 0;
    QTest::newRow("no status") << 1;
    QTest::newRow("no standard record") << 2;
    QTest::newRow("no trial record") << 3;
    QTest::newRow("no total") << 4;
    QTest::newRow("no sample total") << 5;
    QTest::newRow("no sample count") << 6;
    QTest::newRow("upload standards without array") << 7;
    QTest::newRow("upload standards from -1") << 8;
    QTest::newRow("upload standards of -2") << 9;
    QTest::newRow("upload samples without array") << 10;
    QTest::newRow("upload samples of -1") << 11;
    QTest::newRow("download without records") << 12;
    QTest::newRow("no white board to read") << 13;
    QTest::newRow("no white board to write") << 14;
    QTest::newRow("delete standard -2") << 15;
    QTest::newRow("delete standard by index -2") << 16;
    QTest::newRow("no parameter value") << 17;
    QTest::newRow("no port name buffer") << 18;
}

// A refused argument sends nothing and writes nothing.
void TestQsApiInstrument::argumentsRefused()
{
    QFETCH(int, which);
    OpenInstrument open;
    QVERIFY(open.handle);
    QsHandle h = open.handle;
    QsMeasurementResult records[2];
    // Some cases pass this array along with a bad number. The filling is compared in full at the
    // end, so even one byte written before the refusal would show.
    std::memset(records, 0xEE, sizeof records);
    int result = -1;
    switch (which) {
    case 0: result = qsGetDeviceInfo(h, nullptr); break;
    case 1: result = qsGetInstrumentStatus(h, nullptr); break;
    case 2: result = qsMeasureStandard(h, nullptr); break;
    case 3: result = qsMeasureTrial(h, nullptr); break;
    case 4: result = qsGetTotalStandards(h, nullptr); break;
    case 5: result = qsGetTotalSamples(h, nullptr); break;
    case 6: result = qsGetSampleCount(h, 0, nullptr); break;
    case 7: result = qsUploadStandards(h, nullptr, 0, 2); break;
    case 8: result = qsUploadStandards(h, records, -1, 2); break;
    case 9: result = qsUploadStandards(h, records, 0, -2); break;
    case 10: result = qsUploadSamples(h, nullptr, 0, 0, 2); break;
    case 11: result = qsUploadSamples(h, records, 0, 0, -1); break;
    case 12: result = qsDownloadStandards(h, nullptr, 1); break;
    case 13: result = qsGetWhiteBoardParameter(h, nullptr); break;
    case 14: result = qsSetWhiteBoardParameter(h, nullptr); break;
    // -1 is accepted by the delete functions, as the table for commands() shows, so -2 is the
    // nearest value below it that must be refused.
    case 15: result = qsDeleteStandard(h, -2); break;
    case 16: result = qsDeleteStandardByIndex(h, -2); break;
    case 17: result = qsGetMeasurementParameter(h, 1, nullptr); break;
    // The size is large enough for the name, so the null buffer is the only ground for refusing.
    case 18: result = qsGetPortName(h, nullptr, 16); break;
    }
    QCOMPARE(result, int(QS_ERROR_ARGUMENT_REFUSED));
    // The check has to come before any traffic. That covers qsUploadStandards too, which otherwise
    // may ask the instrument for its total before it knows how much to upload.
    QVERIFY(open.requests().empty());
    QCOMPARE(bytesOf(records, sizeof records), Bytes(sizeof records, 0xEE));
}

void TestQsApiInstrument::portName_data()
{
    QTest::addColumn<unsigned>("size");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("written"); // the first size bytes, then the untouched rest
    QTest::newRow("16 bytes") << 16u << int(QS_SUCCESS) << QByteArray("COM7", 4) + QByteArray(12, '\0');
    // The name may fill the buffer to the last byte, and then no terminator follows. Callers that
    // need one must offer at least one byte more than the name is long.
    QTest::newRow("exactly the name") << 4u << int(QS_SUCCESS) << QByteArray("COM7") + QByteArray(12, 'x');
    // A buffer that is too small is zeroed over its stated size, so the caller never sees a
    // truncated name such as "COM". With size 0, in the next row, nothing is written.
    QTest::newRow("too small") << 3u << int(QS_ERROR_ARGUMENT_REFUSED) << QByteArray(3, '\0') + QByteArray(13, 'x');
    QTest::newRow("no room") << 0u << int(QS_ERROR_ARGUMENT_REFUSED) << QByteArray(16, 'x');
}

void TestQsApiInstrument::portName()
{
    QFETCH(unsigned, size);
    QFETCH(int, result);
    QFETCH(QByteArray, written);
    OpenInstrument open;
    QVERIFY(open.handle);
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    QCOMPARE(qsGetPortName(open.handle, buffer, size), result);
    QCOMPARE(QByteArray(buffer, sizeof buffer), written);
}

void TestQsApiInstrument::measurementParameterWrittenOnFailure()
{
    OpenInstrument open;
    QVERIFY(open.handle);
    SimulatedLinkInstrument::Answer refusal;
    refusal.kind = SimulatedLinkInstrument::Answer::refusal;
    refusal.code = 5;
    open.instrument.set_answer(179, refusal);
    int value = 77;
    QCOMPARE(qsGetMeasurementParameter(open.handle, 1, &value), int(QS_ERROR_DEVICE));
    // Once the handle is accepted, a failure still stores 0 in the caller's variable. Callers must
    // look at the result code, since 0 alone does not tell a failure from a value.
    QCOMPARE(value, 0);
    value = 77;
    // An invalid handle is turned away earlier, before the variable is touched, so here 77
    // survives.
    QCOMPARE(qsGetMeasurementParameter(nullptr, 1, &value), int(QS_ERROR_INVALID_HANDLE));
    QCOMPARE(value, 77);
}

void TestQsApiInstrument::pushedMeasurementsReachTheCallback()
{
    OpenInstrument open;
    QVERIFY(open.handle);
    CallbackLog log;
    QCOMPARE(qsSetMeasurementResultReceivedCallback(open.handle, logMeasurement, &log), int(QS_SUCCESS));
    open.instrument.push(35, pattern(256, 1), 100);
    open.instrument.push(36, pattern(256, 2), 100);
    // The macro evaluates its expression again on every poll. The lambda takes the lock just for
    // reading the size, which lets the callback get in between the polls.
    QTRY_COMPARE_WITH_TIMEOUT(([&log] { std::lock_guard<std::mutex> l(log.mutex); return log.kinds.size(); }()),
                              std::size_t(2), 5000);
    std::lock_guard<std::mutex> lock(log.mutex);
    // A record pushed with command 35 arrives as kind 1, one pushed with 36 as kind 0, in the
    // order sent. The extra parentheses keep the comma in the braces from splitting the macro's
    // arguments.
    QCOMPARE(log.kinds, (std::vector<int>{1, 0}));
    QCOMPARE(log.lastRecord, pattern(256, 2));
}

// Lets a test hold a callback in the middle: entered reports that it is running, release lets it
// go on, and returned is set as its last act. A promise can be fulfilled only once, so one object
// serves one callback.
struct BlockingCallback {
    std::promise<void> entered;
    std::shared_future<void> release;
    std::atomic<bool> returned{false};
};

void CALLBACK blockUntilReleased(int, const QsMeasurementResult *, void *userData)
{
    auto *blocking = static_cast<BlockingCallback *>(userData);
    blocking->entered.set_value();
    blocking->release.wait();
    blocking->returned = true;
}

void TestQsApiInstrument::replacingOrClosingWaitsForARunningCallback_data()
{
    QTest::addColumn<bool>("closing");
    QTest::newRow("replacing") << false;
    QTest::newRow("closing") << true;
}

// After either call returns, the callback has returned: its user data may go.
void TestQsApiInstrument::replacingOrClosingWaitsForARunningCallback()
{
    QFETCH(bool, closing);
    OpenInstrument open;
    QVERIFY(open.handle);
    std::promise<void> release;
    BlockingCallback blocking;
    blocking.release = release.get_future().share();
    QCOMPARE(qsSetMeasurementResultReceivedCallback(open.handle, blockUntilReleased, &blocking), int(QS_SUCCESS));
    open.instrument.push(35, pattern(256, 1), 100);
    // The callback must be known to be running before the other thread closes or replaces it.
    // Otherwise there might be nothing to wait for and the test would prove nothing.
    QCOMPARE(blocking.entered.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    QsHandle handle = open.handle;
    // Runs on its own thread because the call is expected to block until this one releases the
    // callback. The flag is read right after the call, so false would mean that it returned while
    // the callback was still running.
    auto call = std::async(std::launch::async, [&blocking, handle, closing] {
        if (closing)
            qsClose(handle);
        else
            qsSetMeasurementResultReceivedCallback(handle, nullptr, nullptr);
        return blocking.returned.load();
    });
    // Gives the call time to reach its wait while the callback is still held. Releasing at once
    // could let the callback finish first and hide a call that does not wait. The outcome is not
    // checked here.
    call.wait_for(std::chrono::milliseconds(50));
    release.set_value();
    QVERIFY(call.get());
    if (closing)
        open.handle = nullptr;
}

// The callback closes its own instrument: nothing hangs, the handle is gone, and the
// instrument's thread ends after the callback.
void TestQsApiInstrument::closeFromTheCallback()
{
    SimulatedLinkInstrument instrument;
    SerialPortsVariable ports(instrument.catalogue_entry("COM7"));
    QsHandle handle = qsOpen("COM7");
    QVERIFY(handle);
    CallbackLog log;
    log.closeFromCallback = handle;
    QCOMPARE(qsSetMeasurementResultReceivedCallback(handle, logMeasurement, &log), int(QS_SUCCESS));
    instrument.push(35, pattern(256, 1), 100);
    // The handle turns invalid during qsClose, while the callback is still running. The log entry
    // follows only after qsClose has returned, hence the second wait below.
    QTRY_COMPARE_WITH_TIMEOUT(qsIsValidHandle(handle), 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(([&log] { std::lock_guard<std::mutex> l(log.mutex); return log.kinds.size(); }()),
                              std::size_t(1), 5000);
    // The port was closed before the callback returned: it is free for the next open.
    QsHandle again = qsOpen("COM7");
    QVERIFY(again);
    qsClose(again);
}

// A measurement the instrument never answers: closing ends it at once with 3.
void TestQsApiInstrument::closeDuringACall()
{
    OpenInstrument open;
    QVERIFY(open.handle);
    open.instrument.set_answer(35, SimulatedLinkInstrument::Answer{}); // acknowledged only: the response never comes
    QsHandle handle = open.handle;
    // The measurement blocks for want of a response, so it runs on a second thread while this one
    // closes the handle under it.
    auto measuring = std::async(std::launch::async, [handle] {
        QsMeasurementResult record;
        return qsMeasureStandard(handle, &record);
    });
    QVERIFY(open.instrument.wait_for_frames(3, 5000)); // connect, confirm, the request
    qsClose(handle);
    open.handle = nullptr;
    QCOMPARE(measuring.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    QCOMPARE(measuring.get(), int(QS_ERROR_PORT_NOT_OPEN));
}

// Two threads measuring on one handle: every exchange completes whole, none takes
// another's frames.
void TestQsApiInstrument::callsOnOneHandleTakeTurns()
{
    OpenInstrument open;
    QVERIFY(open.handle);
    QsHandle handle = open.handle;
    // Counts failures instead of using QCOMPARE, whose bare return does not fit a lambda that
    // returns int and which would be running off the test's main thread.
    auto measure = [handle](int command) {
        int failures = 0;
        for (int round = 0; round < 50; ++round) {
            QsMeasurementResult record;
            const int result = command == 35 ? qsMeasureStandard(handle, &record) : qsMeasureTrial(handle, &record);
            // The two commands answer with different patterns, seeded 35 and 36, so a record that
            // went to the wrong thread counts as a failure even if its call succeeded.
            if (result != QS_SUCCESS || bytesOf(&record, sizeof record) != pattern(256, std::uint8_t(command)))
                ++failures;
        }
        return failures;
    };
    auto standards = std::async(std::launch::async, measure, 35);
    auto trials = std::async(std::launch::async, measure, 36);
    QCOMPARE(standards.get(), 0);
    QCOMPARE(trials.get(), 0);
}

// Eight threads measuring, the handle closed under them, the threads joined: the port
// opens again at once, every time, and the new handle measures.
void TestQsApiInstrument::openRightAfterACloseWithCallsInFlight()
{
    SimulatedLinkInstrument instrument;
    // An instrument a little slow to answer is still answering the closed session's last
    // request when the port opens again.
    SimulatedLinkInstrument::Switches slow;
    slow.answer_delay_ms = 5;
    instrument.set_switches(slow);
    SerialPortsVariable ports(instrument.catalogue_entry("COM7"));
    for (int round = 0; round < 100; ++round) {
        QsHandle handle = qsOpen("COM7");
        QVERIFY2(handle, qPrintable(QString("open failed in round %1").arg(round)));
        // Taken after opening, so the wait before the close counts from this round's session.
        // Round 0 waits for 8 further frames, round 16 for 24, and round 17 starts again at 8.
        const std::size_t before = instrument.frame_count();
        std::vector<std::thread> measuring;
        for (int thread = 0; thread < 8; ++thread) {
            measuring.emplace_back([handle] {
                QsMeasurementResult record;
                // The loop ends only when a call fails, which the close below brings about. The
                // threads must therefore be joined after qsClose; joining them before it would
                // never finish.
                while (qsMeasureStandard(handle, &record) == QS_SUCCESS) {
                }
            });
        }
        // Close while the measurements are under way: after the first requests and a few
        // frames more, a number that changes from round to round so that the close meets
        // the exchanges at every step.
        QVERIFY(instrument.wait_for_frames(before + 8 + std::size_t(round % 17), 5000));
        qsClose(handle);
        for (std::thread &thread : measuring)
            thread.join();
    }
    QsHandle again = qsOpen("COM7");
    QVERIFY(again);
    QsMeasurementResult record;
    QCOMPARE(qsMeasureStandard(again, &record), int(QS_SUCCESS));
    // The full comparison shows that nothing left over from a closed session was taken for the new
    // session's answer.
    QCOMPARE(bytesOf(&record, sizeof record), pattern(256, 35));
    qsClose(again);
}

QTEST_GUILESS_MAIN(TestQsApiInstrument)
#include "TestQsApiInstrument.moc"
