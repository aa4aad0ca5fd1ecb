/*
 * Builds one numbered list of devices from sysfs and the port catalogue, turns its entries into
 * records, and switches the USB device behind a record on or off. Listing and switching both run
 * the same enumeration, and a record carries only its number and class back, so the order of that
 * enumeration is what ties the two together. USB properties come from climbing the folder tree
 * from the device to the USB device that contains it.
 */
#include "DeviceHelpers.h"

#include "portcatalogue.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace {

struct SysfsDevice
{
    std::string className;
    std::string folder;         // the device's folder, resolved
    std::string friendlyName;   // only serial ports have one
};

// Follows every symbolic link; a path that does not exist gives an empty string, which the callers
// use as their "not there" value.
std::string resolved(const std::string &path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Reads the first line only, without trailing blanks. A missing or empty file gives false, while a
// blank first line gives true and an empty string.
bool readLine(const std::string &path, std::string &line)
{
    std::ifstream file(path);
    if (!file || !std::getline(file, line))
        return false;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return true;
}

bool folderEntries(const std::string &folder, std::vector<std::string> &names)
{
    DIR *directory = opendir(folder.c_str());
    if (!directory)
        return false;
    while (const dirent *entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(directory);
    // readdir promises no order; without the sort the same device could get another number on the
    // next enumeration.
    std::sort(names.begin(), names.end());
    return true;
}

// Every device in the order the listings number them: the catalogue's serial ports, then the
// devices of the other classes by class and name. A device's number never depends on which
// classes a caller asks for, so a record from either listing finds its device again.
bool enumerateDevices(const std::string &sysfsRoot, std::vector<SysfsDevice> &devices)
{
    const std::string root = resolved(sysfsRoot);
    std::vector<std::string> classes;
    std::vector<orv::PortInfo> ports;
    // The tests run left to right and stop at the first failure, so errno is normally that of the
    // failing step. ENOENT stands in when none was set, so that the caller has a code to print.
    if (root.empty() || !folderEntries(root + "/class", classes) || !orv::system_ports(root, ports)) {
        if (errno == 0)
            errno = ENOENT;
        return false;
    }
    for (const orv::PortInfo &port : ports) {
        // The last part of the path is the kernel's name: "/dev/ttyUSB0" gives "ttyUSB0", looked
        // up as class/tty/ttyUSB0/device. A catalogue port stays in the list even if that link
        // does not resolve; its folder is then empty and it counts as no USB device.
        const std::string kernelName = port.path.substr(port.path.rfind('/') + 1);
        devices.push_back({"Ports", resolved(root + "/class/tty/" + kernelName + "/device"), port.friendly_name()});
    }
    for (const std::string &className : classes) {
        std::vector<std::string> names;
        // The serial ports were already added from the catalogue, so tty is left out here. A class
        // folder that cannot be read is passed over without failing the whole listing.
        if (className == "tty" || !folderEntries(root + "/class/" + className, names))
            continue;
        for (const std::string &name : names) {
            const std::string folder = resolved(root + "/class/" + className + "/" + name);
            if (!folder.empty())
                devices.push_back({className, folder, std::string()});
        }
    }
    return true;
}

// The USB device a device belongs to: the nearest folder at or above it, inside the tree,
// that holds idVendor and idProduct. Empty when it is no USB device.
std::string usbDeviceOf(const std::string &sysfsRoot, std::string folder)
{
    const std::string root = resolved(sysfsRoot);
    std::string ignored;
    // The length test ends the climb at the root itself, and the prefix test stops a folder that
    // lies outside the tree. With root "/sys", a port in ".../1-2/1-2:1.0/ttyUSB0" is climbed two
    // steps, to ".../1-2", where the id files are.
    while (!root.empty() && folder.size() > root.size() && folder.compare(0, root.size(), root) == 0) {
        if (readLine(folder + "/idVendor", ignored) && readLine(folder + "/idProduct", ignored))
            return folder;
        folder.erase(folder.rfind('/'));
    }
    return std::string();
}

std::string hardwareIdOf(const std::string &usbDevice)
{
    std::string vendor, product;
    if (usbDevice.empty() || !readLine(usbDevice + "/idVendor", vendor) || !readLine(usbDevice + "/idProduct", product))
        return std::string();
    std::string id = "usb\\vid_" + vendor + "&pid_" + product;
    // The whole id is lowered because vendorIdOf and productIdOf look for lower-case markers: ids
    // "0584" and "B03C" give "usb\vid_0584&pid_b03c". The unsigned char parameter matters, since
    // tolower is undefined for negative values.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return id;
}

// The driver entry is a link to the driver's folder, whose last part is the name:
// ".../drivers/ftdi_sio" gives "ftdi_sio". An unbound device has no link and gives an empty
// string.
std::string driverOf(const std::string &folder)
{
    const std::string driver = resolved(folder + "/driver");
    return driver.empty() ? driver : driver.substr(driver.rfind('/') + 1);
}

std::wstring wide(const std::string &text)
{
    return QString::fromStdString(text).toStdWString();
}

// Fills one property; an empty value counts as one that could not be read.
void setProperty(std::wstring &field, const std::string &value, int number, const char *property)
{
    field = wide(value);
    if (!value.empty())
        return;
    char line[64];
    std::snprintf(line, sizeof line, "%2d Get %s Failed\r\n", number, property);
    std::cerr << line;
}

// The number appears only in the failure lines; devInst is what enableDevice later uses to find
// the device.
DeviceRecord recordOf(const SysfsDevice &device, const std::string &sysfsRoot, int number, std::uint32_t devInst)
{
    const std::string usbDevice = usbDeviceOf(sysfsRoot, device.folder);
    std::string product;
    if (!usbDevice.empty())
        readLine(usbDevice + "/product", product);
    DeviceRecord record;
    setProperty(record.friendlyName, device.friendlyName, number, "SPDRP_FRIENDLYNAME");
    setProperty(record.className, device.className, number, "SPDRP_CLASS");
    setProperty(record.description, product, number, "SPDRP_DEVICEDESC");
    setProperty(record.hardwareId, hardwareIdOf(usbDevice), number, "SPDRP_HARDWAREID");
    setProperty(record.driver, driverOf(device.folder), number, "SPDRP_DRIVER");
    record.devInst = devInst;
    return record;
}

std::wstring idAfter(const std::wstring &text, const std::wstring &marker)
{
    // In "usb\vid_0584&pid_b03c" the marker "vid_" is found at 4, so the result is the four
    // characters from 8, "0584". A text that ends sooner gives fewer, and one without the marker
    // gives none.
    const std::size_t at = text.rfind(marker);
    return at == std::wstring::npos ? std::wstring() : text.substr(at + marker.size(), 4);
}

} // namespace

std::vector<DeviceRecord> listDevices(bool allClasses, const std::string &sysfsRoot)
{
    std::vector<SysfsDevice> devices;
    // Cleared so that an error left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    if (!enumerateDevices(sysfsRoot, devices)) {
        std::cerr << "GetLastError = " << static_cast<unsigned long>(errno) << "\r\n";
        return {};
    }
    std::vector<DeviceRecord> records;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (allClasses || devices[i].className == "Ports")
            records.push_back(recordOf(devices[i], sysfsRoot, int(records.size() + 1), std::uint32_t(i + 1)));
    }
    return records;
}

