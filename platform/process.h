#pragma once
// What a program that runs without a screen needs of its process: SIGINT and SIGTERM as a
// request to stop, its standard input as a stream whose end it can watch, and its standard
// error as the terminal it may redraw lines on.
#include <cstddef>
#include <cstdint>

namespace platform {

// Before anything else is opened: a standard descriptor (0, 1, 2) that is closed is opened on
// the null device, so that no port or file opened later takes its number and gets the text
// meant for it; and a write to a pipe whose reader is gone fails (EPIPE) instead of ending
// the program, so that its caller decides.
void take_standard_descriptors();

// From here on SIGINT and SIGTERM end no wait at once: they are held back outside the
// waits that let them in (SerialPort::wait_readable), and there only mark the stop.
void hold_stop_signals();
bool stop_requested();
// From here on SIGINT, SIGTERM, SIGHUP and SIGQUIT end nothing by themselves: the first that
// comes is kept for stop_signal(), for a program that finishes what it has begun and then
// ends. Waits and reads go on through them.
void catch_stop_signals();
// The number of that signal; 0 while none has come.
int stop_signal();

// The descriptor of standard input, for wait_readable.
int stdin_fd();
bool stdin_is_terminal();
// What standard input has; 0 at its end or on an error.
std::size_t read_stdin(std::uint8_t* buf, std::size_t len);
// Waits until standard input has bytes (or its end) to read, or a signal of
// catch_stop_signals came; false for the signal. Nothing is read.
bool wait_stdin();
bool stdout_is_terminal();

// Whether standard error is a terminal, and its width in columns (0 when it does not say).
bool stderr_is_terminal();
int stderr_columns();

}  // namespace platform
