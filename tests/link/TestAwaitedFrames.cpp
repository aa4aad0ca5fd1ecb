/*
 * Checks how frames pass between a receiving thread and a caller waiting for a reply, with no
 * serial port involved. Frames built by hand go in through deliver() or a scripted reader and come
 * out through wait(), while arm() sets the phase that decides who gets them. The later tests play
 * both sides of the port's ownership: next_turn(), may_wait(), claim() and end_turn() stand for
 * the receiving thread, wait() with a reader for the caller. Most waits have a limit of 0, so an
 * empty queue shows as a timeout at once instead of blocking.
 */
#include "awaitedframes.h"
#include "datapacket.h"
#include "linkcodes.h"
#include "serialport.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <poll.h>

using Frame = std::vector<std::uint8_t>;
using Phase = orv::AwaitedFrames::Phase;
using Turn = orv::AwaitedFrames::Turn;

// Qt Test stores column values in QVariant, which needs Phase as a metatype. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Phase)

namespace {

Frame acknowledgement(std::uint32_t word)
{
    return orv::frame::acknowledgement(1, word);
}

// The single payload byte tells one data frame from another, which the tests on order and on the
// queue limit build on.
Frame data(std::uint8_t payload)
{
    return orv::frame::instrument_data(1, 0, &payload, 1);
}

Frame connectReply()
{
    return {0xAA, 0x55, orv::frame::connect_reply, 1, 0, 0x40, 0x00, 0, 0, 0, 0};
}

// Which phase the frames are in, seen as a data frame sees it: idle leaves it to the
// dispatcher, a request phase queues it and leaves it to the dispatcher too (a message of
// the instrument's own in the middle of an exchange), the response phase takes it alone.
Phase phaseSeenByData(orv::AwaitedFrames &frames)
{
    // The probe changes what it looks at: a wait takes the head of the queue, so the answer holds
    // only when the queue was empty before. Delivered and queued as (true, yes) means request,
    // (false, yes) response, (true, no) idle. An acknowledgement left at the head would be taken
    // in place of the probe and look like "not queued".
    Frame probe = data(0x5A);
    const bool dispatched = frames.deliver(probe);
    Frame queued;
    const bool taken = frames.wait(orv::frame::data, queued, 0) == orv::code::success;
    if (taken)
        return dispatched ? Phase::request : Phase::response;
    // Neither queued nor dispatched happens in no phase: connect stands for that fault.
    return dispatched ? Phase::idle : Phase::connect;
}

bool interruptSignalled(const orv::AwaitedFrames &frames)
{
    // With a timeout of 0 poll only looks and drains nothing, so the state can be asked for
    // repeatedly. It returns the number of ready descriptors: 0 for none and -1 for an error both
    // count as not signalled.
    pollfd interrupt{frames.interrupt_fd(), POLLIN, 0};
    return poll(&interrupt, 1, 0) == 1;
}

// A caller's port reads: hands out the given frames in turn, then reports the port gone.
struct CallerReads
{
    std::vector<Frame> frames;
    // Counts the read that found no frame left as well. It is atomic because the reader may run on
    // a std::async thread.
    std::atomic<int> count{0};
    orv::AwaitedFrames::ReadFrame reader()
    {
        // The lambda holds a pointer to this struct, which must outlive every wait given the
        // reader. The time limit is ignored, so a read never blocks. With one frame in the list,
        // the first call sees next = 0 and hands it out, the second sees next = 1 and reports
        // port_not_open.
        return [this](Frame &frame, std::int64_t) {
            const std::size_t next = std::size_t(count++);
            if (next >= frames.size())
                return int(orv::code::port_not_open);
            frame = frames[next];
            return int(orv::code::success);
        };
    }
};

} // namespace

class TestAwaitedFrames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then the slot of the same name once for each
    // row it added.
    void acknowledgementsMoveTheRequestOn_data();
    void acknowledgementsMoveTheRequestOn();
    void idleQueuesNothing();
    void connectEndsAtItsReply();
    void framesComeInOrderWithTheirType();
    void responseIsAwaitedOnlyWhenNothingIsArmed();
    void queueIsBounded();
    void closeAndEndWakeWaiters_data();
    void closeAndEndWakeWaiters();
    void openStartsAfresh();
    void callerTakesThePortFromAWaitingReceiver();
    void replyReadByTheReceiverReachesTheCaller();
    void messagesReadByACallerReachTheReceiverInOrder();
    void portGoneWhileACallerReads();
};

