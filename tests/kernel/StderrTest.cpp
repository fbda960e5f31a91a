#include "platform/kernel/Stderr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace jk::kernel {
namespace {

TEST(Stderr, PrintableEscapesEveryByteThatIsNoPrintableAscii)
{
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"plain text", "'abc' is not a valid integer value", "'abc' is not a valid integer value"},
        {"empty", "", ""},
        {"space and tilde stay", " ~", " ~"},
        {"a terminal's escape", "\x1b[2J", "\\x1b[2J"},
        {"line breaks", "one\ntwo\r\n", "one\\x0atwo\\x0d\\x0a"},
        {"a NUL inside", std::string("a\0b", 3), "a\\x00b"},
        {"tab and bell", "\t\a", "\\x09\\x07"},
        {"DEL", "\x7f", "\\x7f"},
        {"bytes over 126: UTF-8 and Latin-1", "J\xc3\xbcrgen \xe9", "J\\xc3\\xbcrgen \\xe9"},
        {"the highest byte", "\xff", "\\xff"},
        {"a backslash is printable", "a\\x1b", "a\\x1b"},
    };
    for (const Case& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.name;
}

// What reaches fd 2 while say runs: captured through a temporary file in its place.
std::string captureStderr(const std::function<void()>& say)
{
    std::FILE* file = std::tmpfile();
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(file), STDERR_FILENO);
    say();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

std::string captureStderr(std::string_view message)
{
    return captureStderr([message] { sayLine(message); });
}

TEST(Stderr, SayLineWritesOneLineUnderTheProgramsName)
{
    EXPECT_EQ(captureStderr("lost the connection to the display"),
              "jangleshanks: lost the connection to the display\n");
    // A hostile settings value: neither a second line nor a raw control character.
    EXPECT_EQ(captureStderr("'1\n\x1b]0;owned\x07' is not a valid integer value."),
              "jangleshanks: '1\\x0a\\x1b]0;owned\\x07' is not a valid integer value.\n");
}

// A library's lines through the C library's stream come out whole, one at a time, in
// the program's voice, however they were cut into writes; none once silenced. (Each
// test runs in a process of its own, so the stream's change stays in this one.)
TEST(Stderr, LibraryLinesSpeakInTheProgramsVoice)
{
    routeLibraryLines();
    EXPECT_EQ(captureStderr([] {
                  std::fprintf(stderr, "Xlib: ignoring invalid extension event %d\nX connection to :%d", 161, 7);
                  std::fprintf(stderr, " broken\n");
                  std::fflush(stderr);
              }),
              "jangleshanks: Xlib: ignoring invalid extension event 161\njangleshanks: X connection to :7 broken\n");
    silenceLibraryLines();
    EXPECT_EQ(captureStderr([] {
                  std::fputs("an echo of the loss\n", stderr);
                  std::fflush(stderr);
              }),
              "");
}

} // namespace
} // namespace jk::kernel
