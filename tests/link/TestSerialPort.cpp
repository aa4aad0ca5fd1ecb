/*
 * Drives a serial port object against a simulated instrument at the other end of a
 * pseudo-terminal, covering opening, exclusive use, waiting, reading, purging, closing from
 * another thread and loss of the line. Each test that needs a line makes the instrument first and
 * then opens a port on its path, directly or through a catalogue entry. Being declared first, the
 * instrument outlives the port.
 */
#include "LinkFixtures.h"
#include "SimulatedLinkInstrument.h"
#include "serialport.h"

#include <QtTest>

#include <thread>

class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void opensCatalogueNameAndDevicePath();
    void secondOpenRefused();
    void unknownNameFails();
    void openOnOpenPortChangesNothing();
    void readyWhenBytesWait();
    void readTakesWhatIsThere();
    void closeEndsPendingRead();
    void unpluggedPortIsGone();
};

void TestSerialPort::opensCatalogueNameAndDevicePath()
{
    SimulatedLinkInstrument instrument;
    QVERIFY(instrument.ok());
    SerialPortsVariable ports(instrument.catalogue_entry("COM7"));
    std::size_t frames = 0;
    // Both ways of naming the port must reach the same device: name() returns what was given,
    // device_path() the resolved path.
    for (const std::string &name : {std::string("COM7"), instrument.slavePath()}) {
        orv::SerialPort port(name);
        QVERIFY2(port.open(), port.error_string().c_str());
        QVERIFY(port.is_open());
        QCOMPARE(port.device_path(), instrument.slavePath());
        QCOMPARE(port.name(), name);
        const std::uint8_t confirm[] = {0x55, 0xAA, 0xA3, 0x07};
        QCOMPARE(port.write(confirm, 4), 4);
        // Opening purges the line, so the instrument takes the frame before the next open.
        QVERIFY(instrument.wait_for_frames(++frames, 5000));
        port.close();
        QVERIFY(!port.is_open());
        // An orderly close leaves no error behind, unlike the EIO of a lost line.
        QCOMPARE(port.last_error(), 0);
    }
}

void TestSerialPort::secondOpenRefused()
{
    SimulatedLinkInstrument instrument;
    SerialPortsVariable ports(instrument.catalogue_entry("COM7"));
    orv::SerialPort first("COM7");
    QVERIFY(first.open());
    // One object goes by catalogue name and the other by path, so the refusal has to depend on the
    // device, not on the name. The refused object can still be opened once the first is closed.
    orv::SerialPort second(instrument.slavePath());
    QVERIFY(!second.open());
    QVERIFY(!second.error_string().empty());
    first.close();
    QVERIFY2(second.open(), second.error_string().c_str());
}

void TestSerialPort::unknownNameFails()
{
    // Gives two different failures: COM9 is not in the catalogue, while COM7 is listed but its
    // path does not exist.
    SerialPortsVariable ports("COM7=/dev/null-not-here|a|b");
    orv::SerialPort unknown("COM9");
    QVERIFY(!unknown.open());
    QCOMPARE(unknown.error_string(), std::string("COM9: no such serial port"));
    orv::SerialPort missing("COM7");
    QVERIFY(!missing.open());
    QVERIFY(!missing.error_string().empty());
    // Only the whole upper-case name goes through the catalogue; anything else is a path.
    orv::SerialPort lower("com7");
    QVERIFY(!lower.open());
    QCOMPARE(lower.device_path(), std::string("com7"));
}

void TestSerialPort::openOnOpenPortChangesNothing()
{
    SimulatedLinkInstrument instrument;
    orv::SerialPort port(instrument.slavePath());
    QVERIFY(port.open());
    // The repeated call reports failure yet leaves the working connection open.
    QVERIFY(!port.open());
    QVERIFY(port.is_open());
}

void TestSerialPort::readyWhenBytesWait()
{
    SimulatedLinkInstrument instrument;
    orv::SerialPort port(instrument.slavePath());
    QVERIFY(port.open());
    QVERIFY(!port.wait_ready_read(0));
    instrument.write_raw({0xAA, 0x55, 0xA5, 0x07});
    QVERIFY(port.wait_ready_read(10000));
    // Waiting takes no bytes, so a second look with no time allowed still finds them; only the
    // purge removes them.
    QVERIFY(port.wait_ready_read(0));
    QVERIFY(port.purge());
    QVERIFY(!port.wait_ready_read(0));
}

void TestSerialPort::readTakesWhatIsThere()
{
    SimulatedLinkInstrument instrument;
    orv::SerialPort port(instrument.slavePath());
    QVERIFY(port.open());
    instrument.write_raw({1, 2, 3});
    std::uint8_t bytes[16];
    // A preset of 99 shows that read() fills this in. The value is 0 after opening and 1 after one
    // purge, which tells bytes from before and after a purge apart.
    std::uint64_t generation = 99;
    int got = 0;
    // A read may return fewer bytes than asked for, for example 1 and then 2, so the pieces are
    // gathered until all three are in.
    while (got < 3) {
        const int n = port.read(bytes + got, 16 - got, &generation);
        QVERIFY(n > 0);
        got += n;
    }
    QCOMPARE(generation, std::uint64_t(0));
    QCOMPARE(bytes[2], std::uint8_t(3));
    port.purge();
    instrument.write_raw({4});
    QCOMPARE(port.read(bytes, 16, &generation), 1);
    QCOMPARE(generation, std::uint64_t(1));
}

void TestSerialPort::closeEndsPendingRead()
{
    SimulatedLinkInstrument instrument;
    orv::SerialPort port(instrument.slavePath());
    QVERIFY(port.open());
    // Both results start at values that the checks below reject, so a thread that stored nothing
    // would be noticed.
    int result = 0;
    bool ready = true;
    std::thread reader([&] {
        std::uint8_t byte;
        result = port.read(&byte, 1);
    });
    std::thread waiter([&] { ready = port.wait_ready_read(orv::SerialPort::no_limit); });
    // Closing cannot finish while the others are inside the port; it wakes them instead.
    std::this_thread::yield();
    // The yield does not ensure that the threads are already waiting, so -1 and false must also
    // result when they arrive after the close.
    port.close();
    reader.join();
    waiter.join();
    QCOMPARE(result, -1);
    QVERIFY(!ready);
    QVERIFY(!port.is_open());
}

void TestSerialPort::unpluggedPortIsGone()
{
    SimulatedLinkInstrument instrument;
    orv::SerialPort port(instrument.slavePath());
    QVERIFY(port.open());
    instrument.closeMaster();
    std::uint8_t byte;
    // The failed read itself marks the port as gone and closed; close() is not called here.
    QCOMPARE(port.read(&byte, 1), -1);
    QVERIFY(port.gone());
    QVERIFY(!port.is_open());
    QCOMPARE(port.last_error(), EIO);
}

QTEST_APPLESS_MAIN(TestSerialPort)
#include "TestSerialPort.moc"
