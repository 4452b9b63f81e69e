/*
 * Reads a new user's password twice from the terminal with echo switched off, then checks the two
 * answers. SilentTerminal restores the saved settings and closes the device when it is destroyed,
 * whichever way askNewPassword is left.
 */
#include "setup/password_prompt.h"

#include "setup/file_output.h"

#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace nb::setup {

namespace {

// The terminal of the run, echo off while it is read; closed on the way out.
class SilentTerminal {
public:
    // /dev/tty is the terminal even when stdin or stdout are redirected; O_NOCTTY keeps it from
    // becoming the controlling terminal of a process that has none.
    SilentTerminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        if (fd_ < 0 || ::tcgetattr(fd_, &saved_) != 0)
            throw SetupError("no terminal to type the new user's password at: set ISC_PASSWORD_NEW in the "
                             "environment of this run instead");
        termios silent = saved_;
        // Only echo is turned off, so line input stays and read gets the line once Enter is
        // pressed; TCSAFLUSH drops what was typed ahead.
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fd_, TCSAFLUSH, &silent);
    }
    ~SilentTerminal()
    {
        if (fd_ < 0)
            return;
        ::tcsetattr(fd_, TCSAFLUSH, &saved_);
        ::close(fd_);
    }
    SilentTerminal(const SilentTerminal&) = delete;
    SilentTerminal& operator=(const SilentTerminal&) = delete;

    std::string ask(const std::string& prompt)
    {
        write(prompt);
        std::string answer;
        char c = 0;
        // Stops at a newline, at end of file or on a failed read; the newline is not kept.
        while (::read(fd_, &c, 1) == 1 && c != '\n')
            answer += c;
        // With echo off the Enter does not show, so a newline is written to move past the prompt.
        write("\n");
        return answer;
    }

private:
    void write(const std::string& text)
    {
        if (::write(fd_, text.data(), text.size()) < 0)
            return; // the question shows or not; the answer is read either way
    }

    int fd_;
    termios saved_{};
};

} // namespace

std::string askNewPassword(const std::string& user)
{
    SilentTerminal terminal;
    const std::string first = terminal.ask("Password of the new user " + user + ": ");
    const std::string second = terminal.ask("The same password again: ");
    if (first.empty())
        throw SetupError("no password typed; the user " + user + " was not made");
    if (first != second)
        throw SetupError("the two passwords differ; the user " + user + " was not made");
    return first;
}

} // namespace nb::setup
