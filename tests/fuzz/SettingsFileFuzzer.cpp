// The settings file over any bytes, parsed once and read by both readers: the
// saver's and the setup dialog's. Neither may fault or let a conversion error
// escape, each value keeps its reader's limits, and what the setup dialog's OK
// writes back into the file reads back as the same controls.
#include "FuzzSupport.h"

#include "platform/kernel/ProfileFile.h"
#include "settings/SettingsStore.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using jk::fuzz::check;
namespace settings = jk::settings;

constexpr std::size_t kLongestValue = settings::kValueBuffer - 1;

bool isConversionMessage(std::string_view message)
{
    constexpr std::string_view kTail = "' is not a valid integer value";
    return message.size() >= kTail.size() + 1 && message.front() == '\''
           && message.substr(message.size() - kTail.size()) == kTail;
}

bool fitsValue(const std::string& text, std::size_t longest)
{
    return text.size() <= longest && text.find('\0') == std::string::npos;
}

void checkSaver(const settings::SaverSettings& s)
{
    for (const settings::SettingError& error : s.errors)
        check(isConversionMessage(error.text), "a saver error is the conversion message");
    check(s.errors.size() <= 6, "at most one error per number key");
    for (const std::string* text : {&s.BounceLetters, &s.DeathNotice1, &s.DeathNotice2,
                                    &s.DeathNotice3, &s.DeathNotice4})
        check(fitsValue(*text, settings::kSaverTextLength), "a saver text keeps 15 characters");
}

void checkSetup(const settings::SetupSettings& s)
{
    if (s.error)
        check(isConversionMessage(*s.error), "the setup error is the conversion message");
    check(s.change >= -1 && s.change <= 2, "Boredom Threshold is -1..2");
    check(s.maxFlapper >= 1 && s.maxFlapper <= 24, "Number of Skeletons is 1..24");
    for (const std::string* text : {&s.deathNotice1, &s.deathNotice2, &s.deathNotice3,
                                    &s.deathNotice4})
        check(fitsValue(*text, kLongestValue), "a text box holds at most 34 characters");
}

/// A box's text as it reads back: the settings service trims blanks and tabs, so a
/// lone blank (the readers' default) comes back as a present, empty value.
std::string readBack(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameControls(const settings::SetupSettings& a, const settings::SetupSettings& b)
{
    // With no tile selected OK writes every letter, which selects both: that is the
    // dialog's rule, not a loss.
    const bool tilesKept = (!a.bounceTileSelected && !a.jogTileSelected)
                           || (a.bounceTileSelected == b.bounceTileSelected
                               && a.jogTileSelected == b.jogTileSelected);
    return tilesKept && a.change == b.change && a.maxFlapper == b.maxFlapper
           && a.backgroundsTicked == b.backgroundsTicked && a.saveBricksTicked == b.saveBricksTicked
           && a.bricksValue == b.bricksValue && a.deathNoticeValue == b.deathNoticeValue
           && readBack(a.deathNotice1) == b.deathNotice1 && readBack(a.deathNotice2) == b.deathNotice2
           && readBack(a.deathNotice3) == b.deathNotice3 && readBack(a.deathNotice4) == b.deathNotice4 && !b.error;
}

jk::fuzz::ScratchFolder& folder()
{
    static jk::fuzz::ScratchFolder instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = jk::fuzz::bytesOf(data, size);
    const jk::kernel::Profile profile = jk::kernel::parseProfile(bytes);
    for (std::string_view key : {"Change", "Bounce", "DeathNotice1"}) {
        if (const auto value = profile.find(settings::kSettingsSection, key)) {
            // The line is trimmed before the value is cut at a NUL, so blanks may end it.
            check(value->find('\0') == std::string_view::npos, "a value ends at its first NUL");
            check(value->empty() || (value->front() != ' ' && value->front() != '\t'),
                  "a value starts after the blanks and tabs");
        }
    }

    checkSaver(settings::readSaverSettings(profile));
    const settings::SetupSettings setup = settings::readSetupSettings(profile);
    checkSetup(setup);

    // OK rewrites the same file; a dialog that read every key must find them again. The
    // eleven atomic writes cost far more than the reading, so one input in sixteen (by
    // its hash, so a kept input always does the same) takes this path.
    if (!setup.error && jk::fuzz::hashOf(bytes) % 16 == 0) {
        const std::filesystem::path file = folder().put("Control.ini", bytes);
        settings::writeSetupSettings(file, setup);
        check(sameControls(setup, settings::readSetupSettings(file)),
              "the controls OK wrote read back the same");
    }
    return 0;
}
