/*
 * Checks device listing, id extraction, switching devices on and off, and text conversion against
 * a made-up sysfs tree, so that the results do not depend on the hardware of the machine.
 * FakeSysfs builds the tree from files and symbolic links in a temporary folder, and the tests
 * pass its root() to listDevices() and enableDevice(). A device is known by its number in the
 * listing, counted from 1 with the ports first. The expected records, the stderr lines and the
 * rows of enable_data() all rely on these numbers, so a device added to the tree can shift them.
 */
#include "DeviceHelpers.h"
#include "StderrCapture.h"

#include <QtTest>

#include <csignal>

// Lets std::wstring be a column type in the data tables; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::wstring)

namespace {

// A small sysfs tree: a built-in UART (COM1), a CH340 adapter (COM100), an STM virtual port
// without a product string and without an authorized file (COM200), a USB keyboard and a
// network card; a console and a declared UART without hardware that are no ports.
class FakeSysfs
{
public:
    // A tty entry reaches its hardware through a "device" link inside its class folder, while the
    // input and net entries are themselves links to the device folder. The listing has to follow
    // both forms.
    FakeSysfs()
    {
        device("devices/platform/serial8250", "bus/platform/drivers/serial8250");
        port("ttyS0", "devices/platform/serial8250");
        // ttyS0 and ttyS1 link to the same device folder and differ only in their type file. Only
        // ttyS0 is expected in the listing, so the type has to decide.
        write("class/tty/ttyS0/type", "4\n");
        write("class/tty/ttyS1/type", "0\n");
        link("devices/platform/serial8250", "class/tty/ttyS1/device");
        // tty0 has no device link at all, which keeps it out of the listing.
        write("class/tty/tty0/uevent", "MAJOR=4\n");

        // The ids and the product string sit in the USB device folder, but the port links to a
        // folder two levels below it, where the driver is. The listing must climb from the port to
        // find the ids.
        usb("devices/pci0/usb1/1-1", "1a86", "7523", "USB Serial", true);
        device("devices/pci0/usb1/1-1/1-1:1.0/ttyUSB0", "bus/usb-serial/drivers/ch341-uart");
        port("ttyUSB0", "devices/pci0/usb1/1-1/1-1:1.0/ttyUSB0");

        // The null product name and the false leave out two files: the first leads to an empty
        // description, the second to a device that cannot be switched.
        usb("devices/pci0/usb1/1-2", "0483", "5740", nullptr, false);
        device("devices/pci0/usb1/1-2/1-2:1.0", "bus/usb/drivers/cdc_acm");
        port("ttyACM0", "devices/pci0/usb1/1-2/1-2:1.0");

        // The ids are written in upper case here, yet the expected hardware id holds 046d and
        // c31c, so the listing must convert them to lower case.
        usb("devices/pci0/usb1/1-3", "046D", "C31C", "USB Keyboard", true);
        // The input folder lies four levels below the USB device, a longer climb than for the
        // ports, and no folder on the way has a driver link.
        const char *keyboard = "devices/pci0/usb1/1-3/1-3:1.0/0003:046D:C31C.0001/input/input3";
        device(keyboard, nullptr);
        link(keyboard, "class/input/input3");
        device("devices/pci0/net/eth0", nullptr);
        link("devices/pci0/net/eth0", "class/net/eth0");
    }

    std::string root() const { return m_folder.path().toStdString(); }
    QString path(const QString &relative) const { return m_folder.filePath(relative); }
    // A file that cannot be opened gives "<missing>", which keeps it apart from an empty file.
    QString read(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
    }

private:
    void write(const QString &relative, const QByteArray &text)
    {
        // Parent folders are made on demand, so the constructor can name files in any order.
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The target comes first, as in QFile::link(). Both paths are taken relative to the tree, and
    // the link itself holds the full path of the target.
    void link(const QString &target, const QString &relative)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QVERIFY(QFile::link(path(target), path(relative)));
    }
    // Every device folder gets a uevent file, even an empty one. The driver's name is the last
    // part of the path its link points to, such as ch341-uart; a null driver makes no link.
    void device(const QString &folder, const char *driver)
    {
        write(folder + "/uevent", "");
        if (driver) {
            // The driver folder is created first so that the link does not dangle.
            QDir().mkpath(path(driver));
            link(driver, folder + "/driver");
        }
    }
    void port(const QString &kernelName, const QString &folder) { link(folder, "class/tty/" + kernelName + "/device"); }
    void usb(const QString &folder, const QByteArray &vendor, const QByteArray &product, const char *productName,
             bool authorized)
    {
        write(folder + "/idVendor", vendor + "\n");
        write(folder + "/idProduct", product + "\n");
        if (productName)
            write(folder + "/product", QByteArray(productName) + "\n");
        if (authorized)
            write(folder + "/authorized", "1\n");
    }

