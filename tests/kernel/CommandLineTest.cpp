#include "platform/kernel/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jk::kernel {
namespace {

struct DispatchCase {
    const char* name;
    std::vector<std::string> args; // after the program name
    bool setup;
};

// Every argument form of the start-up's edge cases, through the whole chain:
// argument vector -> one line -> first argument -> switch -> mode.
TEST(CommandLine, ModeFromArguments)
{
    const std::vector<DispatchCase> cases{
        {"no argument", {}, false},
        {"/s", {"/s"}, false},
        {"-S", {"-S"}, false},
        {"s", {"s"}, false},
        {"/p with number", {"/p", "1234"}, false},
        {"/c", {"/c"}, true},
        {"-c", {"-c"}, true},
        {"c", {"c"}, true},
        {"/C", {"/C"}, true},
        {"-C", {"-C"}, true},
        {"C", {"C"}, true},
        {"/c:1234", {"/c:1234"}, true},
        {"/config", {"/config"}, true},
        {"-Config", {"-Config"}, true},
        {"cx", {"cx"}, false},
        {"Config", {"Config"}, false},
        {"c:", {"c:"}, false},
        {"C:", {"C:"}, false},
        {"quoted /c", {"\"/c\""}, false},
        {"leading blanks", {"   /c"}, true},
        {"control characters before", {"\t\x01\x1f/c"}, true},
        {"/c as second argument", {"word", "/c"}, false},
        {"empty first argument then /c", {"", "/c"}, true},
        {"Latin-1 letter", {"\xE9" "c"}, false},
        {"c then blank inside one argument", {"c x"}, true},
    };
    for (const DispatchCase& c : cases) {
        std::vector<std::string> storage{"jangleshanks"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        const std::string line = rebuildCommandLine(static_cast<int>(storage.size()), argv.data());
        EXPECT_EQ(isConfigureSwitch(commandSwitch(firstArgument(line))), c.setup) << c.name;
    }
}

TEST(CommandLine, PiecesOfTheRule)
{
    std::vector<std::string> storage{"prog", "/p", "1234", "x"};
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    EXPECT_EQ(rebuildCommandLine(4, argv.data()), "/p 1234 x");
    EXPECT_EQ(rebuildCommandLine(1, argv.data()), "");
    EXPECT_EQ(rebuildCommandLine(0, nullptr), "");

    EXPECT_EQ(firstArgument("  \t abc def"), "abc");
    EXPECT_EQ(firstArgument("   "), "");
    EXPECT_EQ(firstArgument(""), "");
    EXPECT_EQ(commandSwitch("/config"), "/c");
    EXPECT_EQ(commandSwitch("c"), "c");
    EXPECT_EQ(commandSwitch(""), "");
    EXPECT_FALSE(isConfigureSwitch(""));
    EXPECT_FALSE(isConfigureSwitch("/c "));
}

} // namespace
} // namespace jk::kernel
