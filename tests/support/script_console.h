#pragma once
// A console for tests: the real screen model, lines and keys from a script, and a virtual
// clock that delays advance without sleeping. When the script runs out, reading ends the
// program as end of input does.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"

namespace testing_support {

class ScriptConsole : public platform::Console {
  public:
    // A key the operator presses when the program waits for one.
    void key(int k) { keys_.push_back({k, false}); }
    // A key already typed before the program asks: waiting-key discards drop it.
    void key_ahead(int k) { keys_.push_back({k, true}); }
    void line(std::string text) { lines_.push_back(std::move(text)); }

    bool kbhit() override { return !keys_.empty() && keys_.front().ahead; }
    int getch() override {
        if (before_key) before_key();
        if (keys_.empty()) throw platform::ProgramExit{1};
        int k = keys_.front().key;
        keys_.pop_front();
        ++keys_read;
        return k;
    }
    std::string read_line(std::size_t max_len) override {
        while (!lines_.empty()) {
            std::string text = lines_.front();
            lines_.pop_front();
            screen_.write_glyphs(text.substr(0, max_len));
            screen_.write_text("\n\r");
            auto first = text.find_first_not_of(" \t");
            if (first == std::string::npos) continue;
            return text.substr(first, max_len);
        }
        throw platform::ProgramExit{1};
    }
    void delay_ms(int ms) override {
        if (before_delay) before_delay();
        now_us += static_cast<long long>(ms) * 1000;
        delays.push_back(ms);
    }
    void hold_exit(bool on) override { exit_held = on; }
    long now_ms() override { return static_cast<long>(now_us / 1000); }
    std::tm local_time() override { return time; }
    std::size_t keys_left() const { return keys_.size(); }

    std::function<void()> before_key;    // runs as each key wait begins
    std::function<void()> before_delay;  // runs as each delay begins
    bool exit_held = false;              // a signal now would wait for the release
    long long now_us = 0;
    std::vector<int> delays;
    int keys_read = 0;
    std::tm time{};

  private:
    struct Key {
        int key;
        bool ahead;
    };
    std::deque<Key> keys_;
    std::deque<std::string> lines_;
};

}  // namespace testing_support