    // Removes the tree when the object is destroyed, so root() is of use only while the FakeSysfs
    // lives.
    QTemporaryDir m_folder;
};

// Flattens a record to six strings in the order of the constants below, so that whole listings can
// be compared at once.
QStringList fields(const DeviceRecord &record)
{
    return {QString::fromStdWString(record.friendlyName), QString::fromStdWString(record.className),
            QString::fromStdWString(record.description),  QString::fromStdWString(record.hardwareId),
            QString::fromStdWString(record.driver),       QString::number(record.devInst)};
}

// Without a name for the hardware only the port number remains, with the space before it kept.
const QStringList com1{" (COM1)", "Ports", "", "", "serial8250", "1"};
// The friendly name is not the product string: the device calls itself "USB Serial", which appears
// as the description instead.
const QStringList com100{"USB-SERIAL CH340 (COM100)", "Ports", "USB Serial", "usb\\vid_1a86&pid_7523", "ch341-uart", "2"};
// A missing product string empties the description but not the friendly name.
const QStringList com200{"STMicroelectronics Virtual COM Port (COM200)", "Ports", "", "usb\\vid_0483&pid_5740", "cdc_acm", "3"};
const QStringList keyboard{"", "input", "USB Keyboard", "usb\\vid_046d&pid_c31c", "", "4"};
const QStringList network{"", "net", "", "", "", "5"};

int childSignals = 0;
void countChild(int)
{
    ++childSignals;
}

} // namespace

class TestDeviceHelpers : public QObject
{
    Q_OBJECT
private slots:
    void listings_data();
    void listings();
    void unreadableTree();
    void identifiers_data();
    void identifiers();
    void enable_data();
    void enable();
    void narrowGivesUtf8_data();
    void narrowGivesUtf8();
    void nothingToRegisterOrOpen();
};

void TestDeviceHelpers::listings_data()
{
    QTest::addColumn<bool>("allClasses");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QString>("lines");
    // Each property that cannot be found costs one line that starts with the device number, but
    // the record stays in the listing with that field empty.
    QTest::newRow("ports") << false << QList<QStringList>{com1, com100, com200}
                           << " 1 Get SPDRP_DEVICEDESC Failed\r\n"
                              " 1 Get SPDRP_HARDWAREID Failed\r\n"
                              " 3 Get SPDRP_DEVICEDESC Failed\r\n";
    // The ports keep numbers 1 to 3 in both listings, because the other classes come after them.
    // Device 5 lacks all four properties and so shows the order in which they are looked up.
    QTest::newRow("all classes") << true << QList<QStringList>{com1, com100, com200, keyboard, network}
                                 << " 1 Get SPDRP_DEVICEDESC Failed\r\n"
                                    " 1 Get SPDRP_HARDWAREID Failed\r\n"
                                    " 3 Get SPDRP_DEVICEDESC Failed\r\n"
                                    " 4 Get SPDRP_FRIENDLYNAME Failed\r\n"
                                    " 4 Get SPDRP_DRIVER Failed\r\n"
                                    " 5 Get SPDRP_FRIENDLYNAME Failed\r\n"
                                    " 5 Get SPDRP_DEVICEDESC Failed\r\n"
                                    " 5 Get SPDRP_HARDWAREID Failed\r\n"
                                    " 5 Get SPDRP_DRIVER Failed\r\n";
}

