/*
 * Runs ClientProtocol against a simulated instrument: connecting, requests, fragmented responses,
 * resends, pushed messages and closing. Each test gets a new instrument and protocol from init(),
 * and Switches make the instrument misbehave in a chosen way. The instrument records the host's
 * frames, and the tests count them: connect and confirm are the first two, then come the request
 * frames and the acknowledgements of the response. Messages the instrument sends unasked arrive in
 * Pushed on the receiving thread, so tests wait for them before looking. Calls that block until
 * the test acts run through std::async.
 */
#include "LinkFixtures.h"
#include "SimulatedLinkInstrument.h"
#include "clientprotocol.h"
#include "datapacket.h"
#include "linkcodes.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

using Bytes = std::vector<std::uint8_t>;
using Answer = SimulatedLinkInstrument::Answer;
using Switches = SimulatedLinkInstrument::Switches;

namespace {

// Collects the messages the instrument pushes.
struct Pushed
{
    // Guards both vectors, which the receiving thread fills while the test thread waits.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<std::uint8_t, Bytes>> messages;
    // Grows in step with messages, so one index means the same message in both.
    std::vector<std::thread::id> threads;   // where each message was dispatched

    static void dispatch(std::uint8_t command, Bytes &&data, void *context)
    {
        // The protocol takes a plain function and a context pointer, so the context must be the
        // Pushed object given to the constructor.
        auto *self = static_cast<Pushed *>(context);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->messages.emplace_back(command, std::move(data));
            self->threads.push_back(std::this_thread::get_id());
        }
        // Notified after the lock is released, so a woken waiter does not run straight into it.
        self->arrived.notify_all();
    }
    bool wait_for(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked before sleeping, so messages that came before the call count
        // too. False means that ten seconds passed without enough of them.
        return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return messages.size() >= count; });
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.size();
    }
};

// Polls a condition that another thread brings about; gives up after ten seconds.
template<typename Condition>
bool eventually(Condition condition)
{
    // The steady clock is not moved by changes of the system time. The condition is tried before
    // the deadline is looked at, so one that already holds returns at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A frame of session 7, the one the simulated instrument gives out. The word holds the fragment
// index in its low bits: 0x40000000 is fragment 0 with more to follow, 1 is fragment 1 as the
// last, and 0xFF000005 is an error with code 5.
Bytes data_frame(std::uint32_t word, const Bytes &payload)
{
    return orv::frame::instrument_data(7, word, payload.data(), payload.size());
}

// The word names the next index wanted: 1 accepts request frame 0.
Bytes instrument_ack(std::uint32_t word)
{
    Bytes bytes{0xAA, 0x55, 0xA7, 0x07};
    orv::frame::append_u32(bytes, word);
    return bytes;
}

Bytes pattern(std::size_t size)
{
    return SimulatedLinkInstrument::record_pattern(size, 3);
}

// Milliseconds. Tests that expect success finish well before it, so reaching it means a failure,
// not a slow step.
constexpr std::int64_t long_wait = 10000;

// The assembler's clock in these tests: the monotonic one plus the steps a test takes.
std::atomic<std::int64_t> clockSteps{0};

std::int64_t testClock()
{
    return DataParser::monotonic_milliseconds() + clockSteps;
}

} // namespace

class TestClientProtocol : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function, and around each data row.
    void init();
    void cleanup();

    void connectReplyStored();
    void sessionZeroGetsNoConfirm();
    void reconnectClosesOldSession();
    void packetSizeWithoutRoomRefused_data();
    void packetSizeWithoutRoomRefused();
    void requestFrameOnTheWire();
    void negativeAcknowledgementResends();
    void refusalKeepsDeviceCode();
    void responseCrcAskedAgain();
    void responseInTwoFragments();
    void responseWithOtherCommand();
    void brokenResponses_data();
    void brokenResponses();
    void dataFrameWhileAwaitingAcknowledgement();
    void pushedMessageDispatchedOnce();
    void brokenPushedMessagesDropped();
    void pushedMessagesKeepOrderWhoeverReads();
    void acknowledgementAndResponseInOneWrite_data();
    void acknowledgementAndResponseInOneWrite();
    void droppedAcknowledgementThenNextWorks();
    void negativeAcknowledgementStorm();
    void responseCrcStorm();
    void duplicateFragmentKeptOnce();
    void noiseAndHalfFramesNeverStall();
    void purgeDropsHalfFrame();
    void masterClosedDuringMeasurement();
    void closeWakesWaitingCall();
    void closeIdleJoinsAtOnce();
    void closeFromDispatcher();
    void destroyedFromDispatcher();
    void synchronousReading();
    void timeoutDefaults();

