/*
 * Checks how serial ports are listed: the text of the ports variable is parsed into entries,
 * kernel device names are turned into COM numbers, devices are read from a directory tree, and the
 * instrument's ports are picked out of the result. Parsing and numbering are tested as plain
 * functions. The listing tests first create scope objects that set the variables, then list
 * against the fixture tree. Those variables are shared by the whole process, so a scope has to
 * live as long as the listing that depends on it. The concurrent test replaces the value while
 * other threads list.
 */
#include "LinkFixtures.h"
#include "portcatalogue.h"
#include "portvariables.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// The macro is a string literal, joined to "/sysfs" at compile time. A fixed tree keeps the
// expected devices independent of the machine the tests run on.
const std::string fake_sysfs = TINTRIX_TEST_DATA "/sysfs";

// Keeps the order of the listing, so one comparison of the result checks both which ports are
// there and their order.
QStringList names(const std::vector<orv::PortInfo> &ports)
{
    QStringList list;
    for (const orv::PortInfo &port : ports)
        list << QString::fromStdString(port.name);
    return list;
}

// Lets the system's devices into the catalogue for the fixture's lifetime.
// The system's devices join the listing while it lives.
class SystemDevicesListed : public PortVariableScope
{
public:
    // The tests run with this variable at "1", as onlyTheVariableInTests checks; nullopt gives the
    // scope no value to put in its place.
    SystemDevicesListed() : PortVariableScope(orv::PortVariable::PortsOnly, std::nullopt) {}
};

// Listing k: k % 8 + 1 ports COM1, COM2, ..., all on /dev/pts/k, so that a listing made of
// two values shows it in its length or its paths.
std::string numbered_listing(int k)
{
    // k = 0 gives one port on /dev/pts/0; k = 9 gives 9 % 8 + 1 = 2 ports, both on /dev/pts/9. The
    // last semicolon leaves an empty entry, which the parser skips.
    std::string entries;
    for (int i = 1; i <= k % 8 + 1; ++i)
        entries += "COM" + std::to_string(i) + "=/dev/pts/" + std::to_string(k) + "|x|y;";
    return entries;
}

// Recovers k from the first path, builds the listing for that k again and compares names, then
// requires the same path on every port. Four ports on /dev/pts/3 pass; five ports on /dev/pts/3,
// or a port on /dev/pts/4 among them, do not. An empty listing fails too.
bool is_numbered_listing(const std::vector<orv::PortInfo> &ports)
{
    if (ports.empty() || ports[0].path.compare(0, 9, "/dev/pts/") != 0)
        return false;
    // The prefix has 9 characters and was matched above, so index 9 is at most the end of the
    // string.
    const int k = std::atoi(ports[0].path.c_str() + 9);
    return names(orv::parse_port_entries(numbered_listing(k))) == names(ports)
        && std::all_of(ports.begin(), ports.end(), [&](const orv::PortInfo &port) { return port.path == ports[0].path; });
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data only supplies the rows for the
// slot it is named after.
class TestPortCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void kernelNames_data();
    void kernelNames();
    void systemDevicesFromSysfs();
    void variableComesFirstAndHidesDevice();
    void onlyTheVariableInTests();
    void listingsWholeWhileTheVariableChanges();
    void instrumentPortNumbers_data();
    void instrumentPortNumbers();
    void instrumentPortsFromCatalogue();
    void missingSysfs();
};

