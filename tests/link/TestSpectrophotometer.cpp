/*
 * Tests the spectrophotometer driver against a simulated instrument by comparing the requests it
 * sends, the codes it returns and the bytes it writes. Before each test init() makes the
 * instrument, lists it as COM7, opens the port and connects; cleanup() takes this down again. A
 * test may change the simulated answer, then calls the driver and reads back the log of requests.
 * The later tests push measurements that were not asked for, which reach a callback on the
 * driver's receiving thread, so what they share with it needs a lock, an atomic or a promise.
 */
#include "LinkFixtures.h"
#include "SimulatedLinkInstrument.h"
#include "linkcodes.h"
#include "spectrophotometer.h"

#include <QtTest>

#include <atomic>
#include <future>

using Bytes = std::vector<std::uint8_t>;
using Answer = SimulatedLinkInstrument::Answer;
using Spectrophotometer = orv::qs::Spectrophotometer;
// Test data columns need a registered type, and a vector of bytes is not one by default.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Fills output buffers before a call; a byte that still has this value afterwards counts as not
// written.
constexpr std::uint8_t untouched = 0xEE;

// Puts the lowest byte first whatever the machine's own order: 10 becomes 0A 00 00 00.
Bytes le32(std::initializer_list<std::uint32_t> values)
{
    Bytes bytes;
    for (std::uint32_t value : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(value >> shift));
    return bytes;
}

// The simulated instrument's own generator supplies the expected bytes. Its default answers use
// the command number as seed, such as 35 for the standard measurement.
Bytes pattern(std::size_t size, std::uint8_t seed)
{
    return SimulatedLinkInstrument::record_pattern(size, seed);
}

// One command of the table, run on the instrument; what it wrote goes to output.
int run(Spectrophotometer &instrument, int which, Bytes &output)
{
    // 400 is more than the largest fixed answer, 280 bytes, so there are spare bytes in which
    // writing too far would show.
    output.assign(400, untouched);
    std::uint32_t value = 0;
    int result = 0;
    std::vector<orv::qs::Record> records;
    // Cases that write into output, or write nothing, return directly. Those that fetch a count
    // break out, and the count is turned into bytes after the switch.
    switch (which) {
    case 0: return instrument.get_device_info(output.data());
    case 1: return instrument.get_instrument_status(output.data());
    case 2: return instrument.measure_standard(output.data());
    case 3: return instrument.measure_trial(output.data());
    case 4: return instrument.calibrate(1);
    case 5: return instrument.calibrate(0);
    case 6: return instrument.get_white_board_parameter(output.data());
    case 7: {
        const Bytes block = pattern(280, 9);
        return instrument.set_white_board_parameter(block.data());
    }
    case 8: result = instrument.get_total_standards(&value); break;
    case 9: result = instrument.get_sample_count(-1, &value); break;
    case 10: result = instrument.get_sample_count(2, &value); break;
    case 11:
        result = instrument.upload_samples(records, 1, 2, 3);
        // The length of this answer depends on the records received, so the filler is dropped and
        // the records are laid end to end.
        output.clear();
        for (const orv::qs::Record &record : records)
            output.insert(output.end(), record.begin(), record.end());
        return result;
    case 12: return instrument.delete_standard(2);
    case 13: return instrument.delete_standard_by_index(2);
    case 14: return instrument.delete_all_records();
    case 15: return instrument.delete_sample(4, -1);
    case 16: {
        std::uint8_t byte = untouched;
        result = instrument.get_measurement_parameter(&byte);
        // Leaves a single byte, so the check for spare bytes in commands() does not apply here.
        output.assign(1, byte);
        return result;
    }
    case 17: return instrument.set_measurement_parameter(1);
    case 18: return instrument.delete_standard(-1);
    }
    output = le32({value});
    return result;
}

} // namespace

class TestSpectrophotometer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commands_data();
    void commands();
    void measurementOfWrongSize_data();
    void measurementOfWrongSize();
    void measurementRefused_data();
    void measurementRefused();
    void uploadEveryStandardFromStart();
    void uploadCutIntoRecords_data();
    void uploadCutIntoRecords();
    void uploadOfNothingSendsNothing();
    void downloadChecksCapacity_data();
    void downloadChecksCapacity();
    void deleteBelowMinusOneRefused();
    void pushedMeasurements();
    void callbackReplacedAfterItReturns();
    void destroyedFromItsCallback();
    void masterClosedDuringLongMeasurement();
    void timeoutDefaults();