private:
    void openAndConnect(orv::ClientProtocol &protocol);
    int measure(orv::ClientProtocol &protocol, Bytes &output, std::int64_t timeout = long_wait);

    std::unique_ptr<SimulatedLinkInstrument> m_instrument;
    std::unique_ptr<SerialPortsVariable> m_ports;
    Pushed m_pushed;
    // Holds a pointer to m_pushed, so it is declared after it and destroyed before it.
    std::unique_ptr<orv::ClientProtocol> m_protocol;
};

void TestClientProtocol::init()
{
    m_instrument = std::make_unique<SimulatedLinkInstrument>();
    QVERIFY(m_instrument->ok());
    m_ports = std::make_unique<SerialPortsVariable>(m_instrument->catalogue_entry("COM7"));
    // Emptied before the new protocol exists, since that one may add messages as soon as it is
    // open.
    m_pushed.messages.clear();
    m_pushed.threads.clear();
    m_protocol = std::make_unique<orv::ClientProtocol>(&Pushed::dispatch, &m_pushed);
    // Set before the port is opened, so that the assembler uses one clock throughout.
    m_protocol->set_clock(testClock);
}

void TestClientProtocol::cleanup()
{
    // The protocol goes first: closing still sends a close frame (A4), and the instrument has to
    // be there to take it.
    m_protocol.reset();
    m_instrument.reset();
    m_ports.reset();
}

// A failing check returns from this helper only. The test is marked as failed, but the code after
// the call still runs.
void TestClientProtocol::openAndConnect(orv::ClientProtocol &protocol)
{
    QVERIFY(protocol.open("COM7"));
    QCOMPARE(protocol.connect(long_wait), orv::code::success);
}

int TestClientProtocol::measure(orv::ClientProtocol &protocol, Bytes &output, std::int64_t timeout)
{
    // Answer::response announces that a response follows the acknowledgement, so its frames are
    // kept for receive_response() and not treated as a pushed message. The timeout applies to each
    // of the two calls separately. The 256 counts the payload without the command byte, which
    // makes 257 bytes on the wire.
    const int sent = protocol.send_request(35, nullptr, 0, timeout, orv::ClientProtocol::Answer::response);
    if (sent != orv::code::success)
        return sent;
    return protocol.receive_response(35, output, timeout, 256);
}

void TestClientProtocol::connectReplyStored()
{
    openAndConnect(*m_protocol);
    QCOMPARE(m_protocol->session_id(), std::uint8_t(7));
    QCOMPARE(m_protocol->writer().max_packet_size, 128u);
    QCOMPARE(m_protocol->device_type(), 2u);
    // connect() may return before the instrument has recorded the confirm, so the frames are read
    // only once both are there.
    QVERIFY(m_instrument->wait_for_frames(2, long_wait));
    const std::vector<Bytes> frames = m_instrument->frames();
    QCOMPARE(frames[0], (Bytes{0x55, 0xAA, 0xA1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02}));
    QCOMPARE(frames[1], (Bytes{0x55, 0xAA, 0xA3, 0x07}));
    QCOMPARE(m_protocol->port_name(), std::string("COM7"));
}

void TestClientProtocol::sessionZeroGetsNoConfirm()
{
    // A session number of 0 still lets connect() succeed, but no confirm goes out and later calls
    // fail with no_session. The frame count of 1 proves that they sent nothing.
    m_instrument->set_connect_reply(0, 128, 2);
    openAndConnect(*m_protocol);
    QCOMPARE(m_protocol->send_request(37, nullptr, 0, long_wait), orv::code::no_session);
    Bytes output;
    QCOMPARE(m_protocol->receive_response(37, output, long_wait), orv::code::no_session);
    QCOMPARE(m_instrument->frame_count(), std::size_t(1));
}

void TestClientProtocol::reconnectClosesOldSession()
{
    openAndConnect(*m_protocol);
    QCOMPARE(m_protocol->connect(long_wait), orv::code::success);
    // Five frames: connect, confirm, close of session 7, connect, confirm. The old session is
    // closed before the new connect goes out, hence A4 at index 2 and A1 at index 3.
    QVERIFY(m_instrument->wait_for_frames(5, long_wait));
    const std::vector<Bytes> frames = m_instrument->frames();
    QCOMPARE(frames[2], (Bytes{0x55, 0xAA, 0xA4, 0x07}));
    QCOMPARE(frames[3][2], std::uint8_t(0xA1));
}