void TestPortCatalogue::entries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // Holds the fields of the first accepted entry only; later entries are compared by name.
    QTest::addColumn<QStringList>("firstFields");   // path, description, manufacturer, usb id
    QTest::newRow("one entry") << "COM7=/dev/pts/3|STMicroelectronics Virtual COM Port|STMicroelectronics"
                               << QStringList{"COM7"}
                               << QStringList{"/dev/pts/3", "STMicroelectronics Virtual COM Port", "STMicroelectronics", ""};
    QTest::newRow("with usb id") << "COM12=/dev/ttyX|USB-SERIAL CH340|wch.cn|1a86:7523"
                                 << QStringList{"COM12"} << QStringList{"/dev/ttyX", "USB-SERIAL CH340", "wch.cn", "1a86:7523"};
    // Fields that are left out come back as empty strings and do not make the entry malformed.
    QTest::newRow("path only") << "COM3=/dev/pts/9" << QStringList{"COM3"} << QStringList{"/dev/pts/9", "", "", ""};
    // The order of the text counts, not the COM number. The empty piece between the two semicolons
    // is passed over, and 254 is still accepted.
    QTest::newRow("in order") << "COM9=/a|x|y;COM2=/b|x|y;;COM254=/c" << QStringList{"COM9", "COM2", "COM254"}
                              << QStringList{"/a", "x", "y", ""};
    // In turn: number too low, number too high, lower-case name, no equals sign, empty path, too
    // many fields, USB id without a product, a letter that is not hexadecimal, no number. COM10
    // comes last to show that a bad entry does not stop the ones after it.
    QTest::newRow("malformed skipped")
        << "COM0=/a;COM255=/b;com4=/c;COM5;COM6=;COM7=/d|a|b|c|d;COM8=/e|a|b|1a86;COM9=/f|a|b|1a86:75g3;COMX=/g;COM10=/h"
        << QStringList{"COM10"} << QStringList{"/h", "", "", ""};
    QTest::newRow("empty") << "" << QStringList{} << QStringList{};
}

void TestPortCatalogue::entries()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, firstFields);
    const std::vector<orv::PortInfo> ports = orv::parse_port_entries(text.toStdString());
    // The fetched variable hides the helper of the same name, so the leading :: is needed to reach
    // the function.
    QCOMPARE(::names(ports), names);
    // front() needs at least one element, so the rows that expect no ports end here.
    if (ports.empty())
        return;
    const orv::PortInfo &first = ports.front();
    // Four padded hexadecimal digits restore the form used in the entry. An absent id becomes an
    // empty string, which keeps it apart from 0000:0000.
    const QString usb = first.has_usb_id ? QString::asprintf("%04x:%04x", first.vendor, first.product) : QString();
    QCOMPARE((QStringList{QString::fromStdString(first.path), QString::fromStdString(first.description),
                          QString::fromStdString(first.manufacturer), usb}),
             firstFields);
}

// Each family has its own range: ttyS n gives n + 1 up to 99, ttyUSB n gives 100 + n up to 199,
// ttyACM n gives 200 + n up to 254. A name that would run into the next range gets 0, meaning no
// COM number, so two devices of different families cannot share one.
void TestPortCatalogue::kernelNames_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<int>("com");
    QTest::newRow("ttyS0") << "ttyS0" << 1;
    QTest::newRow("ttyS98") << "ttyS98" << 99;
    QTest::newRow("ttyS99 would meet ttyUSB0") << "ttyS99" << 0;
    QTest::newRow("ttyUSB0") << "ttyUSB0" << 100;
    QTest::newRow("ttyUSB99") << "ttyUSB99" << 199;
    QTest::newRow("ttyUSB100 would meet ttyACM0") << "ttyUSB100" << 0;
    QTest::newRow("ttyACM0") << "ttyACM0" << 200;
    QTest::newRow("ttyACM54") << "ttyACM54" << 254;
    QTest::newRow("ttyACM55 past COM254") << "ttyACM55" << 0;
    // Were the zero accepted, ttyUSB01 and ttyUSB1 would both be COM101.
    QTest::newRow("leading zero") << "ttyUSB01" << 0;
    QTest::newRow("no number") << "ttyUSB" << 0;
    QTest::newRow("console") << "tty0" << 0;
    QTest::newRow("pseudo-terminal") << "ptmx" << 0;
}

void TestPortCatalogue::kernelNames()
{
    QFETCH(QString, kernel);
    QFETCH(int, com);
    QCOMPARE(orv::com_number(kernel.toStdString()), com);
}

