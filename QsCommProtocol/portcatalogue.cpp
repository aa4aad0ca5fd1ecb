/*
 * Builds the list of serial ports from the port variable's text and the tty devices found in
 * sysfs. catalogue() joins the two, and list_ports, find_port and find_instrument_ports all work
 * on its result. For the devices, system_ports keeps those com_number accepts, and system_device
 * then checks the hardware, reads the USB strings and last puts the known adapter texts over them.
 * No list is kept between calls. Instrument ports are recognised by their friendly name alone.
 */
#include "portcatalogue.h"
#include "portvariables.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace orv {

namespace {

constexpr int highest_com = 254;

// One kernel name prefix and its block of COM numbers: index k becomes first_com + k as long as k
// is below count. ttyACM has 254 - 200 + 1 = 55 numbers, so ttyACM54 is COM254 and ttyACM55 gets
// none.
struct KernelFamily
{
    const char *prefix;
    int first_com;
    int count;    // numbers this family may use without meeting the next one
};

// ttyS0 is COM1 as on the machines the instrument software came from; USB adapters and
// CDC devices get ranges of their own so that their names never depend on what else is
// plugged in.
constexpr KernelFamily kernel_families[] = {
    {"ttyUSB", 100, 100},
    {"ttyACM", 200, highest_com - 200 + 1},
    {"ttyS", 1, 99},
};

// The texts the Windows device list shows for the adapters the drivers look for.
struct KnownAdapter
{
    std::uint16_t vendor, product;
    const char *description;    // null: the USB string
    const char *manufacturer;   // null: the USB string
};
constexpr KnownAdapter known_adapters[] = {
    {0x0483, 0x5740, "STMicroelectronics Virtual COM Port", nullptr},
    {0x1a86, 0x7523, "USB-SERIAL CH340", nullptr},
    {0x0584, 0xb03c, nullptr, "KONICA MINOLTA,INC."},
};

// The limit of nine digits keeps the value at 999999999 or less, which fits a 32-bit long, so the
// conversions after it cannot overflow.
bool all_digits(const std::string &text)
{
    return !text.empty() && text.size() <= 9
        && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Keeps empty parts and gives at least one part even for empty text: "a||b" gives "a", "" and "b".
// parse_entry relies on this when it reads fields[0] without a size check.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Wants exactly four hex digits, which rules out the sign, blanks and 0x that strtoul would take;
// value is left alone on failure.
bool parse_hex16(const std::string &text, std::uint16_t &value)
{
    if (text.size() != 4 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return false;
    value = std::uint16_t(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

bool parse_usb_id(const std::string &text, PortInfo &port)
{
    const std::vector<std::string> ids = split(text, ':');
    if (ids.size() != 2 || !parse_hex16(ids[0], port.vendor) || !parse_hex16(ids[1], port.product))
        return false;
    port.has_usb_id = true;
    return true;
}

bool valid_com_name(const std::string &name)
{
    // The order matters: a name shorter than three characters fails the comparison before
    // substr(3) could throw. COM0 and COM07 fail on the leading zero, so a port has one spelling.
    if (name.compare(0, 3, "COM") != 0 || !all_digits(name.substr(3)) || name[3] == '0')
        return false;
    const long number = std::strtol(name.c_str() + 3, nullptr, 10);
    return number >= 1 && number <= highest_com;
}

bool parse_entry(const std::string &entry, PortInfo &port)
{
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos)
        return false;
    port.name = entry.substr(0, equals);
    const std::vector<std::string> fields = split(entry.substr(equals + 1), '|');
    if (!valid_com_name(port.name) || fields.size() > 4 || fields[0].empty())
        return false;
    port.path = fields[0];
    if (fields.size() > 1)
        port.description = fields[1];
    if (fields.size() > 2)
        port.manufacturer = fields[2];
    // The fourth field may be left out but not left empty: a trailing '|' after the manufacturer
    // gives an empty USB id, and the entry is refused.
    return fields.size() < 4 || parse_usb_id(fields[3], port);
}

std::string read_line(const std::string &path)
{
    std::ifstream file(path);
    std::string line;
    if (file)
        std::getline(file, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

std::string resolved(const std::string &path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The USB device above a tty device: the nearest folder, inside the sysfs tree, that
// holds idVendor and idProduct.
void read_usb_strings(const std::string &root, std::string device, PortInfo &port)
{
    // Both paths come from realpath, so the prefix test holds. Each round drops the last folder:
    // .../1-2/1-2:1.0 becomes .../1-2, and the walk stops at the root when no folder has the ids.
    while (device.size() > root.size() && device.compare(0, root.size(), root) == 0) {
        if (parse_hex16(read_line(device + "/idVendor"), port.vendor)
            && parse_hex16(read_line(device + "/idProduct"), port.product)) {
            port.has_usb_id = true;
            port.description = read_line(device + "/product");
            port.manufacturer = read_line(device + "/manufacturer");
            return;
        }
        device.erase(device.rfind('/'));
    }
}

// Must run after read_usb_strings, which would overwrite these texts. For 0483:5740 it sets the
// description instrument_port_numbers looks for, whatever the device's own product string says.
void apply_known_texts(PortInfo &port)
{
    for (const KnownAdapter &adapter : known_adapters) {
        if (!port.has_usb_id || adapter.vendor != port.vendor || adapter.product != port.product)
            continue;
        if (adapter.description)
            port.description = adapter.description;
        if (adapter.manufacturer)
            port.manufacturer = adapter.manufacturer;
    }
}

// A tty whose device link does not resolve, such as a virtual console, is refused. The caller must
// have checked that com_number is not 0, or the name would come out as COM0.
bool system_device(const std::string &root, const std::string &kernel_name, PortInfo &port)
{
    const std::string class_folder = root + "/class/tty/" + kernel_name;
    const std::string device = resolved(class_folder + "/device");
    if (device.empty())
        return false;
    // A built-in UART the firmware declared but that has no chip behind it reports type 0.
    if (kernel_name.compare(0, 4, "ttyS") == 0 && read_line(class_folder + "/type") == "0")
        return false;
    port.name = "COM" + std::to_string(com_number(kernel_name));
    port.path = "/dev/" + kernel_name;
    read_usb_strings(root, device, port);
    apply_known_texts(port);
    return true;
}

bool only_listed_ports()
{
    return port_variable(PortVariable::PortsOnly) == std::string("1");
}

int com_of(const PortInfo &port)
{
    return std::atoi(port.name.c_str() + 3);
}

} // namespace

std::string PortInfo::friendly_name() const
{
    return description + " (" + name + ")";
}

// The first matching prefix decides: ttyS4 gives COM5, ttyUSB3 gives COM103. ttyS99 gives 0, since
// index 99 is not below the family's count of 99. A leading zero is refused, so ttyS1 and ttyS01
// never share a number.
int com_number(const std::string &kernel_name)
{
    for (const KernelFamily &family : kernel_families) {
        const std::size_t length = std::strlen(family.prefix);
        if (kernel_name.compare(0, length, family.prefix) != 0)
            continue;
        const std::string digits = kernel_name.substr(length);
        if (!all_digits(digits) || (digits.size() > 1 && digits[0] == '0'))
            return 0;
        const long index = std::strtol(digits.c_str(), nullptr, 10);
        return index < family.count ? int(family.first_com + index) : 0;
    }
    return 0;
}

std::vector<PortInfo> parse_port_entries(const std::string &text)
{
    std::vector<PortInfo> ports;
    for (const std::string &entry : split(text, ';')) {
        PortInfo port;
        if (!entry.empty() && parse_entry(entry, port))
            ports.push_back(port);
    }
    return ports;
}

bool system_ports(const std::string &sysfs_root, std::vector<PortInfo> &ports)
{
    const std::string root = resolved(sysfs_root);
    DIR *folder = root.empty() ? nullptr : opendir((root + "/class/tty").c_str());
    if (!folder)
        return false;
    std::vector<PortInfo> found;
    while (const dirent *entry = readdir(folder)) {
        PortInfo port;
        if (com_number(entry->d_name) && system_device(root, entry->d_name, port))
            found.push_back(port);
    }
    closedir(folder);
    // readdir gives no fixed order. Sorting by number puts COM5 before COM100, which a comparison
    // of the names would not.
    std::sort(found.begin(), found.end(), [](const PortInfo &a, const PortInfo &b) { return com_of(a) < com_of(b); });
    ports.insert(ports.end(), found.begin(), found.end());
    return true;
}

namespace {

// ports is replaced before sysfs is read, so it holds the variable's entries even when the result
// is false. When only listed ports count, sysfs is not touched and cannot fail the call.
bool catalogue(const std::string &sysfs_root, std::vector<PortInfo> &ports)
{
    ports = parse_port_entries(port_variable(PortVariable::Ports).value_or(std::string()));
    if (only_listed_ports())
        return true;
    std::vector<PortInfo> devices;
    const bool listed = system_ports(sysfs_root, devices);
    for (const PortInfo &device : devices) {
        const bool hidden = std::any_of(ports.begin(), ports.end(),
                                        [&](const PortInfo &entry) { return entry.name == device.name; });
        if (!hidden)
            ports.push_back(device);
    }
    return listed;
}

} // namespace

std::vector<PortInfo> list_ports(const std::string &sysfs_root)
{
    std::vector<PortInfo> ports;
    catalogue(sysfs_root, ports);
    return ports;
}

bool find_port(const std::string &name, PortInfo &port, const std::string &sysfs_root)
{
    for (const PortInfo &candidate : list_ports(sysfs_root)) {
        if (candidate.name == name) {
            port = candidate;
            return true;
        }
    }
    return false;
}

// Only the opening text is compared without regard to case; "(COM" must be in capitals, as
// friendly_name writes it. "STMicroelectronics Virtual COM Port (COM200)" gives 200.
std::vector<int> instrument_port_numbers(const std::vector<std::string> &friendly_names)
{
    static const std::string reference = "STMICROELECTRONICS VIRTUAL COM PORT";
    std::vector<int> numbers;
    for (const std::string &name : friendly_names) {
        std::string upper = name.substr(0, reference.size());
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        const std::size_t open = name.find("(COM");
        if (upper != reference || open == std::string::npos)
            continue;
        const char *digits = name.c_str() + open + 4;
        // strtol would also take blanks or a sign, so the first character must be a digit. A
        // number too long for it comes back as the largest long and fails the range test.
        if (!std::isdigit(static_cast<unsigned char>(*digits)))
            continue;
        const long number = std::strtol(digits, nullptr, 10);
        if (number >= 1 && number <= highest_com)
            numbers.push_back(int(number));
    }
    return numbers;
}

int find_instrument_ports(std::vector<int> &list, const std::string &sysfs_root)
{
    std::vector<PortInfo> ports;
    if (!catalogue(sysfs_root, ports))
        return -1;
    std::vector<std::string> names;
    for (const PortInfo &port : ports)
        names.push_back(port.friendly_name());
    list = instrument_port_numbers(names);
    return int(list.size());
}

} // namespace orv