void TestClientProtocol::packetSizeWithoutRoomRefused_data()
{
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<int>("result");
    // A frame spends 12 bytes on its lead, type, session, word, length and CRC. A packet size of
    // 12 therefore leaves no room for payload, while 13 leaves one byte.
    QTest::newRow("12") << 12 << orv::code::unexpected_frame;
    QTest::newRow("0") << 0 << orv::code::unexpected_frame;
    QTest::newRow("13") << 13 << orv::code::success;
}

void TestClientProtocol::packetSizeWithoutRoomRefused()
{
    QFETCH(int, packetSize);
    QFETCH(int, result);
    m_instrument->set_connect_reply(7, std::uint16_t(packetSize), 2);
    QVERIFY(m_protocol->open("COM7"));
    QCOMPARE(m_protocol->connect(long_wait), result);
    if (result == orv::code::success) {
        // Command and argument make two payload bytes, so with one byte a frame this request needs
        // two frames. The temporary vector lives until the call has returned.
        QCOMPARE(m_protocol->send_request(37, Bytes{1}.data(), 1, long_wait), orv::code::success);
        return;
    }
    // A refused reply must leave nothing behind: no session, and a packet size of 64 instead of
    // the useless one offered.
    QCOMPARE(m_protocol->session_id(), std::uint8_t(0));
    QCOMPARE(m_protocol->writer().max_packet_size, 64u);
    QCOMPARE(m_instrument->frame_count(), std::size_t(1));   // no confirm
}

void TestClientProtocol::requestFrameOnTheWire()
{
    openAndConnect(*m_protocol);
    const std::uint8_t white = 1;
    QCOMPARE(m_protocol->send_request(37, &white, 1, long_wait), orv::code::success);
    // CRC of 25 01 from tests/link/link_reference.py.
    QCOMPARE(m_instrument->frames().back(),
             (Bytes{0x55, 0xAA, 0xA6, 0x07, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x25, 0x01, 0x3D, 0xF4}));
}

void TestClientProtocol::negativeAcknowledgementResends()
{
    openAndConnect(*m_protocol);
    Switches switches;
    switches.negative_acks = 1;
    m_instrument->set_switches(switches);
    const std::uint8_t white = 1;
    QCOMPARE(m_protocol->send_request(37, &white, 1, long_wait), orv::code::success);
    const std::vector<Bytes> frames = m_instrument->frames();
    // Connect, confirm and the request twice. No wait is needed: send_request() returns only after
    // the second copy was acknowledged, so the instrument has recorded it. The two copies must be
    // equal byte for byte.
    QCOMPARE(frames.size(), std::size_t(4));
    QCOMPARE(frames[2], frames[3]);
}

// The return value only says that the device refused; the device's own code, here 4, is kept apart
// in last_device_error().
void TestClientProtocol::refusalKeepsDeviceCode()
{
    openAndConnect(*m_protocol);
    Answer refusal;
    refusal.kind = Answer::refusal;
    refusal.code = 4;
    m_instrument->set_answer(37, refusal);
    QCOMPARE(m_protocol->send_request(37, nullptr, 0, long_wait), orv::code::device_error);
    QCOMPARE(m_protocol->last_device_error(), 4u);
}

void TestClientProtocol::responseCrcAskedAgain()
{
    openAndConnect(*m_protocol);
    Switches switches;
    switches.bad_crc = 1;
    m_instrument->set_switches(switches);
    Bytes output;
    QCOMPARE(measure(*m_protocol, output), orv::code::success);
    QCOMPARE(output, SimulatedLinkInstrument::record_pattern(256, 35));
    // 257 bytes at 116 per frame: three fragments, each asked for once more.
    QVERIFY(m_instrument->wait_for_frames(2 + 1 + 6, long_wait));
    // A set top bit asks for the fragment in the low bits again; without it the word names the
    // next fragment wanted. Fragment 0 thus gives 0x80000000 and then 1, fragment 1 gives
    // 0x80000001 and then 2.
    QCOMPARE(m_instrument->host_acknowledgements(),
             (std::vector<std::uint32_t>{0x80000000, 1, 0x80000001, 2, 0x80000002, 3}));
}

void TestClientProtocol::responseInTwoFragments()
{
    // Set before connecting, because the packet size is agreed there: 113 - 12 = 101. The command
    // byte and 160 bytes of data make 161, sent as 101 + 60.
    m_instrument->set_connect_reply(7, 113, 2);   // 101 payload bytes a frame
    openAndConnect(*m_protocol);
    m_instrument->set_data(34, pattern(160));
    QCOMPARE(m_protocol->send_request(34, nullptr, 0, long_wait, orv::ClientProtocol::Answer::response), 0);
    Bytes output;
    QCOMPARE(m_protocol->receive_response(34, output, long_wait), orv::code::success);
    QCOMPARE(output, pattern(160));
    QVERIFY(m_instrument->wait_for_frames(2 + 1 + 2, long_wait));
    QCOMPARE(m_instrument->host_acknowledgements(), (std::vector<std::uint32_t>{1, 2}));
}

