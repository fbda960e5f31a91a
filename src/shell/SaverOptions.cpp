#include "shell/SaverOptions.h"

#include <array>
#include <charconv>
#include <limits>
#include <string_view>
#include <utility>

#ifndef JK_VERSION
#error "JK_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace jk::shell {

namespace {

// X window ids are 32-bit resource ids; anything wider is a typing error.
constexpr std::uint64_t kMaxWindowId = std::numeric_limits<std::uint32_t>::max();

std::optional<std::uint64_t> parseNumber(std::string_view digits, int base, std::uint64_t max)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc{} || end != digits.data() + digits.size() || value > max)
        return std::nullopt;
    return value;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

/// The value of an option, from "--name=value" or from the next argument.
struct OptionValue {
    std::optional<std::string_view> text;
    bool fromNextArgument = false;
};

OptionValue valueOf(std::string_view argument, std::string_view name,
                    const std::vector<std::string>& args, std::size_t index)
{
    if (argument.size() > name.size())
        return {argument.substr(name.size() + 1), false};
    if (index + 1 < args.size())
        return {args[index + 1], true};
    return {};
}

/// True when the argument is the option itself or "option=value" (the "--" forms only).
bool names(std::string_view argument, std::string_view option, bool takesEquals)
{
    if (argument == option)
        return true;
    return takesEquals && argument.size() > option.size() && argument.substr(0, option.size()) == option
           && argument[option.size()] == '=';
}

/// "-name", "--name" or "--name=value" for an option of the settings for one run, which
/// take the single-dash form too, as a daemon's hacks do: the option as spelled, without
/// its "=value"; empty when the argument is another one.
std::string_view spelledAs(std::string_view argument, std::string_view name, bool takesValue)
{
    if (argument.starts_with("--")) {
        const std::string_view rest = argument.substr(2);
        if (rest == name || (takesValue && rest.size() > name.size() && rest.starts_with(name)
                             && rest[name.size()] == '='))
            return argument.substr(0, 2 + name.size());
        return {};
    }
    return argument.size() > 1 && argument[0] == '-' && argument.substr(1) == name ? argument
                                                                                     : std::string_view{};
}

/// The words an option takes and the value each one sets, in the order --help gives them.
template <class Value, std::size_t N>
using Words = std::array<std::pair<std::string_view, Value>, N>;

// The setup dialog's "Boredom Threshold" buttons, as Change writes them.
constexpr Words<std::int16_t, 3> kBoredomWords{{{"long", 0}, {"average", 1}, {"short", 2}}};
// The dialog's scene tiles as Bounce writes them: neither tile selected is the random pick.
constexpr Words<std::string_view, 4> kSceneWords{
    {{"hoppers", "A"}, {"joggers", "B"}, {"alternate", "AB"}, {"random", "ABCDEFGHIJK"}}};

template <class Value, std::size_t N>
std::optional<Value> wordValue(std::string_view text, const Words<Value, N>& words)
{
    for (const auto& [word, value] : words)
        if (word == text)
            return value;
    return std::nullopt;
}

/// "a, b or c".
template <class Value, std::size_t N>
std::string wordList(const Words<Value, N>& words)
{
    std::string list;
    for (std::size_t i = 0; i < N; ++i)
        list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(words[i].first);
    return list;
}

/// The error for an option's missing or unknown value: "NAME takes WHAT[, not 'VALUE']".
std::string takes(std::string_view option, const std::string& what, const OptionValue& value)
{
    return std::string(option) + " takes " + what
           + (value.text ? ", not " + quoted(*value.text) : std::string());
}

/// Reads --scale at args[index] (and its value, stepping index past it); false with
/// options.error set when the value is missing or out of range.
bool readScale(const std::vector<std::string>& args, std::size_t& index, SaverOptions& options)
{
    const OptionValue value = valueOf(args[index], "--scale", args, index);
    const auto scale = value.text ? parseNumber(*value.text, 10, kMaxScale) : std::nullopt;
    if (!scale || *scale < kMinScale) {
        options.error = takes("--scale", "a whole number from " + std::to_string(kMinScale) + " to "
                                             + std::to_string(kMaxScale), value);
        return false;
    }
    options.scale = static_cast<int>(*scale);
    index += value.fromNextArgument ? 1 : 0;
    return true;
}

} // namespace

SaverOptions parseSetupOptions(const std::vector<std::string>& args)
{
    SaverOptions options;
    // The first argument is the configure switch itself, whatever follows its two characters.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (names(args[i], "--scale", true) && !readScale(args, i, options))
            break;
    }
    return options;
}

std::optional<std::uint64_t> parseWindowId(std::string_view text)
{
    std::optional<std::uint64_t> id;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        id = parseNumber(text.substr(2), 16, kMaxWindowId);
    else
        id = parseNumber(text, 10, kMaxWindowId);
    if (id == 0u)
        return std::nullopt;
    return id;
}