void TestDeviceHelpers::listings()
{
    QFETCH(bool, allClasses);
    QFETCH(QList<QStringList>, records);
    QFETCH(QString, lines);
    FakeSysfs sysfs;
    // Capturing starts once the tree is built, so only what the listing prints is compared.
    StderrCapture errors;
    const std::vector<DeviceRecord> devices = listDevices(allClasses, sysfs.root());
    QList<QStringList> found;
    for (const DeviceRecord &device : devices) {
        found << fields(device);
        // The class GUID is left at its default value for every device.
        QVERIFY(device.classGuid == DeviceClassGuid{});
    }
    QCOMPARE(found, records);
    QCOMPARE(QString::fromUtf8(errors.text()), lines);
    // The second device is the CH340 adapter in both rows. This shows that vendorIdOf() and
    // productIdOf() can read the hardware ids the listing makes.
    QCOMPARE(QString::fromStdWString(vendorIdOf(devices.at(1).hardwareId)), QString("1a86"));
    QCOMPARE(QString::fromStdWString(productIdOf(devices.at(1).hardwareId)), QString("7523"));
}

void TestDeviceHelpers::unreadableTree()
{
    FakeSysfs sysfs;
    StderrCapture errors;
    QVERIFY(listDevices(true, sysfs.root() + "/nothing-here").empty());
    // The number printed is errno for a path that does not exist, and the result is an empty list,
    // not an exception.
    QCOMPARE(QString::fromUtf8(errors.text()), QString("GetLastError = %1\r\n").arg(ENOENT));
}

// An id is the text of up to four characters after the last "vid_" or "pid_".
void TestDeviceHelpers::identifiers_data()
{
    QTest::addColumn<std::wstring>("text");
    QTest::addColumn<std::wstring>("vendor");
    QTest::addColumn<std::wstring>("product");
    QTest::newRow("hardware id") << std::wstring(L"usb\\vid_0483&pid_5740") << std::wstring(L"0483") << std::wstring(L"5740");
    QTest::newRow("device path") << std::wstring(L"\\\\?\\usb#vid_1a86&pid_7523#5&1f2&0&1#{a5dcbf10}")
                                 << std::wstring(L"1a86") << std::wstring(L"7523");
    // The search is case-sensitive, which is why the listing has to supply lower-case ids.
    QTest::newRow("upper case not found") << std::wstring(L"USB\\VID_0483&PID_5740") << std::wstring() << std::wstring();
    QTest::newRow("last occurrence") << std::wstring(L"vid_1111&pid_2222\\vid_3333&pid_4444")
                                     << std::wstring(L"3333") << std::wstring(L"4444");
    // Four characters are taken without checking that they are digits: after "pid_" come "12&v",
    // while after "vid_" the text ends with "9".
    QTest::newRow("short at the end") << std::wstring(L"pid_12&vid_9") << std::wstring(L"9") << std::wstring(L"12&v");
    QTest::newRow("nothing after it") << std::wstring(L"vid_") << std::wstring() << std::wstring();
    QTest::newRow("empty") << std::wstring() << std::wstring() << std::wstring();
}

void TestDeviceHelpers::identifiers()
{
    QFETCH(std::wstring, text);
    QFETCH(std::wstring, vendor);
    QFETCH(std::wstring, product);
    // Compared as QString so that a mismatch prints both texts.
    QCOMPARE(QString::fromStdWString(vendorIdOf(text)), QString::fromStdWString(vendor));
    QCOMPARE(QString::fromStdWString(productIdOf(text)), QString::fromStdWString(product));
}

// Both the number and the class name must match a device, otherwise it is "not found"; a device
// that is found but has no authorized file gives the change error instead. Where a refused row
// names the adapter's file, it checks that this file still holds its first value, "1\n".
void TestDeviceHelpers::enable_data()
{
    QTest::addColumn<uint>("devInst");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("file");   // the authorized file that must hold written
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("line");
    const QString adapter = "devices/pci0/usb1/1-1/authorized";
    const QString stm = "devices/pci0/usb1/1-2/authorized";
    const QString keyboardFile = "devices/pci0/usb1/1-3/authorized";
    QTest::newRow("adapter off") << 2u << "Ports" << false << true << adapter << "0\n" << "";
    // Each row builds its own tree, so the file holds 1 already and must still do so afterwards.
    QTest::newRow("adapter on") << 2u << "Ports" << true << true << adapter << "1\n" << "";
    // Number 4 exists only in the listing of all classes, so the device lookup cannot stop at the
    // ports.
    QTest::newRow("keyboard off") << 4u << "input" << false << true << keyboardFile << "0\n" << "";
    QTest::newRow("built-in port") << 1u << "Ports" << false << false << adapter << "1\n" << "SetupDiChangeState ERR!\n";
    // The missing file must not be created by the attempt.
    QTest::newRow("no authorized file") << 3u << "Ports" << false << false << stm << "<missing>"
                                        << "SetupDiChangeState ERR!\n";
    QTest::newRow("network card") << 5u << "net" << false << false << adapter << "1\n" << "SetupDiChangeState ERR!\n";
    QTest::newRow("unknown handle") << 99u << "Ports" << false << false << adapter << "1\n" << "Device not found!\n";
    QTest::newRow("handle zero") << 0u << "Ports" << false << false << adapter << "1\n" << "Device not found!\n";
    // Number 2 is the adapter, but its class is Ports, so the pair does not match.
    QTest::newRow("other class") << 2u << "net" << false << false << adapter << "1\n" << "Device not found!\n";
}