void TestClientProtocol::responseWithOtherCommand()
{
    openAndConnect(*m_protocol);
    Answer other;
    other.kind = Answer::data;
    other.bytes = pattern(4);
    other.command = 43;
    m_instrument->set_answer(42, other);
    QCOMPARE(m_protocol->send_request(42, nullptr, 0, long_wait, orv::ClientProtocol::Answer::response), 0);
    Bytes output;
    QCOMPARE(m_protocol->receive_response(42, output, long_wait), orv::code::wrong_command);
    QVERIFY(m_instrument->wait_for_frames(2 + 1 + 1, long_wait));
    // The fragment itself is sound and is acknowledged; only then does its command byte, 43 in
    // place of 42, fail the call.
    QCOMPARE(m_instrument->host_acknowledgements(), std::vector<std::uint32_t>{1});
}

void TestClientProtocol::brokenResponses_data()
{
    QTest::addColumn<std::vector<Bytes>>("frames");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("acknowledgements");
    // Command 42 and the first two of the four bytes the test asks for. A following {3, 4}
    // completes the answer, while {3, 4, 5} would make five bytes and is refused without an
    // acknowledgement. A repeated fragment is acknowledged again but its bytes are kept once,
    // hence three acknowledgements in the last row.
    const Bytes first{42, 1, 2};
    QTest::newRow("index jumps") << std::vector<Bytes>{data_frame(0x40000000, first), data_frame(0x00000002, {3})}
                                 << orv::code::unexpected_frame << 1;
    QTest::newRow("first fragment not index 0") << std::vector<Bytes>{data_frame(0x00000001, first)}
                                                << orv::code::unexpected_frame << 0;
    QTest::newRow("first fragment without command byte") << std::vector<Bytes>{data_frame(0, {})}
                                                         << orv::code::unexpected_frame << 0;
    QTest::newRow("longer than the answer") << std::vector<Bytes>{data_frame(0x40000000, first), data_frame(1, {3, 4, 5})}
                                            << orv::code::unexpected_frame << 1;
    QTest::newRow("error frame") << std::vector<Bytes>{data_frame(0xFF000005, {})} << orv::code::device_error << 0;
    QTest::newRow("repeat of the previous fragment")
        << std::vector<Bytes>{data_frame(0x40000000, first), data_frame(0x40000000, first), data_frame(1, {3, 4})}
        << orv::code::success << 3;
}

void TestClientProtocol::brokenResponses()
{
    QFETCH(std::vector<Bytes>, frames);
    QFETCH(int, result);
    QFETCH(int, acknowledgements);
    openAndConnect(*m_protocol);
    Switches silent;
    // The instrument answers nothing by itself, so the test can write every byte of the answer.
    silent.silent = true;
    m_instrument->set_switches(silent);
    auto call = std::async(std::launch::async, [&] {
        const int sent = m_protocol->send_request(42, nullptr, 0, long_wait, orv::ClientProtocol::Answer::response);
        Bytes output;
        const int received = sent ? sent : m_protocol->receive_response(42, output, long_wait, 4);
        return std::make_pair(received, output);
    });
    // The third frame is the request. Bytes written before it could be lost to the purge at the
    // start of a request.
    QVERIFY(m_instrument->wait_for_frames(3, long_wait));
    // The acknowledgement and all fragments go out as one block, so later fragments arrive without
    // waiting for the host to acknowledge the earlier ones.
    Bytes answer = instrument_ack(1);
    for (const Bytes &frame : frames)
        answer.insert(answer.end(), frame.begin(), frame.end());
    m_instrument->write_raw(answer);
    const auto [code, output] = call.get();
    QCOMPARE(code, result);
    if (result == orv::code::success)
        QCOMPARE(output, (Bytes{1, 2, 3, 4}));
    if (result == orv::code::device_error)
        QCOMPARE(m_protocol->last_device_error(), 5u);
    QVERIFY(m_instrument->wait_for_frames(std::size_t(3 + acknowledgements), long_wait));
    const std::vector<Bytes> sent = m_instrument->frames();
    QCOMPARE(int(std::count_if(sent.begin(), sent.end(), [](const Bytes &frame) { return frame[2] == 0xA7; })),
             acknowledgements);
    // Frames of a response, even a broken one, must not reach the dispatcher as a message.
    QCOMPARE(m_pushed.count(), std::size_t(0));
}