SaverOptions parseSaverOptions(const std::vector<std::string>& args, const char* xscreensaverWindowEnv)
{
    SaverOptions options;
    // The first help, version or malformed option ends the reading, as with getopt.
    for (std::size_t i = 0; i < args.size() && !options.help && !options.version && options.error.empty(); ++i) {
        const std::string_view argument = args[i];
        const std::string_view skeletons = spelledAs(argument, "skeletons", true);
        const std::string_view boredom = spelledAs(argument, "boredom", true);
        const std::string_view scenes = spelledAs(argument, "scenes", true);
        if (argument == "-root" || argument == "--root") {
            options.root = true;
        } else if (names(argument, "-window-id", false) || names(argument, "--window-id", true)) {
            const OptionValue value = valueOf(argument, argument.starts_with("--") ? "--window-id" : "-window-id", args, i);
            if (!value.text) {
                options.error = std::string(argument) + " needs a window id (decimal, or hex with 0x)";
                break;
            }
            options.windowId = parseWindowId(*value.text);
            if (!options.windowId)
                options.error = "not a window id: " + quoted(*value.text) + " (decimal, or hex with 0x)";
            i += value.fromNextArgument ? 1 : 0;
        } else if (names(argument, "--scale", true)) {
            if (!readScale(args, i, options))
                break;
        } else if (!skeletons.empty()) {
            const OptionValue value = valueOf(argument, skeletons, args, i);
            const auto count = value.text ? parseNumber(*value.text, 10, kMaxSkeletons) : std::nullopt;
            if (!count || *count < kMinSkeletons) {
                options.error = takes(skeletons, "a whole number from " + std::to_string(kMinSkeletons)
                                                     + " to " + std::to_string(kMaxSkeletons), value);
                break;
            }
            options.overrides.MaxFlapper = static_cast<std::int16_t>(*count);
            i += value.fromNextArgument ? 1 : 0;
        } else if (!boredom.empty()) {
            const OptionValue value = valueOf(argument, boredom, args, i);
            const auto change = value.text ? wordValue(*value.text, kBoredomWords) : std::nullopt;
            if (!change) {
                options.error = takes(boredom, wordList(kBoredomWords), value);
                break;
            }
            options.overrides.Change = *change;
            i += value.fromNextArgument ? 1 : 0;
        } else if (!scenes.empty()) {
            const OptionValue value = valueOf(argument, scenes, args, i);
            const auto letters = value.text ? wordValue(*value.text, kSceneWords) : std::nullopt;
            if (!letters) {
                options.error = takes(scenes, wordList(kSceneWords), value);
                break;
            }
            options.overrides.BounceLetters = std::string(*letters);
            i += value.fromNextArgument ? 1 : 0;
        } else if (!spelledAs(argument, "backdrops", false).empty()) {
            options.overrides.Backgrounds = 0;  // 0 is on, as the file has it
        } else if (!spelledAs(argument, "no-backdrops", false).empty()) {
            options.overrides.Backgrounds = 1;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument.size() > 2 && argument.starts_with("--")) {
            options.error = "unknown option " + quoted(argument);
        }
        // Anything else is one of the old arguments (/s, /p 1234, ...), which run the saver.
    }
    if (!options.windowId && options.error.empty() && !options.help && !options.version
        && xscreensaverWindowEnv != nullptr && xscreensaverWindowEnv[0] != '\0') {
        options.windowId = parseWindowId(xscreensaverWindowEnv);
        if (!options.windowId)
            options.error = "XSCREENSAVER_WINDOW is not a window id: " + quoted(xscreensaverWindowEnv);
    }
    return options;
}

std::string usageText()
{
    return "Usage: jangleshanks [option...]\n"
           "       jangleshanks /c\n"
           "\n"
           "Skeletons on space hoppers bounce and jog across the screen.\n"
           "\n"
           "Modes:\n"
           "  (no option), --root    the saver on the whole screen; a key, a click or a\n"
           "                         mouse movement ends it\n"
           "  --window-id ID         draw into the window ID that a screen-saver daemon\n"
           "                         gives (also taken from XSCREENSAVER_WINDOW); input\n"
           "                         is left to the daemon, SIGTERM ends it\n"
           "  /c, -c, c, /C, -C, C   the setup dialog (only the first two characters of\n"
           "                         the first argument count)\n"
           "\n"
           "Options:\n"
           "  -root, --root          the standalone saver (the default)\n"
           "  -window-id ID, --window-id ID\n"
           "                         the window to draw into, decimal or hex with 0x\n"
           "  --scale N              show every pixel N times as large, 1 to 8\n"
           "                         (default: one for every 1000 pixels of the\n"
           "                         screen's height, at least 1); also after /c,\n"
           "                         for the setup dialog\n"
           "  -h, --help             print this help and exit\n"
           "  --version              print the version and exit\n"
           "\n"
           "Settings for this run only, over those of the setup dialog (the file is\n"
           "left as it is; the single-dash forms, as -skeletons N, work too):\n"
           "  --skeletons N          the number of skeletons, 1 to 24\n"
           "  --boredom long|average|short\n"
           "                         how long a scene lasts\n"
           "  --scenes hoppers|joggers|alternate|random\n"
           "                         space hoppers, joggers, the two in turn, or one of\n"
           "                         the two at random for every scene\n"
           "  --backdrops, --no-backdrops\n"
           "                         the painted backdrops, or black ground\n"
           "\n"
           "Files:\n"
           "  $XDG_CONFIG_HOME/jangleshanks/Control.ini   the settings\n"
           "  $XDG_CONFIG_HOME/jangleshanks/flyshank.dat  the kept brick arrangement\n"
           "  ($XDG_CONFIG_HOME is ~/.config when unset)\n"
           "\n"
           "See jangleshanks(6) for the settings and the signals.\n";
}

std::string versionText() { return "jangleshanks " JK_VERSION "\n"; }

} // namespace jk::shell