private:
    // Held by pointer so that every test starts with new objects and cleanup() can choose the
    // order in which they go.
    std::unique_ptr<SimulatedLinkInstrument> m_simulated;
    std::unique_ptr<SerialPortsVariable> m_ports;
    std::unique_ptr<Spectrophotometer> m_instrument;
};

void TestSpectrophotometer::init()
{
    m_simulated = std::make_unique<SimulatedLinkInstrument>();
    // The entry needs the instrument's path and open() looks COM7 up in the variable, so both must
    // exist before the port is opened.
    m_ports = std::make_unique<SerialPortsVariable>(m_simulated->catalogue_entry("COM7"));
    m_instrument = std::make_unique<Spectrophotometer>();
    QVERIFY(m_instrument->protocol().open("COM7"));
    QCOMPARE(m_instrument->protocol().connect(10000), orv::code::success);
}

void TestSpectrophotometer::cleanup()
{
    // The driver goes first, while the line it uses still exists. A test may already have
    // destroyed it; resetting an empty pointer does nothing.
    m_instrument.reset();
    m_simulated.reset();
    m_ports.reset();
}

// which selects the case in run(); command and arguments are what the instrument must receive;
// written is what the output must begin with. A written value of 400 untouched bytes means that
// the call has no output.
void TestSpectrophotometer::commands_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("command");
    QTest::addColumn<Bytes>("arguments");
    QTest::addColumn<Bytes>("written");
    Bytes info = pattern(136, 33);
    // These two bytes, lowest first, give the 100 records of room that downloadChecksCapacity
    // counts against.
    info[128] = 100;
    info[129] = 0;
    QTest::newRow("device information") << 0 << 33 << Bytes() << info;
    QTest::newRow("instrument status") << 1 << 34 << Bytes() << pattern(20, 34);
    QTest::newRow("measure standard") << 2 << 35 << Bytes() << pattern(256, 35);
    QTest::newRow("measure trial") << 3 << 36 << Bytes() << pattern(256, 36);
    QTest::newRow("calibrate white") << 4 << 37 << Bytes{1} << Bytes(400, untouched);
    QTest::newRow("calibrate black") << 5 << 37 << Bytes{0} << Bytes(400, untouched);
    QTest::newRow("get white board") << 6 << 38 << Bytes() << pattern(280, 38);
    QTest::newRow("set white board") << 7 << 39 << pattern(280, 9) << Bytes(400, untouched);
    QTest::newRow("total standards") << 8 << 42 << Bytes() << le32({10});
    // -1 asks for all samples and travels as four FF bytes.
    QTest::newRow("every sample") << 9 << 43 << Bytes{0xFF, 0xFF, 0xFF, 0xFF} << le32({5});
    QTest::newRow("sample count") << 10 << 43 << Bytes{2, 0, 0, 0} << le32({5});
    Bytes three;
    for (std::uint8_t i = 0; i < 3; ++i) {
        const Bytes record = pattern(256, i);
        three.insert(three.end(), record.begin(), record.end());
    }
    QTest::newRow("upload samples") << 11 << 45 << le32({1, 2, 3}) << three;
    // The top bit separates the two ways to delete through command 53: standard 2 is sent as
    // 0x80000002, index 2 as plain 2. For -1 all bits are set already, so it gives the same bytes
    // as deleting everything.
    QTest::newRow("delete standard") << 12 << 53 << Bytes{2, 0, 0, 0x80} << Bytes(400, untouched);
    QTest::newRow("delete standard by index") << 13 << 53 << Bytes{2, 0, 0, 0} << Bytes(400, untouched);
    QTest::newRow("delete all") << 14 << 53 << Bytes{0xFF, 0xFF, 0xFF, 0xFF} << Bytes(400, untouched);
    QTest::newRow("delete standard -1") << 18 << 53 << Bytes{0xFF, 0xFF, 0xFF, 0xFF} << Bytes(400, untouched);
    QTest::newRow("delete sample") << 15 << 54 << le32({4, 0xFFFFFFFF}) << Bytes(400, untouched);
    QTest::newRow("get measurement parameter") << 16 << 179 << Bytes() << Bytes{1};
    QTest::newRow("set measurement parameter") << 17 << 180 << Bytes{1} << Bytes(400, untouched);
}