void TestClientProtocol::dataFrameWhileAwaitingAcknowledgement()
{
    openAndConnect(*m_protocol);
    Switches switches;
    // Without its acknowledgement the request is still waiting when the pushed message arrives.
    // The caller gets unexpected_frame for the first fragment, yet the message must reach the
    // dispatcher whole, including the part the caller read.
    switches.drop_acks = 1;
    m_instrument->set_switches(switches);
    auto call = std::async(std::launch::async, [&] { return m_protocol->send_request(37, nullptr, 0, long_wait); });
    QVERIFY(m_instrument->wait_for_frames(3, long_wait));
    m_instrument->push(35, pattern(256), 116);
    QCOMPARE(call.get(), orv::code::unexpected_frame);
    QVERIFY(m_pushed.wait_for(1));
    QCOMPARE(m_pushed.messages[0].first, std::uint8_t(35));
    QCOMPARE(m_pushed.messages[0].second, pattern(256));
}

void TestClientProtocol::pushedMessageDispatchedOnce()
{
    openAndConnect(*m_protocol);
    m_instrument->push(35, pattern(256), 52);   // five fragments
    QVERIFY(m_pushed.wait_for(1));
    m_instrument->push(36, pattern(10), 52);
    QVERIFY(m_pushed.wait_for(2));
    QCOMPARE(m_pushed.messages[0].second, pattern(256));
    QCOMPARE(m_pushed.messages[1].first, std::uint8_t(36));
    // Pushed frames are not acknowledged.
    QCOMPARE(m_instrument->host_acknowledgements().size(), std::size_t(0));
}

// Three faults come before a good message: a bad CRC, a message longer than a record, and an error
// frame. As messages arrive in order, finding 36 at index 0 proves that all three were dropped and
// that the rest of a broken message does not spoil the next.
void TestClientProtocol::brokenPushedMessagesDropped()
{
    openAndConnect(*m_protocol);
    m_instrument->push(35, pattern(256), 52, 2);   // third fragment with a wrong CRC
    m_instrument->push(35, pattern(300), 52);      // more than a record
    m_instrument->write_raw(data_frame(0xFF000001, {}));
    m_instrument->push(36, pattern(256), 52);
    QVERIFY(m_pushed.wait_for(1));
    // A frame after the good message proves the receiving thread is past the broken ones.
    m_instrument->push(1, {}, 52);
    QVERIFY(m_pushed.wait_for(2));
    QCOMPARE(m_pushed.messages[0].first, std::uint8_t(36));
    QCOMPARE(m_pushed.messages[1].first, std::uint8_t(1));
}

void TestClientProtocol::pushedMessagesKeepOrderWhoeverReads()
{
    openAndConnect(*m_protocol);
    // Between exchanges the receiving thread reads the port.
    m_instrument->push(35, pattern(256), 116);
    // Waiting here makes sure that the first message is dispatched before any request, so its
    // thread serves as the reference for the other two.
    QVERIFY(m_pushed.wait_for(1));
    Switches switches;
    switches.drop_acks = 1;
    m_instrument->set_switches(switches);
    std::thread::id callerThread;
    auto call = std::async(std::launch::async, [&] {
        // Written on the async thread and read only after call.get(), which orders the two
        // accesses.
        callerThread = std::this_thread::get_id();
        return m_protocol->send_request(37, nullptr, 0, long_wait);
    });
    // The request is out: its caller holds the port and reads the first fragment of the
    // message; the rest may come to either side.
    QVERIFY(m_instrument->wait_for_frames(3, long_wait));
    m_instrument->push(36, pattern(256), 116);
    QCOMPARE(call.get(), orv::code::unexpected_frame);
    m_instrument->push(35, pattern(10), 116);
    QVERIFY(m_pushed.wait_for(3));
    std::lock_guard<std::mutex> lock(m_pushed.mutex);
    QCOMPARE(m_pushed.messages.size(), std::size_t(3));
    QCOMPARE(m_pushed.messages[0], std::make_pair(std::uint8_t(35), pattern(256)));
    QCOMPARE(m_pushed.messages[1], std::make_pair(std::uint8_t(36), pattern(256)));
    QCOMPARE(m_pushed.messages[2], std::make_pair(std::uint8_t(35), pattern(10)));
    // Every message reaches the dispatcher on the receiving thread, never on a caller's.
    QCOMPARE(m_pushed.threads[1], m_pushed.threads[0]);
    QCOMPARE(m_pushed.threads[2], m_pushed.threads[0]);
    QVERIFY(m_pushed.threads[0] != callerThread);
    QVERIFY(m_pushed.threads[0] != std::this_thread::get_id());
}

