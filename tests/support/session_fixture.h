#pragma once
// A session on the script console with simulated devices on both ports, already started.
#include <memory>

#include "console/session.h"
#include "tests/support/script_console.h"
#include "tests/support/sim_driver.h"

namespace testing_support {

struct SessionFixture {
    ScriptConsole con;
    SimDriver com1, com2;
    zuv::Session s;

    // dev1 and dev2 may be null: nothing answers on that port.
    SessionFixture(std::unique_ptr<sim::Device> dev1, std::unique_ptr<sim::Device> dev2)
        : com1(con, std::move(dev1)), com2(con, std::move(dev2)), s(con, com1, com2, "zuvcfg") {}

    // Starts on COM1 with the defaults of the given type loaded, as after a failed read
    // there, without any device.
    static std::unique_ptr<SessionFixture> offline(bool jex) {
        auto f = std::make_unique<SessionFixture>(nullptr, nullptr);
        f->s.start("1");
        f->s.st.type = jex ? zuv::DeviceType::kJex : zuv::DeviceType::kZuv;
        if (!jex) f->s.st.device.set_flag(zuv::kFlagJex, false);
        f->con.delays.clear();
        return f;
    }

    // One turn of the loop with this line typed at the prompt.
    void run(const std::string& line) {
        con.line(line);
        s.step();
    }
};

}  // namespace testing_support