void TestSpectrophotometer::commands()
{
    QFETCH(int, which);
    QFETCH(int, command);
    QFETCH(Bytes, arguments);
    QFETCH(Bytes, written);
    Bytes output;
    QCOMPARE(run(*m_instrument, which, output), orv::code::success);
    const auto requests = m_simulated->requests();
    // Exactly one request also shows that connecting in init() leaves nothing in this log.
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(int(requests[0].command), command);
    QCOMPARE(requests[0].arguments, arguments);
    // Keeps the iterator below within the output when the output is shorter than expected.
    QVERIFY(output.size() >= written.size());
    QCOMPARE(Bytes(output.begin(), output.begin() + std::ptrdiff_t(written.size())), written);
    // A fixed-size answer writes exactly its size.
    if (output.size() == 400 && written.size() < 400)
        QCOMPARE(output[written.size()], untouched);
}

void TestSpectrophotometer::measurementOfWrongSize_data()
{
    // One byte short, one byte over and no data at all; only 256 bytes make a measurement.
    QTest::addColumn<int>("size");
    QTest::newRow("255") << 255;
    QTest::newRow("257") << 257;
    QTest::newRow("0") << 0;
}

void TestSpectrophotometer::measurementOfWrongSize()
{
    QFETCH(int, size);
    m_simulated->set_data(35, pattern(std::size_t(size), 1));
    Bytes record(256, untouched);
    QCOMPARE(m_instrument->measure_standard(record.data()), orv::code::unexpected_frame);
    // The length has to be checked before copying, so that a bad answer leaves the caller's record
    // as it was.
    QCOMPARE(record, Bytes(256, untouched));
}

// Code 4 has a result of its own and 5 falls under the general device error. It makes no
// difference whether the code arrives as a refusal or in an error frame.
void TestSpectrophotometer::measurementRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::newRow("refused, error 4") << int(Answer::refusal) << 4 << orv::code::measurement_refused;
    QTest::newRow("refused, error 5") << int(Answer::refusal) << 5 << orv::code::device_error;
    QTest::newRow("error frame 4") << int(Answer::error_frame) << 4 << orv::code::measurement_refused;
    QTest::newRow("error frame 5") << int(Answer::error_frame) << 5 << orv::code::device_error;
}

void TestSpectrophotometer::measurementRefused()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(int, result);
    Answer refusal;
    refusal.kind = Answer::Kind(kind);
    refusal.code = std::uint32_t(code);
    m_simulated->set_answer(36, refusal);
    Bytes record(256, untouched);
    QCOMPARE(m_instrument->measure_trial(record.data()), result);
    // The instrument's own code stays available even where the result has reduced it to a general
    // error.
    QCOMPARE(m_instrument->protocol().last_device_error(), std::uint32_t(code));
    QCOMPARE(record, Bytes(256, untouched));
}

void TestSpectrophotometer::uploadEveryStandardFromStart()
{
    std::vector<orv::qs::Record> records;
    std::int64_t count = 0;
    // A count of -1 means up to the last standard. The driver first asks for the total, 10, and
    // then requests 10 - 3 = 7 from position 3.
    QCOMPARE(m_instrument->upload_standards(records, 3, -1, &count), orv::code::success);
    QCOMPARE(count, std::int64_t(7));
    QCOMPARE(records.size(), std::size_t(7));
    const auto requests = m_simulated->requests();
    QCOMPARE(requests.size(), std::size_t(2));
    QCOMPARE(int(requests[0].command), 42);
    QCOMPARE(int(requests[1].command), 44);
    QCOMPARE(requests[1].arguments, (Bytes{3, 0, 0, 0, 7, 0, 0, 0}));
    // 7 * 50 + 5000 = 5350. The next line uses 2^40 records, whose product needs 64-bit
    // arithmetic.
    QCOMPARE(m_instrument->upload_standards_timeout(7), std::int64_t(5350));
    QCOMPARE(m_instrument->upload_standards_timeout(std::int64_t(1) << 40), (std::int64_t(1) << 40) * 50 + 5000);
}

// 600 bytes hold two records of 256 and 88 left over, which are dropped. One record more than
// asked for is accepted, but a single byte beyond that refuses the whole answer and yields no
// records.
void TestSpectrophotometer::uploadCutIntoRecords_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("records");
    QTest::newRow("600 bytes for 2") << 2 << 600 << orv::code::success << 2;
    QTest::newRow("one record more than asked") << 1 << 512 << orv::code::success << 2;
    QTest::newRow("beyond one more") << 1 << 513 << orv::code::unexpected_frame << 0;
    QTest::newRow("nothing") << 4 << 0 << orv::code::success << 0;
}

