#pragma once
// The settings store: the eleven keys of section ScreenSaver.Jangleshanks in
// the settings file, read by the setup dialog and by the saver window (each
// with its own defaults and order) and written by the setup dialog's OK.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jk::kernel {
class Profile;
} // namespace jk::kernel

namespace jk::settings {

inline constexpr std::string_view kSettingsSection = "ScreenSaver.Jangleshanks";
/// Readers name the file bare (it is then looked up in the user folder).
inline constexpr std::string_view kReaderFileName = "Control.ini";
/// The writer names it by full path, in the same spelling: a first OK creates it so,
/// an existing file of another spelling alone is written in place under its own name,
/// and beside other spellings this one is taken, as the readers take it.
inline constexpr std::string_view kWriterFileName = "Control.ini";
/// The settings service's buffer: at most 34 characters come back.
inline constexpr std::size_t kValueBuffer = 35;
/// The saver's texts (scene letters, inscription lines) keep 15 characters.
inline constexpr std::size_t kSaverTextLength = 15;

/// The full path the setup dialog's OK writes to: the user folder and kWriterFileName.
std::filesystem::path writerSettingsPath();

/// A number the settings file holds that does not convert: its key and the platform's text.
struct SettingError {
    std::string key;
    std::string text;
    friend bool operator==(const SettingError&, const SettingError&) = default;
};

/// What the saver window takes from the settings. Numbers start at the saver's
/// defaults; the texts start empty (a key present but empty leaves them so).
struct SaverSettings {
    std::string BounceLetters = "ABCDEFGHIJ";
    std::int16_t Change = 1;
    std::int16_t MaxFlapper = 12;
    std::int16_t Backgrounds = 0;
    std::int16_t SaveBricks = 0;
    std::int16_t Bricks = 0;
    std::int16_t DeathNotice = 0;
    std::string DeathNotice1;
    std::string DeathNotice2;
    std::string DeathNotice3;
    std::string DeathNotice4;
    /// The conversion error texts met, in reading order; the failing key kept its default.
    std::vector<SettingError> errors;
};

/// What the options of one run set over the file's values. A key left unset keeps the
/// file's value; nothing here is ever written back to the file.
struct SaverOverrides {
    std::optional<std::string> BounceLetters;
    std::optional<std::int16_t> Change;
    std::optional<std::int16_t> MaxFlapper;
    std::optional<std::int16_t> Backgrounds;
    friend bool operator==(const SaverOverrides&, const SaverOverrides&) = default;
};

/// Puts the run's values over the ones read from the file; a key replaced so has no
/// conversion error left to report.
void applyOverrides(SaverSettings& settings, const SaverOverrides& overrides);

/// Reads the saver's settings (order Bounce, Change, MaxFlapper, ...). A key that
/// does not convert is reported in errors and keeps its default; the rest are still read.
SaverSettings readSaverSettings(const std::filesystem::path& file);
/// The same from a settings file already read and parsed (the path form reads the file once).
SaverSettings readSaverSettings(const kernel::Profile& profile);

/// Ticks per scene from Change: (2-c)^2*300+250 in 16-bit wrap-around arithmetic.
std::int16_t sceneTicks(std::int16_t change);

/// The setup dialog's controls as the store fills and writes them. The initial
/// values are the dialog's own starting values (its definition).
struct SetupSettings {
    std::int16_t change = 1;        ///< selected "Boredom Threshold" button, -1 for none
    std::int16_t maxFlapper = 12;   ///< "Number of Skeletons" position, 1..24
    bool backgroundsTicked = true;
    bool saveBricksTicked = true;
    bool bounceTileSelected = false;
    bool jogTileSelected = false;
    std::int16_t bricksValue = 0;
    std::int16_t deathNoticeValue = 0;
    std::string deathNotice1;       ///< "First Name" box, whole
    std::string deathNotice2;       ///< "Surname"
    std::string deathNotice3;       ///< "Born"
    std::string deathNotice4;       ///< "Died"
    /// The conversion error text that stopped the reading, if any.
    std::optional<std::string> error;
};

/// Reads the setup dialog's settings; stops at the first conversion error.
SetupSettings readSetupSettings(const std::filesystem::path& file);
/// The same from a settings file already read and parsed (the path form reads the file once).
SetupSettings readSetupSettings(const kernel::Profile& profile);

/// Writes all eleven keys in order; a failed write is silent and leaves the old file whole.
void writeSetupSettings(const std::filesystem::path& file, const SetupSettings& settings);

/// The value text the writer stores for each key, in writing order (key, value).
std::vector<std::pair<std::string, std::string>> settingsToWrite(const SetupSettings& settings);

} // namespace jk::settings