void TestAwaitedFrames::acknowledgementsMoveTheRequestOn_data()
{
    QTest::addColumn<bool>("lastFrame");
    QTest::addColumn<bool>("responseFollows");
    QTest::addColumn<quint32>("word");
    QTest::addColumn<Phase>("after");

    // In these words a set top bit, as in 0x80000002, is a negative acknowledgement, and 0xFF in
    // the top byte carries a device error, here 5. The error row has lastFrame false and still
    // ends in idle: an error ends the exchange whatever the flags say.
    QTest::newRow("an earlier fragment acknowledged") << false << true << quint32(0x00000001) << Phase::request;
    QTest::newRow("last frame, response follows") << true << true << quint32(0x00000002) << Phase::response;
    QTest::newRow("last frame, no response") << true << false << quint32(0x00000002) << Phase::idle;
    QTest::newRow("negative: the frame goes again") << true << true << quint32(0x80000002) << Phase::request;
    QTest::newRow("device error ends the exchange") << false << true << quint32(0xFF000005) << Phase::idle;
}

void TestAwaitedFrames::acknowledgementsMoveTheRequestOn()
{
    QFETCH(bool, lastFrame);
    QFETCH(bool, responseFollows);
    QFETCH(quint32, word);
    QFETCH(Phase, after);

    orv::AwaitedFrames frames;
    frames.arm(Phase::request, lastFrame, responseFollows);
    Frame ack = acknowledgement(word);
    // False only says that the dispatcher has nothing to do; an idle object answers the same for
    // an acknowledgement it discards. The wait below is what proves the frame was queued.
    QVERIFY(!frames.deliver(ack));
    Frame taken;
    QCOMPARE(frames.wait(orv::frame::acknowledge, taken, 0), int(orv::code::success));
    QCOMPARE(orv::frame::word_of(taken), std::uint32_t(word));
    // The acknowledgement must be taken before this probe, or the probe's own wait would find it
    // at the head of the queue.
    QCOMPARE(phaseSeenByData(frames), after);
}

// With nothing armed an acknowledgement is discarded, while a data frame is handed back for the
// dispatcher. The timeout at the end shows that neither was kept.
void TestAwaitedFrames::idleQueuesNothing()
{
    orv::AwaitedFrames frames;
    Frame ack = acknowledgement(1);
    QVERIFY(!frames.deliver(ack));
    Frame message = data(7);
    QVERIFY(frames.deliver(message));
    QCOMPARE(message, data(7));   // left whole for the dispatcher
    Frame taken;
    QCOMPARE(frames.wait(orv::frame::acknowledge, taken, 0), int(orv::code::timeout));
}

// Three frames are delivered but only two are queued: the reply ends the connect phase, so
// acknowledgement 4 after it is discarded. A wait for another type still removes the head frame
// and hands it out, with unexpected_frame as its result. That is why the second wait reaches the
// reply and the third times out.
void TestAwaitedFrames::connectEndsAtItsReply()
{
    orv::AwaitedFrames frames;
    frames.arm(Phase::connect);
    Frame stray = acknowledgement(3);
    Frame reply = connectReply();
    frames.deliver(stray);
    frames.deliver(reply);
    Frame after = acknowledgement(4);
    frames.deliver(after);
    Frame taken;
    QCOMPARE(frames.wait(orv::frame::connect_reply, taken, 0), int(orv::code::unexpected_frame));
    QCOMPARE(taken, acknowledgement(3));
    QCOMPARE(frames.wait(orv::frame::connect_reply, taken, 0), int(orv::code::success));
    QCOMPARE(frames.wait(orv::frame::connect_reply, taken, 0), int(orv::code::timeout));
}

void TestAwaitedFrames::framesComeInOrderWithTheirType()
{
    orv::AwaitedFrames frames;
    frames.arm(Phase::response);
    for (std::uint8_t payload : std::initializer_list<std::uint8_t>{1, 2, 3}) {
        Frame frame = data(payload);
        QVERIFY(!frames.deliver(frame));
    }
    Frame taken;
    for (std::uint8_t payload : std::initializer_list<std::uint8_t>{1, 2, 3}) {
        QCOMPARE(frames.wait(orv::frame::data, taken, 0), int(orv::code::success));
        QCOMPARE(taken, data(payload));
    }
    // A frame that came before the wait is taken by a wait without limit.
    Frame late = data(4);
    // Delivered before the wait, since nothing else in this test could end a wait without limit.
    frames.deliver(late);
    QCOMPARE(frames.wait(orv::frame::acknowledge, taken, orv::SerialPort::no_limit), int(orv::code::unexpected_frame));
    QCOMPARE(taken, data(4));
}

