#include "settings/SettingsStore.h"

#include "platform/kernel/NumberConversion.h"
#include "platform/kernel/ProfileFile.h"
#include "platform/kernel/UserFolder.h"

#include <array>

namespace jk::settings {

namespace {

enum class Key {
    Change,
    MaxFlapper,
    Backgrounds,
    SaveBricks,
    Bounce,
    Bricks,
    DeathNotice,
    DeathNotice1,
    DeathNotice2,
    DeathNotice3,
    DeathNotice4,
};

/// One key as both readers see it. A fallback is the text used when the key is
/// present but empty; none means the target keeps what it held.
struct KeySpec {
    Key key;
    std::string_view name;
    bool isNumber;
    std::string_view setupDefault;
    std::optional<std::string_view> setupEmpty;
    std::string_view saverDefault;
    std::optional<std::string_view> saverEmpty;
};

// In the order the setup dialog reads and writes them. An empty Bounce in the
// setup dialog reads as its default, so both tiles are selected.
constexpr std::array<KeySpec, 11> kKeys{{
    {Key::Change, "Change", true, "1", "1", "1", "1"},
    {Key::MaxFlapper, "MaxFlapper", true, "12", "12", "12", "12"},
    {Key::Backgrounds, "Backgrounds", true, "0", "0", "0", "0"},
    {Key::SaveBricks, "SaveBricks", true, "1", "0", "0", "0"},
    {Key::Bounce, "Bounce", false, "ABCDEFGHIJK", "ABCDEFGHIJK", "ABCDEFGHIJ", "ABCDEFGHIJ"},
    {Key::Bricks, "Bricks", true, "0", std::nullopt, "0", "0"},
    {Key::DeathNotice, "DeathNotice", true, "0", std::nullopt, "0", "0"},
    {Key::DeathNotice1, "DeathNotice1", false, " ", std::nullopt, " ", std::nullopt},
    {Key::DeathNotice2, "DeathNotice2", false, " ", std::nullopt, " ", std::nullopt},
    {Key::DeathNotice3, "DeathNotice3", false, " ", std::nullopt, " ", std::nullopt},
    {Key::DeathNotice4, "DeathNotice4", false, " ", std::nullopt, " ", std::nullopt},
}};

/// The saver reads Bounce first, then the others in the table's order.
constexpr std::array<Key, 11> kSaverOrder{
    Key::Bounce,      Key::Change,       Key::MaxFlapper,   Key::Backgrounds,
    Key::SaveBricks,  Key::Bricks,       Key::DeathNotice,  Key::DeathNotice1,
    Key::DeathNotice2, Key::DeathNotice3, Key::DeathNotice4,
};

const KeySpec& spec(Key key)
{
    return kKeys[static_cast<std::size_t>(key)];
}

/// Reads one key: the value as the service gives it, the empty fallback when it
/// is present but empty, or nothing when the target keeps its value.
std::optional<std::string> readValue(const kernel::Profile& profile, std::string_view name,
                                     std::string_view defaultValue,
                                     std::optional<std::string_view> emptyFallback)
{
    std::string value = profile.readString(kSettingsSection, name, defaultValue, kValueBuffer);
    if (!value.empty())
        return value;
    if (emptyFallback)
        return std::string(*emptyFallback);
    return std::nullopt;
}

std::int16_t clamp16(std::int16_t value, std::int16_t low, std::int16_t high)
{
    return value < low ? low : (value > high ? high : value);
}

std::string firstChars(std::string_view text, std::size_t count)
{
    return std::string(text.substr(0, count));
}

} // namespace

std::filesystem::path writerSettingsPath()
{
    return kernel::userFolder() / kWriterFileName;
}

std::int16_t sceneTicks(std::int16_t change)
{
    // Each step keeps its low 16 bits, as the system's 16-bit integers do: Change=13 goes negative.
    auto wrap = [](std::int32_t v) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
    };
    const std::int16_t d = wrap(2 - std::int32_t{change});
    const std::int16_t s = wrap(std::int32_t{d} * d);
    return wrap(std::int32_t{s} * 300 + 250);
}

SaverSettings readSaverSettings(const std::filesystem::path& file)
{
    // One read and one parse of the file for all eleven keys.
    return readSaverSettings(kernel::readProfile(file));
}

SaverSettings readSaverSettings(const kernel::Profile& profile)
{
    SaverSettings out;
    for (Key key : kSaverOrder) {
        const KeySpec& k = spec(key);
        std::optional<std::string> value = readValue(profile, k.name, k.saverDefault, k.saverEmpty);
        if (!value)
            continue;
        if (!k.isNumber) {
            std::string text = firstChars(*value, kSaverTextLength);
            switch (key) {
            case Key::Bounce: out.BounceLetters = std::move(text); break;
            case Key::DeathNotice1: out.DeathNotice1 = std::move(text); break;
            case Key::DeathNotice2: out.DeathNotice2 = std::move(text); break;
            case Key::DeathNotice3: out.DeathNotice3 = std::move(text); break;
            case Key::DeathNotice4: out.DeathNotice4 = std::move(text); break;
            default: break;
            }
            continue;
        }
        std::int16_t number = 0;
        try {
            number = kernel::strToInt16(*value);
        } catch (const kernel::ConversionError& error) {
            // Reported, and the key keeps its default; the other keys are still read.
            out.errors.push_back({std::string(k.name), error.what()});
            continue;
        }
        switch (key) {
        case Key::Change: out.Change = number; break;
        case Key::MaxFlapper: out.MaxFlapper = number; break;
        case Key::Backgrounds: out.Backgrounds = number; break;
        case Key::SaveBricks: out.SaveBricks = number; break;
        case Key::Bricks: out.Bricks = number; break;
        case Key::DeathNotice: out.DeathNotice = number; break;
        default: break;
        }
    }
    return out;
}

