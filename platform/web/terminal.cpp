// The console in the page: the screen model drawn into the rows of #screen (bridge.js), only
// the rows that changed, and the keys typed there taken as the bytes a terminal sends for
// them, through the same key decoder. A wait for a key suspends the WebAssembly until a key
// or an exit request comes: an idle page runs nothing.
//
// Ctrl-C, or the page asking for the end, ends the session (ProgramExit) from the next wait
// that no ExitHold holds, as SIGINT does on a terminal.
#include "platform/terminal.h"

#include <emscripten.h>

#include <array>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/web/screen_html.h"

namespace platform {
namespace {

// clang-format off
EM_JS(void, js_set_row, (int row, const char* html), { zuvWeb.setRow(row, UTF8ToString(html)); });
EM_JS(void, js_set_cursor, (const char* text), { zuvWeb.setCursor(UTF8ToString(text)); });
EM_JS(int, js_exit_requested, (), { return zuvWeb.exitRequested ? 1 : 0; });
EM_JS(int, js_take_input, (std::uint8_t* buf, int max), {
    const bytes = zuvWeb.takeInput(max);
    HEAPU8.set(bytes, buf);
    return bytes.length;
});
// A wait for a key is told to the page (its settings view answers a message's key wait).
EM_ASYNC_JS(void, js_wait_input, (int ms), {
    if (zuvWeb.onKeyWait) zuvWeb.onKeyWait();
    if (!zuvWeb.input.length && !zuvWeb.exitRequested) await zuvWeb.nextEvent(ms);
});
// clang-format on

class PageConsole : public KeyboardConsole {
  public:
    PageConsole() : KeyboardConsole(true) {}
    ~PageConsole() override {
        // The end of a line read is drawn by the next wait; the session may end before one.
        if (line_ended()) present();
    }
    PageConsole(const PageConsole&) = delete;
    PageConsole& operator=(const PageConsole&) = delete;

    void present() override;

  private:
    void pump(bool wait) override;
    void take_wake() override { exit_if_signalled(); }
    void exit_if_signalled() const override {
        if (js_exit_requested() && !exit_held()) throw ProgramExit{1};
    }
    bool more_input() const override { return more_input_; }

    KeyDecoder decoder_;
    std::array<std::string, ScreenModel::kRows> shown_;
    bool drawn_ = false;
    std::string cursor_;
    bool more_input_ = false;
};

void PageConsole::present() {
    frame_drawn();
    for (int row = 1; row <= ScreenModel::kRows; ++row) {
        std::string html = web::row_html(screen_, row);
        std::string& shown = shown_[static_cast<std::size_t>(row - 1)];
        if (drawn_ && html == shown) continue;
        js_set_row(row - 1, html.c_str());
        shown = std::move(html);
    }
    drawn_ = true;
    std::string cursor = web::cursor_text(screen_);
    if (cursor != cursor_) js_set_cursor(cursor.c_str());
    cursor_ = cursor;
}

void PageConsole::pump(bool wait) {
    int timeout_ms = wait ? -1 : 0;
    long pending = decoder_.pending_timeout(monotonic_ms());
    if (pending >= 0 && (timeout_ms < 0 || pending < timeout_ms))
        timeout_ms = static_cast<int>(pending);
    if (timeout_ms != 0) js_wait_input(timeout_ms);
    exit_if_signalled();
    std::uint8_t buf[256];
    int n = js_take_input(buf, sizeof buf);
    more_input_ = n == static_cast<int>(sizeof buf);
    long now = monotonic_ms();
    for (int i = 0; i < n; ++i) decoder_.feed(buf[i], now);
    decoder_.tick(monotonic_ms());
    while (decoder_.has_key()) push_key(decoder_.pop_key());
}

}  // namespace

std::unique_ptr<Console> open_terminal(std::string*) {
    return std::make_unique<PageConsole>();
}

bool output_is_utf8() {
    return true;
}

}  // namespace platform
