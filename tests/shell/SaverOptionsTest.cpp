// The saver mode's options read from the arguments and XSCREENSAVER_WINDOW: what
// each form gives, which wins, and the message for every malformed one.

#include "shell/SaverOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace jk::shell {
namespace {

struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* env;
    std::optional<std::uint64_t> windowId;
    bool root;
    int scale;
};

TEST(SaverOptions, WellFormedOptions) {
    const Case cases[] = {
        {"nothing", {}, nullptr, std::nullopt, false, 0},
        {"the old saver switches are left alone", {"/s", "/p", "1234", "-S", "s", "-p:1234", "-a"}, nullptr,
         std::nullopt, false, 0},
        {"--window-id hex", {"--window-id", "0x1a00007"}, nullptr, 0x1a00007, false, 0},
        {"--window-id upper-case hex", {"--window-id", "0X1A00007"}, nullptr, 0x1a00007, false, 0},
        {"-window-id decimal", {"-window-id", "27262983"}, nullptr, 27262983, false, 0},
        {"--window-id=", {"--window-id=0x2c"}, nullptr, 0x2c, false, 0},
        {"the largest window id", {"--window-id", "0xffffffff"}, nullptr, 0xffffffffu, false, 0},
        {"XSCREENSAVER_WINDOW decimal", {}, "4194311", 4194311, false, 0},
        {"XSCREENSAVER_WINDOW hex", {}, "0x400007", 0x400007, false, 0},
        {"XSCREENSAVER_WINDOW upper-case hex, as MATE's saver writes it", {"--root"}, "0x1A00007", 0x1a00007, true, 0},
        {"XSCREENSAVER_WINDOW decimal with -root, as xsecurelock runs it", {"-root"}, "23068679", 23068679, true, 0},
        {"an empty XSCREENSAVER_WINDOW is unset", {}, "", std::nullopt, false, 0},
        {"the option wins over the variable", {"-window-id", "0x10"}, "0x20", 0x10, false, 0},
        {"the option wins over a malformed variable", {"--window-id", "16"}, "junk", 16, false, 0},
        {"-root", {"-root"}, nullptr, std::nullopt, true, 0},
        {"--root", {"--root"}, nullptr, std::nullopt, true, 0},
        {"--root with a window id: the window", {"--root", "--window-id", "0x30"}, nullptr, 0x30, true, 0},
        {"--root under the daemon's variable", {"--root"}, "0x40", 0x40, true, 0},
        {"--scale N", {"--scale", "2"}, nullptr, std::nullopt, false, 2},
        {"--scale=N", {"--root", "--scale=8"}, nullptr, std::nullopt, true, 8},
        {"the last of two values", {"--scale", "2", "--scale", "3"}, nullptr, std::nullopt, false, 3},
        {"a value that looks like an option is a value", {"--window-id", "0x5", "--scale", "1"}, nullptr, 5, false, 1},
        {"a lone --", {"--"}, nullptr, std::nullopt, false, 0},
        // One dash works as two, with the value attached or in the next argument.
        {"-window-id=", {"-window-id=0x10"}, nullptr, 0x10, false, 0},
        {"-window-id= over the variable", {"-window-id=16"}, "0x20", 16, false, 0},
        {"-scale N", {"-scale", "3"}, nullptr, std::nullopt, false, 3},
        {"-scale=N", {"-root", "-scale=2"}, nullptr, std::nullopt, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaverOptions options = parseSaverOptions(c.args, c.env);
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(options.windowId, c.windowId);
        EXPECT_EQ(options.root, c.root);
        EXPECT_EQ(options.scale, c.scale);
        EXPECT_FALSE(options.help);
        EXPECT_FALSE(options.version);
    }
}

TEST(SaverOptions, TheSettingsForOneRunSetOnlyTheKeysTheyName) {
    using settings::SaverOverrides;
    struct Run {
        const char* name;
        std::vector<std::string> args;
        SaverOverrides overrides;
    };
    const auto with = [](auto set) {
        SaverOverrides o;
        set(o);
        return o;
    };
    const Run cases[] = {
        {"none", {"--root"}, {}},
        {"--skeletons N", {"--skeletons", "5"}, with([](auto& o) { o.MaxFlapper = 5; })},
        {"--skeletons=N, the lowest", {"--skeletons=1"}, with([](auto& o) { o.MaxFlapper = 1; })},
        {"-skeletons N, the highest", {"-skeletons", "24"}, with([](auto& o) { o.MaxFlapper = 24; })},
        {"--boredom long", {"--boredom", "long"}, with([](auto& o) { o.Change = 0; })},
        {"--boredom=average", {"--boredom=average"}, with([](auto& o) { o.Change = 1; })},
        {"-boredom short", {"-boredom", "short"}, with([](auto& o) { o.Change = 2; })},
        {"--scenes hoppers", {"--scenes", "hoppers"}, with([](auto& o) { o.BounceLetters = "A"; })},
        {"--scenes joggers", {"--scenes", "joggers"}, with([](auto& o) { o.BounceLetters = "B"; })},
        {"-scenes alternate", {"-scenes", "alternate"}, with([](auto& o) { o.BounceLetters = "AB"; })},
        {"--scenes=random", {"--scenes=random"}, with([](auto& o) { o.BounceLetters = "ABCDEFGHIJK"; })},
        {"--backdrops", {"--backdrops"}, with([](auto& o) { o.Backgrounds = 0; })},
        {"-no-backdrops", {"-no-backdrops"}, with([](auto& o) { o.Backgrounds = 1; })},
        {"-skeletons=N", {"-skeletons=5"}, with([](auto& o) { o.MaxFlapper = 5; })},
        {"-boredom=long", {"-boredom=long"}, with([](auto& o) { o.Change = 0; })},
        {"-scenes=joggers", {"-scenes=joggers"}, with([](auto& o) { o.BounceLetters = "B"; })},
        {"-backdrops", {"-backdrops"}, with([](auto& o) { o.Backgrounds = 0; })},
        {"the last of two wins", {"--backdrops", "--no-backdrops", "--skeletons", "3", "-skeletons", "4"},
         with([](auto& o) { o.Backgrounds = 1; o.MaxFlapper = 4; })},
        {"all four, as a daemon's page writes them",
         {"--root", "--skeletons", "20", "--boredom", "short", "--scenes", "joggers", "--no-backdrops"},
         with([](auto& o) { o.MaxFlapper = 20; o.Change = 2; o.BounceLetters = "B"; o.Backgrounds = 1; })},
    };
    for (const Run& c : cases) {
        SCOPED_TRACE(c.name);
        const SaverOptions options = parseSaverOptions(c.args, nullptr);
        EXPECT_EQ(options.error, "");
        EXPECT_TRUE(options.overrides == c.overrides);
    }
    // With a daemon's window the options are the same.
    const SaverOptions hack = parseSaverOptions({"--scenes", "hoppers", "-window-id", "0x40"}, nullptr);
    EXPECT_EQ(hack.windowId, 0x40u);
    EXPECT_EQ(hack.overrides.BounceLetters, "A");
}

TEST(SaverOptions, MalformedOptionsSayWhatIsWrong) {
    struct Bad {
        std::vector<std::string> args;
        const char* env;
        const char* error;
    };
    const Bad cases[] = {
        {{"--window-id"}, nullptr, "--window-id needs a window id (decimal, or hex with 0x)"},
        {{"-window-id"}, nullptr, "-window-id needs a window id (decimal, or hex with 0x)"},
        {{"--window-id", "0"}, nullptr, "not a window id: '0' (decimal, or hex with 0x)"},
        {{"--window-id", "0x"}, nullptr, "not a window id: '0x' (decimal, or hex with 0x)"},
        {{"--window-id", "12abc"}, nullptr, "not a window id: '12abc' (decimal, or hex with 0x)"},
        {{"--window-id", "1a00007"}, nullptr, "not a window id: '1a00007' (decimal, or hex with 0x)"},
        {{"--window-id", "-5"}, nullptr, "not a window id: '-5' (decimal, or hex with 0x)"},
        {{"--window-id", "+5"}, nullptr, "not a window id: '+5' (decimal, or hex with 0x)"},
        {{"--window-id", " 5"}, nullptr, "not a window id: ' 5' (decimal, or hex with 0x)"},
        {{"--window-id", "0x100000000"}, nullptr, "not a window id: '0x100000000' (decimal, or hex with 0x)"},
        {{"--window-id", "99999999999999999999999"}, nullptr,
         "not a window id: '99999999999999999999999' (decimal, or hex with 0x)"},
        {{"--window-id="}, nullptr, "not a window id: '' (decimal, or hex with 0x)"},
        {{}, "window", "XSCREENSAVER_WINDOW is not a window id: 'window'"},
        {{"--root"}, "0x", "XSCREENSAVER_WINDOW is not a window id: '0x'"},
        {{"--scale"}, nullptr, "--scale takes a whole number from 1 to 8"},
        {{"--scale", "0"}, nullptr, "--scale takes a whole number from 1 to 8, not '0'"},
        {{"--scale", "9"}, nullptr, "--scale takes a whole number from 1 to 8, not '9'"},
        {{"--scale", "2.5"}, nullptr, "--scale takes a whole number from 1 to 8, not '2.5'"},
        {{"--scale=-1"}, nullptr, "--scale takes a whole number from 1 to 8, not '-1'"},
        {{"--scale", "18446744073709551617"}, nullptr,
         "--scale takes a whole number from 1 to 8, not '18446744073709551617'"},
        {{"--fullscreen"}, nullptr, "unknown option '--fullscreen'"},
        {{"--root=1"}, nullptr, "--root takes no value, not '1'"},
        {{"-root=1"}, nullptr, "-root takes no value, not '1'"},
        {{"-help=me"}, nullptr, "-help takes no value, not 'me'"},
        {{"-fullscreen"}, nullptr, "unknown option '-fullscreen'"},
        {{"-skeleton=5"}, nullptr, "unknown option '-skeleton=5'"},
        {{"---scale", "2"}, nullptr, "unknown option '---scale'"},
        {{"--=5"}, nullptr, "unknown option '--=5'"},
        {{"-window-id="}, nullptr, "not a window id: '' (decimal, or hex with 0x)"},
        {{"-window-id=0x"}, nullptr, "not a window id: '0x' (decimal, or hex with 0x)"},
        {{"-scale=9"}, nullptr, "-scale takes a whole number from 1 to 8, not '9'"},
        {{"-scale"}, nullptr, "-scale takes a whole number from 1 to 8"},
        {{"-skeletons=0"}, nullptr, "-skeletons takes a whole number from 1 to 24, not '0'"},
        {{"-boredom=Long"}, nullptr, "-boredom takes long, average or short, not 'Long'"},
        {{"-scenes="}, nullptr, "-scenes takes hoppers, joggers, alternate or random, not ''"},
        {{"--scale", "2", "--windowid", "5"}, nullptr, "unknown option '--windowid'"},
        {{"--skeletons"}, nullptr, "--skeletons takes a whole number from 1 to 24"},
        {{"--skeletons", "0"}, nullptr, "--skeletons takes a whole number from 1 to 24, not '0'"},
        {{"-skeletons", "25"}, nullptr, "-skeletons takes a whole number from 1 to 24, not '25'"},
        {{"--skeletons=12.0"}, nullptr, "--skeletons takes a whole number from 1 to 24, not '12.0'"},
        {{"--skeletons", "+3"}, nullptr, "--skeletons takes a whole number from 1 to 24, not '+3'"},
        {{"--skeletons="}, nullptr, "--skeletons takes a whole number from 1 to 24, not ''"},
        {{"--boredom"}, nullptr, "--boredom takes long, average or short"},
        {{"--boredom", "Long"}, nullptr, "--boredom takes long, average or short, not 'Long'"},
        {{"-boredom", "1"}, nullptr, "-boredom takes long, average or short, not '1'"},
        {{"--scenes", "AB"}, nullptr, "--scenes takes hoppers, joggers, alternate or random, not 'AB'"},
        {{"-scenes"}, nullptr, "-scenes takes hoppers, joggers, alternate or random"},
        {{"--backdrops=0"}, nullptr, "--backdrops takes no value, not '0'"},
        {{"-no-backdrops=1"}, nullptr, "-no-backdrops takes no value, not '1'"},
        {{"--skeleton", "5"}, nullptr, "unknown option '--skeleton'"},
        {{"--skeletonsx"}, nullptr, "unknown option '--skeletonsx'"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(no arguments)") : c.args[0]);
        EXPECT_EQ(parseSaverOptions(c.args, c.env).error, c.error);
    }
}

TEST(SaverOptions, TheFirstHelpVersionOrErrorEndsTheReading) {
    struct Order {
        std::vector<std::string> args;
        bool help;
        bool version;
        bool error;
    };
    const Order cases[] = {
        {{"--help"}, true, false, false},
        {{"-h"}, true, false, false},
        {{"--version"}, false, true, false},
        {{"-help"}, true, false, false},
        {{"-version"}, false, true, false},
        {{"--help", "--version"}, true, false, false},
        {{"--version", "--help"}, false, true, false},
        {{"--help", "--scale", "99"}, true, false, false},
        {{"--scale", "99", "--help"}, false, false, true},
        {{"--root", "--version", "--bogus"}, false, true, false},
    };
    for (const Order& c : cases) {
        SCOPED_TRACE(c.args[0] + " ...");
        // A malformed XSCREENSAVER_WINDOW does not stand between the user and the help.
        const SaverOptions options = parseSaverOptions(c.args, "junk");
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(!options.error.empty(), c.error) << options.error;
    }
}

TEST(SaverOptions, HelpAndVersionTexts) {
    EXPECT_EQ(versionText(), "jangleshanks 1.0.0\n");
    const std::string usage = usageText();
    for (const char* mention : {"--window-id", "-root", "--scale", "/c", "XSCREENSAVER_WINDOW", "Control.ini",
                                "flyshank.dat", "--help", "--version", "--skeletons N",
                                "--boredom long|average|short", "--scenes hoppers|joggers|alternate|random",
                                "--backdrops, --no-backdrops"})
        EXPECT_NE(usage.find(mention), std::string::npos) << mention;
}

} // namespace
} // namespace jk::shell