// Three starting points: idle moves to response, an armed request stays as it is, and an idle
// object with a frame still queued stays idle. In the last case awaiting a response would hide the
// device error from the caller who has yet to take it.
void TestAwaitedFrames::responseIsAwaitedOnlyWhenNothingIsArmed()
{
    orv::AwaitedFrames idle;
    idle.await_response();
    QCOMPARE(phaseSeenByData(idle), Phase::response);

    orv::AwaitedFrames armed;
    armed.arm(Phase::request);
    armed.await_response();
    QCOMPARE(phaseSeenByData(armed), Phase::request);

    // A device error left its acknowledgement waiting: the caller takes that first.
    orv::AwaitedFrames leftOver;
    leftOver.arm(Phase::request);
    Frame error = acknowledgement(0xFF000005);
    leftOver.deliver(error);
    leftOver.await_response();
    Frame taken;
    QCOMPARE(leftOver.wait(orv::frame::data, taken, 0), int(orv::code::unexpected_frame));
    QCOMPARE(phaseSeenByData(leftOver), Phase::idle);
}

void TestAwaitedFrames::queueIsBounded()
{
    orv::AwaitedFrames frames;
    frames.arm(Phase::response);
    // Five frames more than fit. The payloads read back start at 0 and run without a gap, so an
    // overflow drops the newest frames and keeps the oldest. Both sides cast the counter to a
    // byte, so they agree even if it wraps.
    for (std::size_t i = 0; i < orv::AwaitedFrames::queue_limit + 5; ++i) {
        Frame frame = data(std::uint8_t(i));
        frames.deliver(frame);
    }
    Frame taken;
    std::size_t count = 0;
    while (frames.wait(orv::frame::data, taken, 0) == orv::code::success) {
        QCOMPARE(taken, data(std::uint8_t(count)));
        ++count;
    }
    QCOMPARE(count, orv::AwaitedFrames::queue_limit);
}

void TestAwaitedFrames::closeAndEndWakeWaiters_data()
{
    QTest::addColumn<bool>("end");
    QTest::newRow("close") << false;
    QTest::newRow("receiving thread ended") << true;
}

void TestAwaitedFrames::closeAndEndWakeWaiters()
{
    QFETCH(bool, end);
    orv::AwaitedFrames frames;
    frames.arm(Phase::response);
    // Nothing synchronises these threads with the close below. Whether a thread is already waiting
    // or only starts afterwards, it has to return, so both orders are valid outcomes.
    auto waiter = std::async(std::launch::async, [&frames] {
        Frame taken;
        return frames.wait(orv::frame::data, taken, orv::SerialPort::no_limit);
    });
    auto sleeper = std::async(std::launch::async, [&frames] { frames.pause(std::int64_t(3600) * 1000); });
    if (end)
        frames.end();
    else
        frames.close();
    QCOMPARE(waiter.get(), int(orv::code::port_not_open));
    // The pause lasts an hour unless woken, so a lost wake-up shows as a test that hangs here.
    sleeper.get();
    QVERIFY(frames.closed());
    Frame taken;
    // Once closed, the result is port_not_open even with a limit of 0, not timeout.
    QCOMPARE(frames.wait(orv::frame::data, taken, 0), int(orv::code::port_not_open));
}

void TestAwaitedFrames::openStartsAfresh()
{
    orv::AwaitedFrames frames;
    frames.arm(Phase::response);
    Frame frame = data(1);
    frames.deliver(frame);
    frames.end();
    frames.open();
    QVERIFY(!frames.closed());
    Frame taken;
    // The queue is checked before the phase: the timeout proves that the frame queued before end()
    // is gone, and only then does the probe give a clear answer.
    QCOMPARE(frames.wait(orv::frame::data, taken, 0), int(orv::code::timeout));
    QCOMPARE(phaseSeenByData(frames), Phase::idle);
}