void TestDeviceHelpers::enable()
{
    QFETCH(uint, devInst);
    QFETCH(QString, className);
    QFETCH(bool, enable);
    QFETCH(bool, result);
    QFETCH(QString, file);
    QFETCH(QString, written);
    QFETCH(QString, line);
    FakeSysfs sysfs;
    // Only the number and the class are filled in; enableDevice() has to find the device with
    // these two.
    DeviceRecord record;
    record.devInst = devInst;
    record.className = className.toStdWString();
    StderrCapture errors;
    QCOMPARE(enableDevice(record, enable, sysfs.root()), result);
    QCOMPARE(QString::fromUtf8(errors.text()), line);
    QCOMPARE(sysfs.read(file), written);
}

// The rows cover each UTF-8 length from one to four bytes. For example U+00E4 splits into the bits
// 00011 and 100100, which become C3 A4.
void TestDeviceHelpers::narrowGivesUtf8_data()
{
    QTest::addColumn<std::wstring>("text");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("empty") << std::wstring() << QByteArray();
    QTest::newRow("ascii") << std::wstring(L"SCI USB2Serial (COM7)") << QByteArray("SCI USB2Serial (COM7)");
    QTest::newRow("latin") << std::wstring(L"Gr\u00e4t") << QByteArray("Gr\xc3\xa4t");
    QTest::newRow("chinese") << std::wstring(L"\u5149\u8c31\u4eea") << QByteArray("\xe5\x85\x89\xe8\xb0\xb1\xe4\xbb\xaa");
    // On Linux this is a single wide character, not a surrogate pair, and must come out as one
    // sequence of four bytes.
    QTest::newRow("outside the first plane") << std::wstring(L"\U0001F600") << QByteArray("\xf0\x9f\x98\x80");
}

void TestDeviceHelpers::narrowGivesUtf8()
{
    QFETCH(std::wstring, text);
    QFETCH(QByteArray, utf8);
    QCOMPARE(QByteArray::fromStdString(narrow(text)), utf8);
}

void TestDeviceHelpers::nothingToRegisterOrOpen()
{
    StderrCapture errors;
    int window = 0;
    // Starts as a non-null pointer, so the check below proves that the failed call set it to null
    // and did not just leave it alone.
    void *notification = &window;
    QVERIFY(!registerDeviceNotification(DeviceClassGuid{0x4D36E978, 0xE32511CE, 0xBFC10800, 0x2BE10318}, &window,
                                        &notification));
    QVERIFY(!notification);
    QCOMPARE(QString::fromUtf8(errors.text()), QString("RegisterDeviceNotification\n"));

    // A started process would end and raise SIGCHLD, whoever waited for it.
    childSignals = 0;
    // The old action is kept in previous and put back after the call, so the counting handler does
    // not stay in place for the rest of the process.
    struct sigaction action = {}, previous = {};
    action.sa_handler = countChild;
    sigemptyset(&action.sa_mask);
    QCOMPARE(sigaction(SIGCHLD, &action, &previous), 0);
    // The result -1 alone would not show that no process was started; the signal count checked
    // below does that.
    QCOMPARE(openDeviceManager(), -1);
    sigaction(SIGCHLD, &previous, nullptr);
    QCOMPARE(childSignals, 0);
}

// No application object is created, as these tests need no event loop.
QTEST_APPLESS_MAIN(TestDeviceHelpers)
#include "TestDeviceHelpers.moc"