void TestPortCatalogue::systemDevicesFromSysfs()
{
    std::vector<orv::PortInfo> ports;
    QVERIFY(orv::system_ports(fake_sysfs, ports));
    // ttyS1 has no UART behind it, ttyS2 no device, tty0 no COM number.
    QCOMPARE(names(ports), (QStringList{"COM1", "COM100", "COM101", "COM200", "COM201"}));
    struct Expected
    {
        const char *path, *description, *manufacturer, *friendly;
    };
    // Rows follow the order of the names compared above. The friendly name is the description, a
    // space and the COM name in brackets, so a port without a description starts with the space.
    const Expected expected[] = {
        {"/dev/ttyS0", "", "", " (COM1)"},
        {"/dev/ttyUSB0", "USB-SERIAL CH340", "QinHeng Electronics", "USB-SERIAL CH340 (COM100)"},
        {"/dev/ttyUSB1", "USB-Serial Controller", "KONICA MINOLTA,INC.", "USB-Serial Controller (COM101)"},
        {"/dev/ttyACM0", "STMicroelectronics Virtual COM Port", "STMicroelectronics",
         "STMicroelectronics Virtual COM Port (COM200)"},
        {"/dev/ttyACM1", "Arduino Uno", "Arduino (www.arduino.cc)", "Arduino Uno (COM201)"},
    };
    // Indexing expected by i stays in range because the comparison of names has already ended the
    // test unless there are exactly five ports.
    for (std::size_t i = 0; i < ports.size(); ++i) {
        QCOMPARE(ports[i].path, std::string(expected[i].path));
        QCOMPARE(ports[i].description, std::string(expected[i].description));
        QCOMPARE(ports[i].manufacturer, std::string(expected[i].manufacturer));
        QCOMPARE(ports[i].friendly_name(), std::string(expected[i].friendly));
    }
    QVERIFY(!ports[0].has_usb_id);
    QCOMPARE(QString::asprintf("%04x:%04x", ports[3].vendor, ports[3].product), QString("0483:5740"));
}

void TestPortCatalogue::variableComesFirstAndHidesDevice()
{
    SystemDevicesListed listed;
    SerialPortsVariable variable("COM7=/dev/pts/5|WR2040 adapter|KONICA MINOLTA,INC.|0584:b03c;COM100=/dev/pts/6|Mine|Me");
    const std::vector<orv::PortInfo> ports = orv::list_ports(fake_sysfs);
    // The variable's entries lead in their own order. Its COM100 displaces /dev/ttyUSB0, which
    // would have had that number, and the remaining devices follow.
    QCOMPARE(names(ports), (QStringList{"COM7", "COM100", "COM1", "COM101", "COM200", "COM201"}));
    QCOMPARE(ports[1].path, std::string("/dev/pts/6"));
    orv::PortInfo found;
    // A lookup by name searches the same merged listing, so it finds a device that the variable
    // does not mention.
    QVERIFY(orv::find_port("COM200", found, fake_sysfs));
    QCOMPARE(found.path, std::string("/dev/ttyACM0"));
    QVERIFY(!orv::find_port("COM8", found, fake_sysfs));
}

void TestPortCatalogue::onlyTheVariableInTests()
{
    QCOMPARE(std::getenv("TINTRIX_SERIAL_PORTS_ONLY"), "1");
    SerialPortsVariable variable("COM7=/dev/pts/5|a|b");
    QCOMPARE(names(orv::list_ports(fake_sysfs)), QStringList{"COM7"});
    // Without a root argument the machine's own devices could appear; they have to stay out as
    // well.
    QCOMPARE(names(orv::list_ports()), QStringList{"COM7"});
}

