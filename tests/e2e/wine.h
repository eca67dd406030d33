#pragma once
// zuvcfg.exe under wine as scripts/windows_test.sh sets it up: a prefix of its own
// ($WINEPREFIX) whose COM1 and COM2 lead to the links com1 and com2 in $ZUV_WINE_PORTS, in
// a mount namespace where the machine's serial devices are /dev/null; $ZUV_WINE is wine.
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct WineSetup {
    std::string wine, ports, prefix;
};

// The setup from the environment; nullopt, with the reason in *why, when some of it is
// missing or a serial device of the machine is in reach.
std::optional<WineSetup> wine_setup(std::string* why);

// Points the link of COMn at the pseudo-terminal behind path, then checks that the prefix's
// COMn leads to that terminal; false, with the reason in *why, when it does not.
bool map_com(const WineSetup& wine, int n, const std::string& path, std::string* why);

}  // namespace e2e
