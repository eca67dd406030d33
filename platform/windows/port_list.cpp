#include "platform/windows/port_list.h"

// initguid.h first, so that devguid.h defines the class GUIDs here.
// clang-format off
#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>
// clang-format on

#include <algorithm>

#include "platform/ascii.h"
#include "platform/windows/text.h"

namespace platform {
namespace {

// The number of "COMn" (any case), or 0 for any other name.
unsigned long com_number(const std::string& name) {
    if (name.size() < 4 || upper(name.substr(0, 3)) != "COM" || name.size() > 12) return 0;
    std::string_view digits = std::string_view(name).substr(3);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    auto d = read_decimal(digits, 100000000);  // nine digits at most, every one counted
    return d ? static_cast<unsigned long>(d->value) : 0;
}

std::string describe(const std::string& name, const std::string& friendly) {
    std::string own = " (" + name + ")";
    std::string text = friendly;
    if (text.size() > own.size() && upper(text.substr(text.size() - own.size())) == upper(own))
        text.resize(text.size() - own.size());
    if (text.empty() || upper(text) == upper(name)) return name;
    return name + " (" + text + ")";
}

// The COM names of the ports present, from the registry's device map.
std::vector<std::string> registry_ports() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t value[256];
        wchar_t data[256];
        DWORD value_len = 256, data_len = sizeof data, type = 0;
        LONG rc = RegEnumValueW(key, i, value, &value_len, nullptr, &type,
                                reinterpret_cast<BYTE*>(data), &data_len);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) break;
        if (type != REG_SZ) continue;
        std::wstring name(data, data_len / sizeof(wchar_t));
        while (!name.empty() && name.back() == L'\0') name.pop_back();
        if (!name.empty()) names.push_back(win::utf8(name));
    }
    RegCloseKey(key);
    return names;
}

// The friendly name of each device of the Ports class, by its COM name in upper case.
std::map<std::string, std::string> friendly_names() {
    std::map<std::string, std::string> out;
    HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return out;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        wchar_t port[64]{};
        DWORD len = sizeof port - sizeof(wchar_t), type = 0;
        bool named = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                      reinterpret_cast<BYTE*>(port), &len) == ERROR_SUCCESS &&
                     type == REG_SZ;
        RegCloseKey(key);
        wchar_t friendly[256]{};
        if (named && SetupDiGetDeviceRegistryPropertyW(set, &info, SPDRP_FRIENDLYNAME, nullptr,
                                                       reinterpret_cast<BYTE*>(friendly),
                                                       sizeof friendly - sizeof(wchar_t), nullptr))
            out[upper(win::utf8(port))] = win::utf8(friendly);
    }
    SetupDiDestroyDeviceInfoList(set);
    return out;
}

}  // namespace

bool com_before(const std::string& a, const std::string& b) {
    unsigned long na = com_number(a), nb = com_number(b);
    if (na && nb) return na < nb;
    if (na || nb) return na != 0;
    return a < b;
}

std::vector<std::string> port_lines(std::vector<std::string> names,
                                    const std::map<std::string, std::string>& friendly) {
    for (auto& name : names)
        if (com_number(name)) name = upper(name);
    std::sort(names.begin(), names.end(), com_before);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<std::string> out;
    for (const auto& name : names) {
        auto it = friendly.find(upper(name));
        out.push_back(it == friendly.end() ? name : describe(name, it->second));
    }
    return out;
}

std::vector<std::string> list_serial_ports() {
    return port_lines(registry_ports(), friendly_names());
}

// Windows does not tell a USB adapter's COM name from a built-in port's: COM1 and COM2
// are what they are.
std::vector<std::string> serial_adapters() {
    return {};
}

std::string builtin_port(int n) {
    return "COM" + std::to_string(n);
}

// The Windows console is never on a COM port.
bool carries_console(const std::string&) {
    return false;
}

}  // namespace platform