void applyOverrides(SaverSettings& settings, const SaverOverrides& overrides)
{
    const auto replaced = [&](Key key) {
        std::erase_if(settings.errors, [&](const SettingError& e) { return e.key == spec(key).name; });
    };
    if (overrides.Change)
        replaced(Key::Change);
    if (overrides.MaxFlapper)
        replaced(Key::MaxFlapper);
    if (overrides.Backgrounds)
        replaced(Key::Backgrounds);
    if (overrides.BounceLetters)
        settings.BounceLetters = firstChars(*overrides.BounceLetters, kSaverTextLength);
    if (overrides.Change)
        settings.Change = *overrides.Change;
    if (overrides.MaxFlapper)
        settings.MaxFlapper = *overrides.MaxFlapper;
    if (overrides.Backgrounds)
        settings.Backgrounds = *overrides.Backgrounds;
}

SetupSettings readSetupSettings(const std::filesystem::path& file)
{
    return readSetupSettings(kernel::readProfile(file));
}

SetupSettings readSetupSettings(const kernel::Profile& profile)
{
    SetupSettings out;
    for (const KeySpec& k : kKeys) {
        std::optional<std::string> value = readValue(profile, k.name, k.setupDefault, k.setupEmpty);
        if (!value)
            continue;
        if (!k.isNumber) {
            switch (k.key) {
            case Key::Bounce: {
                const std::string letters = firstChars(*value, kSaverTextLength);
                if (letters.find('A') != std::string::npos)
                    out.bounceTileSelected = true;
                if (letters.find('B') != std::string::npos)
                    out.jogTileSelected = true;
                break;
            }
            case Key::DeathNotice1: out.deathNotice1 = std::move(*value); break;
            case Key::DeathNotice2: out.deathNotice2 = std::move(*value); break;
            case Key::DeathNotice3: out.deathNotice3 = std::move(*value); break;
            case Key::DeathNotice4: out.deathNotice4 = std::move(*value); break;
            default: break;
            }
            continue;
        }
        std::int16_t number = 0;
        try {
            number = kernel::strToInt16(*value);
        } catch (const kernel::ConversionError& error) {
            // The dialog stops reading here; the keys after it keep its starting values.
            out.error = error.what();
            return out;
        }
        switch (k.key) {
        case Key::Change: out.change = clamp16(number, -1, 2); break;
        case Key::MaxFlapper: out.maxFlapper = clamp16(number, 1, 24); break;
        case Key::Backgrounds: out.backgroundsTicked = number == 0; break;
        case Key::SaveBricks: out.saveBricksTicked = number == 1; break;
        case Key::Bricks: out.bricksValue = number; break;
        case Key::DeathNotice: out.deathNoticeValue = number; break;
        default: break;
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> settingsToWrite(const SetupSettings& s)
{
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(kKeys.size());
    for (const KeySpec& k : kKeys) {
        std::string value;
        switch (k.key) {
        case Key::Change: value = std::to_string(s.change); break;
        case Key::MaxFlapper: value = std::to_string(s.maxFlapper); break;
        // Backgrounds is stored inverted: 0 means backdrops on.
        case Key::Backgrounds: value = s.backgroundsTicked ? "0" : "1"; break;
        case Key::SaveBricks: value = s.saveBricksTicked ? "1" : "0"; break;
        case Key::Bounce:
            if (s.bounceTileSelected)
                value += 'A';
            if (s.jogTileSelected)
                value += 'B';
            if (value.empty())
                value = "ABCDEFGHIJK";
            break;
        case Key::Bricks: value = std::to_string(s.bricksValue); break;
        case Key::DeathNotice: value = std::to_string(s.deathNoticeValue); break;
        case Key::DeathNotice1: value = s.deathNotice1; break;
        case Key::DeathNotice2: value = s.deathNotice2; break;
        case Key::DeathNotice3: value = s.deathNotice3; break;
        case Key::DeathNotice4: value = s.deathNotice4; break;
        }
        out.emplace_back(std::string(k.name), std::move(value));
    }
    return out;
}

void writeSetupSettings(const std::filesystem::path& file, const SetupSettings& settings)
{
    // The keys in their order, as one replacement of the file; the result is not
    // examined: a failed write leaves the old file whole.
    kernel::writeProfileStrings(file, kSettingsSection, settingsToWrite(settings));
}

} // namespace jk::settings
