#pragma once

// Helpers for finding and handling the instrument's USB serial port among the system's
// devices, shaped after the Windows device list: records with a friendly name, a class, a
// description, a hardware id and a driver. Here the devices are read from sysfs below a root
// the caller chooses. Failures are reported as short lines on the standard error stream.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using DeviceClassGuid = std::array<std::uint32_t, 4>;

struct DeviceRecord
{
    std::wstring friendlyName;   // "<description> (COMn)" as the port catalogue names the port
    std::wstring className;      // "Ports" for a serial port, otherwise the sysfs subsystem
    std::wstring description;    // the USB product string
    std::wstring hardwareId;     // "usb\vid_xxxx&pid_xxxx", lower case
    std::wstring driver;         // the kernel driver's name
    std::uint32_t devInst = 0;   // the device's place in the list of every device, from 1
    DeviceClassGuid classGuid{}; // sysfs knows no class GUIDs: always zero
};

// The serial ports, or every device of every class. An empty list when sysfs cannot be read.
std::vector<DeviceRecord> listDevices(bool allClasses, const std::string &sysfsRoot = "/sys");

// Authorizes or deauthorizes the USB device behind the record.
bool enableDevice(const DeviceRecord &device, bool enable, const std::string &sysfsRoot = "/sys");

// No window receives device notifications here: always false.
bool registerDeviceNotification(const DeviceClassGuid &classGuid, void *window, void **notification);

// The up to four characters after the last "vid_" (or "pid_"), which must be lower case.
std::wstring vendorIdOf(const std::wstring &text);
std::wstring productIdOf(const std::wstring &text);

std::string narrow(const std::wstring &text);

// There is no device manager to open: starts nothing and gives -1.
int openDeviceManager();