bool enableDevice(const DeviceRecord &device, bool enable, const std::string &sysfsRoot)
{
    std::vector<SysfsDevice> devices;
    if (!enumerateDevices(sysfsRoot, devices)) {
        std::cerr << "SetupDiGetClassDevs ERR!\n";
        return false;
    }
    // Numbers start at 1, so devInst 1 is index 0, and the default 0 of an unfilled record is
    // rejected. The class must match too, which turns away a number that now belongs to a device
    // of another class.
    const std::size_t index = device.devInst - std::size_t(1);
    if (device.devInst == 0 || index >= devices.size() || wide(devices[index].className) != device.className) {
        std::cerr << "Device not found!\n";
        return false;
    }
    // Only a USB device can be switched off and on, and only by whoever may write its
    // authorized file.
    const std::string usbDevice = usbDeviceOf(sysfsRoot, devices[index].folder);
    const std::string authorized = usbDevice + "/authorized";
    std::ofstream file;
    // The access test comes first because opening for output would create a missing file. When it
    // fails the stream stays unopened, the write below then fails, and all refusals end in the
    // same error branch.
    if (!usbDevice.empty() && access(authorized.c_str(), W_OK) == 0)
        file.open(authorized);
    // The text sits in the stream's buffer until flush, so a refusal by the kernel shows only
    // there.
    if (!file || !(file << (enable ? "1\n" : "0\n")) || !file.flush()) {
        std::cerr << "SetupDiChangeState ERR!\n";
        return false;
    }
    return true;
}

// The caller's handle, if it passed one, is cleared so that it never holds a leftover value after
// the failure.
bool registerDeviceNotification(const DeviceClassGuid &, void *, void **notification)
{
    if (notification)
        *notification = nullptr;
    std::cerr << "RegisterDeviceNotification\n";
    return false;
}

std::wstring vendorIdOf(const std::wstring &text)
{
    return idAfter(text, L"vid_");
}

std::wstring productIdOf(const std::wstring &text)
{
    return idAfter(text, L"pid_");
}

std::string narrow(const std::wstring &text)
{
    return QString::fromStdWString(text).toUtf8().toStdString();
}

int openDeviceManager()
{
    return -1;
}