void TestSpectrophotometer::uploadCutIntoRecords()
{
    QFETCH(int, count);
    QFETCH(int, bytes);
    QFETCH(int, result);
    QFETCH(int, records);
    m_simulated->set_data(44, pattern(std::size_t(bytes), 2));
    std::vector<orv::qs::Record> uploaded;
    QCOMPARE(m_instrument->upload_standards(uploaded, 0, count), result);
    QCOMPARE(int(uploaded.size()), records);
    const Bytes sent = pattern(std::size_t(bytes), 2);
    for (int i = 0; i < records; ++i)
        QCOMPARE(Bytes(uploaded[std::size_t(i)].begin(), uploaded[std::size_t(i)].end()),
                 Bytes(sent.begin() + i * 256, sent.begin() + (i + 1) * 256));
}

void TestSpectrophotometer::uploadOfNothingSendsNothing()
{
    std::vector<orv::qs::Record> records;
    // Position 12 lies past the 10 stored standards, so nothing is left to fetch. That counts as
    // success, and only the request for the total goes out.
    QCOMPARE(m_instrument->upload_standards(records, 12, -1), orv::code::success);
    QVERIFY(records.empty());
    const auto requests = m_simulated->requests();
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(int(requests[0].command), 42);
}

// Five records are to be added to a room of 100: 95 + 5 just fits and 96 + 5 does not. The -1
// becomes 4294967295 stored; adding 5 in 32 bits would wrap to 4 and seem to fit.
void TestSpectrophotometer::downloadChecksCapacity_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("result");
    QTest::newRow("96 stored") << 96 << orv::code::no_room;
    QTest::newRow("95 stored") << 95 << orv::code::success;
    QTest::newRow("near 2^32 stored") << -1 << orv::code::no_room;
}

void TestSpectrophotometer::downloadChecksCapacity()
{
    QFETCH(int, stored);
    QFETCH(int, result);
    m_simulated->set_data(42, le32({std::uint32_t(stored)}));
    Bytes records;
    for (std::uint8_t i = 0; i < 5; ++i) {
        const Bytes record = pattern(256, i);
        records.insert(records.end(), record.begin(), record.end());
    }
    QCOMPARE(m_instrument->download_standards(records.data(), 5), result);
    const auto requests = m_simulated->requests();
    // The room is read first and the stored count second; the records follow only if they fit.
    QCOMPARE(int(requests[0].command), 33);
    QCOMPARE(int(requests[1].command), 42);
    QCOMPARE(requests.size(), std::size_t(result == orv::code::success ? 3 : 2));
    if (result == orv::code::success)
        QCOMPARE(requests[2].arguments, records);
}

void TestSpectrophotometer::deleteBelowMinusOneRefused()
{
    // -1 stands for everything, so lower values have no meaning and are refused before anything is
    // sent.
    QCOMPARE(m_instrument->delete_standard(-2), orv::code::argument_refused);
    QCOMPARE(m_instrument->delete_standard_by_index(INT32_MIN), orv::code::argument_refused);
    QVERIFY(m_simulated->requests().empty());
}

void TestSpectrophotometer::pushedMeasurements()
{
    std::mutex mutex;
    std::vector<std::pair<int, Bytes>> calls;
    m_simulated->push(35, pattern(256, 1), 116);   // nobody listens yet
    // An exchange after the push: the receiving thread has handled it by then.
    std::uint32_t total = 0;
    QCOMPARE(m_instrument->get_total_standards(&total), orv::code::success);
    m_instrument->set_result_callback([&](int kind, const std::uint8_t *record) {
        // The callback runs on the receiving thread while this one polls the same vector, so both
        // take the lock.
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(kind, Bytes(record, record + 256));
    });
    // Sent ahead of the good ones so that, if a record of 200 bytes were delivered, it would turn
    // up in front of them.
    m_simulated->push(36, pattern(200, 2), 116);
    m_simulated->push(35, pattern(256, 3), 116);
    m_simulated->push(36, pattern(256, 4), 116);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Leaves after two calls or ten seconds, so a lost measurement fails the test instead
            // of hanging it.
            if (calls.size() >= 2 || std::chrono::steady_clock::now() > deadline)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Removed before calls is read without the lock and before the locals it refers to go out of
    // scope; the removal waits for a call in progress, as the next test checks.
    m_instrument->set_result_callback(nullptr);
    QCOMPARE(calls.size(), std::size_t(2));
    // Command 35 arrives as kind 1 and command 36 as kind 0. The measurement pushed before there
    // was a callback is not delivered later.
    QCOMPARE(calls[0], (std::pair<int, Bytes>(1, pattern(256, 3))));
    QCOMPARE(calls[1], (std::pair<int, Bytes>(0, pattern(256, 4))));
}