void TestClientProtocol::acknowledgementAndResponseInOneWrite_data()
{
    QTest::addColumn<bool>("merge");
    // merge puts the acknowledgement and the response into one write, and chunk cuts writes into
    // pieces. A mix-up between the two frames depends on timing and may show only now and then,
    // hence the many rounds.
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("rounds");
    QTest::newRow("one write") << true << 0 << 1000;
    QTest::newRow("two writes") << false << 0 << 300;
    QTest::newRow("one write in pieces") << true << 5 << 200;
}

void TestClientProtocol::acknowledgementAndResponseInOneWrite()
{
    QFETCH(bool, merge);
    QFETCH(int, chunk);
    QFETCH(int, rounds);
    openAndConnect(*m_protocol);
    Switches switches;
    switches.merge = merge;
    switches.chunk = std::size_t(chunk);
    m_instrument->set_switches(switches);
    int succeeded = 0;
    for (int round = 0; round < rounds; ++round) {
        Bytes output;
        // Adds 1 for each good round, so a failure reports how many rounds went well instead of
        // stopping at the first bad one.
        succeeded += measure(*m_protocol, output) == orv::code::success && output.size() == 256;
    }
    QCOMPARE(succeeded, rounds);
    // A response taken for a pushed message would turn up here.
    QCOMPARE(m_pushed.count(), std::size_t(0));
}

void TestClientProtocol::droppedAcknowledgementThenNextWorks()
{
    openAndConnect(*m_protocol);
    Switches switches;
    switches.drop_acks = 1;
    m_instrument->set_switches(switches);
    // The short limit is meant to run out. The exchange after it shows that a request given up
    // leaves nothing armed that would catch the next one's frames.
    QCOMPARE(m_protocol->send_request(37, nullptr, 0, 200), orv::code::timeout);
    Bytes output;
    QCOMPARE(measure(*m_protocol, output), orv::code::success);
}

void TestClientProtocol::negativeAcknowledgementStorm()
{
    openAndConnect(*m_protocol);
    Switches switches;
    switches.negative_acks = 1000;
    m_instrument->set_switches(switches);
    const Bytes arguments(200, 0x11);   // two frames: the storm hits the first
    QCOMPARE(m_protocol->send_request(46, arguments.data(), arguments.size(), long_wait), orv::code::io_failed);
    // Connect and confirm, then the first frame sent once and repeated resend_limit = 3 times. The
    // 201 bytes of command and arguments need a second frame at 116 a frame, but it never goes
    // out.
    QCOMPARE(m_instrument->frame_count(), std::size_t(2 + 4));
    m_instrument->set_switches(Switches());
    QCOMPARE(m_protocol->send_request(37, nullptr, 0, long_wait), orv::code::success);
}

void TestClientProtocol::responseCrcStorm()
{
    openAndConnect(*m_protocol);
    Switches switches;
    switches.bad_crc = 1000;
    m_instrument->set_switches(switches);
    Bytes output;
    QCOMPARE(measure(*m_protocol, output), orv::code::io_failed);
    QVERIFY(m_instrument->wait_for_frames(2 + 1 + 3, long_wait));
    // Fragment 0 is asked for again three times, as many as resend_limit allows, and never
    // accepted; then the call gives up with io_failed.
    QCOMPARE(m_instrument->host_acknowledgements(),
             (std::vector<std::uint32_t>{0x80000000, 0x80000000, 0x80000000}));
}

void TestClientProtocol::duplicateFragmentKeptOnce()
{
    openAndConnect(*m_protocol);
    Switches switches;
    switches.duplicate_first = true;
    m_instrument->set_switches(switches);
    Bytes output;
    QCOMPARE(measure(*m_protocol, output), orv::code::success);
    QCOMPARE(output, SimulatedLinkInstrument::record_pattern(256, 35));
    // Three fragments and one repeat give four acknowledgements. The repeat is answered with the
    // same word 1 as the first copy, so the instrument can go on, while the output holds its bytes
    // once.
    QVERIFY(m_instrument->wait_for_frames(2 + 1 + 4, long_wait));
    const std::vector<std::uint32_t> acknowledgements = m_instrument->host_acknowledgements();
    QCOMPARE(QVector<std::uint32_t>(acknowledgements.begin(), acknowledgements.end()), (QVector<std::uint32_t>{1, 1, 2, 3}));
}

