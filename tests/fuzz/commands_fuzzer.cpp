// Any sequence of command lines, any bytes and any length, through the command loop on a
// fresh console with a simulated device on COM1; the screen is drawn before every line and
// the image invariants are checked after it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/invariants.h"
#include "tests/support/session_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using testing_support::SessionFixture;
    auto f = std::make_unique<SessionFixture>(
        testing_support::make_device(size % 2 ? sim::Type::kJex : sim::Type::kZuv), nullptr);
    f->s.start("1");
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    int lines = 0;
    try {
        while (at < input.size() && lines++ < 64) {
            std::size_t nl = input.find('\n', at);
            std::string line =
                input.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            at = nl == std::string::npos ? input.size() : nl + 1;
            for (int k = 0; k < 4; ++k) f->con.key('k');
            f->con.line(line);
            f->con.line("n");  // the answer, should the line be Q
            f->s.step();
            std::string why = testing_support::image_problems(f->s.st);
            if (!why.empty()) {
                std::fprintf(stderr, "invariant broken after line %d: %s\n", lines, why.c_str());
                std::abort();
            }
        }
    } catch (const platform::ProgramExit&) {
        // Q, or the script ran out at a wait: the run is over
    }
    return 0;
}
