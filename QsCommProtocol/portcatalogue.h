#pragma once

// The serial port catalogue: every port the program, Meterlink and QsApi may use, read
// afresh for every listing.
//
// First the entries of TINTRIX_SERIAL_PORTS, in order, separated by ';':
//     COMn=device path|description|manufacturer[|vvvv:pppp]
// then, unless TINTRIX_SERIAL_PORTS_ONLY=1, the system's serial devices from sysfs.
// A system device's name is a pure function of its kernel name (ttySk COM(k+1),
// ttyUSBk COM(k+100), ttyACMk COM(k+200)), so every copy of the catalogue agrees; an
// entry of the variable with the same name hides the device.
//
// Both variables are read through portvariables.h, whose one shared library holds them for
// the whole process: a value set there (tests set theirs so) counts for every copy of the
// catalogue at once, in QsApi and Meterlink as in the caller; otherwise the environment's.

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

struct PortInfo
{
    std::string name;           // "COMn"
    std::string path;           // device path
    std::string description;
    std::string manufacturer;
    bool has_usb_id = false;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;

    // "<description> (COMn)", as the system's device list shows the port.
    std::string friendly_name() const;
};

// The entries of a TINTRIX_SERIAL_PORTS text; malformed entries are skipped.
std::vector<PortInfo> parse_port_entries(const std::string &text);

// The system's serial devices below a sysfs root, in COM order; built-in ports without
// hardware are left out. False when the device list cannot be read.
bool system_ports(const std::string &sysfs_root, std::vector<PortInfo> &ports);

// The COM number of a kernel device name, 0 when it has none.
int com_number(const std::string &kernel_name);

// The whole catalogue: the variable's entries, then the system's devices.
std::vector<PortInfo> list_ports(const std::string &sysfs_root = "/sys");

// The catalogue entry of a name "COMn"; false when the catalogue has none.
bool find_port(const std::string &name, PortInfo &port, const std::string &sysfs_root = "/sys");

// The COM numbers in friendly names that begin with "STMicroelectronics Virtual COM
// Port" in any case, 1 to 254, in the order given.
std::vector<int> instrument_port_numbers(const std::vector<std::string> &friendly_names);

// Fills the list with the instrument's COM numbers from the catalogue; gives their
// count, or -1 when the device list cannot be had (the list is then left as it was).
int find_instrument_ports(std::vector<int> &list, const std::string &sysfs_root = "/sys");

} // namespace orv