// Holds a callback in the middle of its work while another thread removes it. The removal may
// return only after the callback has.
void TestSpectrophotometer::callbackReplacedAfterItReturns()
{
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> running{false};
    m_instrument->set_result_callback([&](int, const std::uint8_t *) {
        running = true;
        entered.set_value();
        released.wait();
        running = false;
    });
    m_simulated->push(35, pattern(256, 1), 116);
    // From here the callback is known to be running, and it stays there until release is set.
    entered.get_future().wait();
    std::atomic<bool> replaced{false};
    std::atomic<bool> replaced_while_running{false};
    std::thread replacer([&] {
        m_instrument->set_result_callback(nullptr);
        // Read right after the removal returns; true would mean that the callback was still at
        // work.
        replaced_while_running = running.load();
        replaced = true;
    });
    // Has to be read before the release, because afterwards the removal is free to finish.
    const bool early = replaced.load();
    release.set_value();
    replacer.join();
    QVERIFY(!early);
    QVERIFY(!replaced_while_running);
}

void TestSpectrophotometer::destroyedFromItsCallback()
{
    std::atomic<bool> destroyed{false};
    // Destroys the driver from its own receiving thread. The lambda still uses its captures after
    // the reset, so the running callback has to outlive the driver object.
    m_instrument->set_result_callback([&](int, const std::uint8_t *) {
        m_instrument.reset();
        destroyed = true;
    });
    m_simulated->push(35, pattern(256, 1), 116);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!destroyed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    QVERIFY(destroyed);
    orv::SerialPort again("COM7");
    // The flag may be seen before the port has been let go, and a second open is refused until
    // then, so it is tried again up to the same deadline.
    while (!again.open() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    QVERIFY(again.is_open());
}

void TestSpectrophotometer::masterClosedDuringLongMeasurement()
{
    orv::qs::CommandTimeouts timeouts = m_instrument->timeouts();
    // 60 seconds in place of the default 10, so the measurement is still far from its limit when
    // the line closes.
    timeouts.measure = 60000;
    m_instrument->set_timeouts(timeouts);
    SimulatedLinkInstrument::Switches switches;
    // The instrument drops its end on receiving the measurement command, so no answer can come.
    switches.close_on_command = 35;
    m_simulated->set_switches(switches);
    Bytes record(256, untouched);
    const int result = m_instrument->measure_standard(record.data());
    // Any of these three results is accepted for the interrupted command. The next one has a
    // single correct answer, as the port is closed by then.
    QVERIFY2(result == orv::code::port_not_open || result == orv::code::timeout || result == orv::code::io_failed,
             std::to_string(result).c_str());
    QCOMPARE(m_instrument->calibrate(1), orv::code::port_not_open);
    QCOMPARE(record, Bytes(256, untouched));
}

void TestSpectrophotometer::timeoutDefaults()
{
    const orv::qs::CommandTimeouts timeouts = m_instrument->timeouts();
    const std::int64_t values[] = {timeouts.device_info, timeouts.instrument_status, timeouts.measure,
                                   timeouts.calibrate, timeouts.get_white_board, timeouts.set_white_board,
                                   timeouts.count, timeouts.upload_base, timeouts.upload_per_record,
                                   timeouts.upload_samples, timeouts.download, timeouts.delete_record,
                                   timeouts.delete_all, timeouts.measurement_parameter};
    // In the same order as the fields above. Both arrays become vectors because these compare by
    // content and by length.
    const std::int64_t expected[] = {5000, 5000, 10000, 10000, 5000, 10000, 5000, 5000, 50, 5000, 10000, 5000, 30000, 5000};
    QCOMPARE(std::vector<std::int64_t>(std::begin(values), std::end(values)),
             std::vector<std::int64_t>(std::begin(expected), std::end(expected)));
    // With no records only the base time remains.
    QCOMPARE(m_instrument->upload_standards_timeout(0), std::int64_t(5000));
}

QTEST_APPLESS_MAIN(TestSpectrophotometer)
#include "TestSpectrophotometer.moc"