void TestClientProtocol::noiseAndHalfFramesNeverStall()
{
    openAndConnect(*m_protocol);
    Switches noisy;
    // The noise holds stray lead bytes and one complete lead AA 55, so the assembler has to drop a
    // false start and find the real one. Pieces of 7 bytes also split frames at changing places.
    noisy.noise = {0x00, 0x13, 0xAA, 0x00, 0x55, 0xA6, 0xAA, 0x55, 0xB7, 0xFF};
    noisy.chunk = 7;
    m_instrument->set_switches(noisy);
    for (int round = 0; round < 50; ++round) {
        Bytes output;
        QCOMPARE(measure(*m_protocol, output), orv::code::success);
    }
    // A half frame left alone longer than the pause allowed inside a frame is dropped.
    Switches half;
    // The length bytes 40 00 promise 64 more bytes and only one follows. The 700 ms pause exceeds
    // the 500 ms allowed inside a frame, so the answer after it starts a new frame.
    half.noise = {0xAA, 0x55, 0xA6, 0x07, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x21};
    half.noise_pause_ms = 700;
    m_instrument->set_switches(half);
    Bytes output;
    QCOMPARE(measure(*m_protocol, output), orv::code::success);
    // One followed at once swallows the answer: that exchange fails, the next one works.
    half.noise_pause_ms = 0;
    m_instrument->set_switches(half);
    // The short limit keeps this expected failure from taking the full ten seconds.
    QVERIFY(measure(*m_protocol, output, 300) != orv::code::success);
    m_instrument->set_switches(Switches());
    // Longer than the pause allowed inside a frame (500 ms) passes on the assembler's clock.
    clockSteps += 600;
    QCOMPARE(measure(*m_protocol, output), orv::code::success);
}

void TestClientProtocol::purgeDropsHalfFrame()
{
    openAndConnect(*m_protocol);
    // Half a data frame that claims 64 more bytes: once the receiving thread holds it, only
    // the purge at the start of the next request keeps it from swallowing the answer.
    const std::uint64_t reads = m_protocol->reads();
    m_instrument->write_raw({0xAA, 0x55, 0xA6, 0x07, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x23});
    QVERIFY(eventually([&] { return m_protocol->reads() >= reads + 1; }));
    Bytes output;
    QCOMPARE(measure(*m_protocol, output), orv::code::success);
    QCOMPARE(output.size(), std::size_t(256));
}

void TestClientProtocol::masterClosedDuringMeasurement()
{
    openAndConnect(*m_protocol);
    Switches switches;
    switches.close_on_command = 35;
    m_instrument->set_switches(switches);
    Bytes output;
    const int result = measure(*m_protocol, output, 60000);
    // Which code comes back depends on where the exchange stands when the closed port is noticed,
    // so three are accepted.
    QVERIFY2(result == orv::code::port_not_open || result == orv::code::timeout || result == orv::code::io_failed,
             std::to_string(result).c_str());
    QVERIFY(eventually([&] { return !m_protocol->receiving(); }));
    // The receiving thread has ended: nothing reads the closed port any more.
    const std::uint64_t reads = m_protocol->reads();
    QCOMPARE(m_protocol->reads(), reads);
    // With the port gone the call has to fail as port_not_open, not wait out its minute.
    QCOMPARE(measure(*m_protocol, output, 60000), orv::code::port_not_open);
    m_protocol->close();
    QCOMPARE(m_protocol->reads(), reads);
    QVERIFY(!m_protocol->port());
}

void TestClientProtocol::closeWakesWaitingCall()
{
    openAndConnect(*m_protocol);
    Switches silent;
    silent.silent = true;
    m_instrument->set_switches(silent);
    auto call = std::async(std::launch::async, [&] {
        Bytes output;
        return measure(*m_protocol, output, 3600 * 1000);
    });
    // The third frame is the request, so the call is under way when the port is closed from this
    // thread.
    QVERIFY(m_instrument->wait_for_frames(3, long_wait));
    m_protocol->close();
    // The call had an hour to wait; only close() can end it this soon.
    QCOMPARE(call.get(), orv::code::port_not_open);
    QVERIFY(!m_protocol->receiving());
}

void TestClientProtocol::closeIdleJoinsAtOnce()
{
    orv::SessionTimeouts hour;
    // Set before opening. With these values a close() that waited for either limit to run out
    // would take an hour.
    hour.frame_inactivity_ms = 3600 * 1000;
    hour.retry_pause_ms = 3600 * 1000;
    m_protocol->set_timeouts(hour);
    openAndConnect(*m_protocol);
    QVERIFY(m_protocol->receiving());
    m_protocol->close();
    // Checked once, without polling: close() returns only after the receiving thread has ended.
    QVERIFY(!m_protocol->receiving());
    QVERIFY(m_instrument->wait_for_frames(3, long_wait));
    QCOMPARE(m_instrument->frames().back(), (Bytes{0x55, 0xAA, 0xA4, 0x07}));
    // A closed session object opens again.
    openAndConnect(*m_protocol);
}