void TestAwaitedFrames::callerTakesThePortFromAWaitingReceiver()
{
    orv::AwaitedFrames frames;
    std::vector<Frame> pushed;
    QCOMPARE(frames.next_turn(pushed), Turn::read);
    // From here the receiving thread counts as waiting for bytes, not reading them, which is what
    // lets a caller take the port from it.
    QVERIFY(frames.may_wait());
    QVERIFY(!interruptSignalled(frames));
    // Arming takes the token from the receiving thread's wait and ends that wait.
    frames.arm(Phase::request, true, false);
    QVERIFY(interruptSignalled(frames));
    // The receiving thread wakes, asks for the port back and is refused, so it must not read.
    QVERIFY(!frames.claim());
    CallerReads reads;
    reads.frames = {acknowledgement(1)};
    Frame taken;
    QCOMPARE(frames.wait(orv::frame::acknowledge, taken, orv::SerialPort::no_limit, reads.reader()),
             int(orv::code::success));
    QCOMPARE(taken, acknowledgement(1));
    QCOMPARE(reads.count.load(), 1);
    QVERIFY(!frames.end_turn(nullptr));
    // A signal left standing would end the receiving thread's next wait at once.
    QVERIFY(!interruptSignalled(frames));
    // The port is the receiving thread's again once the exchange ends.
    frames.clear();
    QCOMPARE(frames.next_turn(pushed), Turn::read);
    QVERIFY(pushed.empty());
}

void TestAwaitedFrames::replyReadByTheReceiverReachesTheCaller()
{
    orv::AwaitedFrames frames;
    std::vector<Frame> pushed;
    // The receiving thread is in the middle of a read: the caller leaves the port to it.
    QCOMPARE(frames.next_turn(pushed), Turn::read);
    // may_wait() was not called, so arming does not take the port here. The caller has to wait for
    // what the receiving thread reads, and its own reader must stay unused, as the count of 0
    // below confirms.
    frames.arm(Phase::request, true, true);
    CallerReads reads;
    auto caller = std::async(std::launch::async, [&] {
        Frame taken;
        const int result = frames.wait(orv::frame::acknowledge, taken, orv::SerialPort::no_limit, reads.reader());
        return std::make_pair(result, taken);
    });
    Frame ack = acknowledgement(1);
    // The frame may arrive before the caller has begun to wait; it is queued, so either order
    // works. False means the dispatcher gets nothing.
    QVERIFY(!frames.end_turn(&ack));
    const auto [result, taken] = caller.get();
    QCOMPARE(result, int(orv::code::success));
    QCOMPARE(taken, acknowledgement(1));
    QCOMPARE(reads.count.load(), 0);
    QCOMPARE(phaseSeenByData(frames), Phase::response);
}

void TestAwaitedFrames::messagesReadByACallerReachTheReceiverInOrder()
{
    orv::AwaitedFrames frames;
    frames.arm(Phase::request);
    CallerReads reads;
    // Each wait makes one read. Both data frames go two ways: to the waiter as unexpected_frame
    // and to the receiving thread's list, which next_turn() hands over as Turn::dispatch before it
    // lets that thread read again.
    reads.frames = {data(1), data(2), acknowledgement(1)};
    Frame taken;
    // A message of the instrument's own in the middle of a request: the waiter gets 10 for it.
    QCOMPARE(frames.wait(orv::frame::acknowledge, taken, 1000, reads.reader()), int(orv::code::unexpected_frame));
    QCOMPARE(taken, data(1));
    QCOMPARE(frames.wait(orv::frame::acknowledge, taken, 1000, reads.reader()), int(orv::code::unexpected_frame));
    QCOMPARE(frames.wait(orv::frame::acknowledge, taken, 1000, reads.reader()), int(orv::code::success));
    // With the exchange over the port is free too: the messages come first.
    frames.clear();
    std::vector<Frame> pushed;
    QCOMPARE(frames.next_turn(pushed), Turn::dispatch);
    QCOMPARE(pushed, (std::vector<Frame>{data(1), data(2)}));
    QCOMPARE(reads.count.load(), 3);
}

void TestAwaitedFrames::portGoneWhileACallerReads()
{
    orv::AwaitedFrames frames;
    frames.arm(Phase::response);
    CallerReads reads;
    Frame taken;
    // The reader has no frames, so its first call reports port_not_open. The wait passes that on
    // and also closes the object, so the receiving thread is told to stop instead of reading a
    // port that is gone.
    QCOMPARE(frames.wait(orv::frame::data, taken, orv::SerialPort::no_limit, reads.reader()),
             int(orv::code::port_not_open));
    QVERIFY(frames.closed());
    std::vector<Frame> pushed;
    QCOMPARE(frames.next_turn(pushed), Turn::stop);
}

QTEST_GUILESS_MAIN(TestAwaitedFrames)
#include "TestAwaitedFrames.moc"