// Four threads list and look up ports while this one replaces the value 2000 times. Each listing
// has to come from a single value; mixed counts those that do not.
void TestPortCatalogue::listingsWholeWhileTheVariableChanges()
{
    constexpr int readers = 4;
    constexpr int changes = 2000;
    // Set before the threads start, since a reader that found no ports would count as a failure.
    SerialPortsVariable variable(numbered_listing(0));
    std::atomic<int> started{0};
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&] {
            bool counted = false;
            while (!done) {
                mixed += !is_numbered_listing(orv::list_ports(fake_sysfs));
                orv::PortInfo first;
                // Every numbered listing has at least COM1, so this lookup must succeed whichever
                // value it meets.
                mixed += !orv::find_port("COM1", first, fake_sysfs) || first.path.compare(0, 9, "/dev/pts/") != 0;
                // Counts a reader once, after its first full pass.
                if (!counted)
                    ++started;
                counted = true;
            }
        });
    }
    // Without this wait the changes could be over before a reader had started, and nothing would
    // overlap.
    while (started < readers)
        std::this_thread::yield();
    for (int k = 1; k <= changes; ++k)
        variable.set(numbered_listing(k));
    done = true;
    // Joined before any check: a failing QCOMPARE returns at once, and destroying a thread that is
    // still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(mixed.load(), 0);
    // 2000 % 8 + 1 = 1, so the last value leaves COM1 alone.
    QCOMPARE(names(orv::list_ports(fake_sysfs)), names(orv::parse_port_entries(numbered_listing(changes))));
}

void TestPortCatalogue::instrumentPortNumbers_data()
{
    QTest::addColumn<QStringList>("friendly");
    QTest::addColumn<QVector<int>>("numbers");
    QTest::newRow("COM7") << QStringList{"STMicroelectronics Virtual COM Port (COM7)"} << QVector<int>{7};
    // The description matches in either case, whereas the last row shows that the COM in brackets
    // must be upper case.
    QTest::newRow("lower case COM12") << QStringList{"stmicroelectronics virtual com port (COM12)"} << QVector<int>{12};
    QTest::newRow("other device") << QStringList{"USB Serial Device (COM3)"} << QVector<int>{};
    QTest::newRow("COM0") << QStringList{"STMicroelectronics Virtual COM Port (COM0)"} << QVector<int>{};
    QTest::newRow("COM255") << QStringList{"STMicroelectronics Virtual COM Port (COM255)"} << QVector<int>{};
    // Numbers keep the order of the input, 9 before 2, and the other device's COM4 is left out.
    QTest::newRow("enumeration order") << QStringList{"STMicroelectronics Virtual COM Port (COM9)", "USB-SERIAL CH340 (COM4)",
                                                      "STMicroelectronics Virtual COM Port (COM2)"}
                                       << QVector<int>{9, 2};
    QTest::newRow("lower-case com in the name") << QStringList{"STMicroelectronics Virtual COM Port (com5)"} << QVector<int>{};
}

void TestPortCatalogue::instrumentPortNumbers()
{
    QFETCH(QStringList, friendly);
    QFETCH(QVector<int>, numbers);
    std::vector<std::string> names;
    for (const QString &name : friendly)
        names.push_back(name.toStdString());
    const std::vector<int> found = orv::instrument_port_numbers(names);
    QCOMPARE(QVector<int>(found.begin(), found.end()), numbers);
}

void TestPortCatalogue::instrumentPortsFromCatalogue()
{
    SystemDevicesListed listed;
    SerialPortsVariable variable("COM9=/dev/pts/5|STMicroelectronics Virtual COM Port|ST;COM4=/dev/pts/6|USB-SERIAL CH340|x");
    // The 42 shows that the found ports replace what the list held and are not appended to it.
    std::vector<int> list{42};
    QCOMPARE(orv::find_instrument_ports(list, fake_sysfs), 2);
    // COM9 comes from the variable and 200 from /dev/ttyACM0 in the tree; both carry the matching
    // description.
    QCOMPARE(list, (std::vector<int>{9, 200}));
}

void TestPortCatalogue::missingSysfs()
{
    SystemDevicesListed listed;
    std::vector<int> list{42};
    // A failed listing gives -1, distinct from 0 for no instrument found, and leaves the caller's
    // list as it was.
    QCOMPARE(orv::find_instrument_ports(list, fake_sysfs + "/nothing-here"), -1);
    QCOMPARE(list, std::vector<int>{42});
}

QTEST_APPLESS_MAIN(TestPortCatalogue)
#include "TestPortCatalogue.moc"