void TestClientProtocol::closeFromDispatcher()
{
    struct Closer
    {
        orv::ClientProtocol *protocol = nullptr;
        std::atomic<bool> closed{false};
        static void dispatch(std::uint8_t, Bytes &&, void *context)
        {
            auto *self = static_cast<Closer *>(context);
            // Runs on the receiving thread, which cannot join itself. The end of that thread is
            // therefore polled for below, not expected at once.
            self->protocol->close();
            self->closed = true;
        }
    } closer;
    {
        // The inner scope destroys the protocol before closer, whose address its dispatcher uses.
        orv::ClientProtocol protocol(&Closer::dispatch, &closer);
        // Set before opening, since a message may be dispatched as soon as the port is open.
        closer.protocol = &protocol;
        openAndConnect(protocol);
        m_instrument->push(36, pattern(4), 52);
        QVERIFY(eventually([&] { return closer.closed.load(); }));
        QVERIFY(eventually([&] { return !protocol.receiving(); }));
        QVERIFY(!protocol.port());
    }
}

void TestClientProtocol::destroyedFromDispatcher()
{
    struct Owner
    {
        std::unique_ptr<orv::ClientProtocol> protocol;
        std::atomic<bool> destroyed{false};
        static void dispatch(std::uint8_t, Bytes &&, void *context)
        {
            auto *self = static_cast<Owner *>(context);
            // Destroys the protocol inside a call that its own receiving thread is making. The
            // flag lives in Owner, which outlasts the protocol, so setting it afterwards touches
            // no freed memory.
            self->protocol.reset();
            self->destroyed = true;
        }
    } owner;
    owner.protocol = std::make_unique<orv::ClientProtocol>(&Owner::dispatch, &owner);
    openAndConnect(*owner.protocol);
    m_instrument->push(36, pattern(4), 52);
    QVERIFY(eventually([&] { return owner.destroyed.load(); }));
    // The detached thread ends without touching the freed object (AddressSanitizer
    // watches); the port it held closes with it, which the instrument sees.
    QVERIFY(m_instrument->wait_for_frames(3, long_wait));
    QCOMPARE(m_instrument->frames()[2], (Bytes{0x55, 0xAA, 0xA4, 0x07}));
    orv::SerialPort again("COM7");
    // Tried repeatedly, because the detached thread may hold the port a little longer than the
    // object lived.
    QVERIFY(eventually([&] { return again.open(); }));
}

void TestClientProtocol::synchronousReading()
{
    // No receiving thread and no dispatcher: the calling thread reads the port itself. The
    // protocol from init() stays unopened, so the two do not compete for COM7.
    orv::ClientProtocol protocol(nullptr, nullptr, orv::ClientProtocol::Receiving::synchronous);
    openAndConnect(protocol);
    QVERIFY(!protocol.receiving());
    Switches switches;
    switches.merge = true;
    switches.chunk = 3;
    m_instrument->set_switches(switches);
    Bytes output;
    QCOMPARE(measure(protocol, output), orv::code::success);
    QCOMPARE(output.size(), std::size_t(256));
    // A data frame where an acknowledgement belongs ends the request with 10.
    m_instrument->set_switches(Switches{0, 0, 0, false, 0, 0, false, false, 1, {}, 0, -1, false});
    auto call = std::async(std::launch::async, [&] { return protocol.send_request(37, nullptr, 0, long_wait); });
    // Connect, confirm, the first request and its three acknowledgements make six frames; the
    // seventh is the new request.
    QVERIFY(m_instrument->wait_for_frames(7, long_wait));
    m_instrument->push(35, pattern(3), 52);
    QCOMPARE(call.get(), orv::code::unexpected_frame);
    QCOMPARE(protocol.send_request(37, nullptr, 0, long_wait), orv::code::success);
}

// Other tests build on these values: the clock step of 600 ms and the pause of 700 ms must exceed
// the 500, and the frame counts of the storm tests follow from the limit of 3.
void TestClientProtocol::timeoutDefaults()
{
    const orv::SessionTimeouts defaults;
    QCOMPARE(defaults.connect_ms, std::int64_t(30000));
    QCOMPARE(defaults.frame_inactivity_ms, std::int64_t(500));
    QCOMPARE(defaults.retry_pause_ms, std::int64_t(50));
    QCOMPARE(orv::link_timeouts().session.connect_ms, std::int64_t(30000));
    QCOMPARE(m_protocol->timeouts().frame_inactivity_ms, std::int64_t(500));
    QCOMPARE(orv::ClientProtocol::resend_limit, 3);
}

// Creates no application object: these tests run no Qt event loop and use threads of their own.
QTEST_APPLESS_MAIN(TestClientProtocol)
#include "TestClientProtocol.moc"
