/*
 * Checks how the screen saver's settings travel between Control.ini and the two structures that
 * hold them. Most cases write a section into a temporary user folder, read it through the bare
 * file name and compare fields or the bytes written back. The dialog's reader limits some values
 * and stops at the first number it can't convert, while the saver's reader keeps numbers as they
 * stand, lists the bad ones and reads on. The temporary folder has to exist before a reader or the
 * writer's path is used, since both look there. The last check is plain arithmetic and touches no
 * file.
 */
#include "settings/SettingsStore.h"

#include "kernel/TempFolder.h"
#include "platform/kernel/ProfileFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace jk::settings {
namespace {

using jk::testing::readBytes;
using jk::testing::TempFolder;
using jk::testing::writeBytes;

/// The readers' bare file name over a section written from memory.
class SettingsStore : public ::testing::Test {
protected:
    // Adds the section header that both readers look under, so a case lists just its key lines.
    void givenSection(const std::string& lines)
    {
        writeBytes(m_temp.userFolder() / "Control.ini", "[ScreenSaver.Jangleshanks]\n" + lines);
    }
    // Asked for at the moment of writing rather than stored, because the answer depends on which
    // spelling of the name is on disk by then.
    std::filesystem::path writerPath() const { return writerSettingsPath(); }

    // The framework builds a new fixture for every test, so no settings file carries over from one
    // to the next.
    TempFolder m_temp;
};

TEST_F(SettingsStore, NoSectionThenOkWritesTheDialogDefaults)
{
    // A foreign section gives a file that exists but lacks the saver's keys, and later shows that
    // writing leaves other sections in place.
    writeBytes(m_temp.userFolder() / "Control.ini", "[Other]\nx=1\n");
    const SetupSettings s = readSetupSettings(kReaderFileName);
    EXPECT_EQ(s.change, 1);
    EXPECT_EQ(s.maxFlapper, 12);
    EXPECT_TRUE(s.backgroundsTicked);
    EXPECT_TRUE(s.saveBricksTicked);
    EXPECT_TRUE(s.bounceTileSelected);
    EXPECT_TRUE(s.jogTileSelected);
    // A missing notice reads as one space, unlike a key with nothing after the equals sign, which
    // reads as empty text.
    EXPECT_EQ(s.deathNotice1, " ");
    EXPECT_EQ(s.deathNotice4, " ");
    EXPECT_FALSE(s.error);

    writeSetupSettings(writerPath(), s);
    // Backgrounds is stored the other way round from its tick box: ticked writes 0, whereas a
    // ticked SaveBricks writes 1. The new section follows the old one after a blank line.
    EXPECT_EQ(readBytes(m_temp.userFolder() / "Control.ini"),
              "[Other]\nx=1\n\n[ScreenSaver.Jangleshanks]\nChange=1\nMaxFlapper=12\nBackgrounds=0\n"
              "SaveBricks=1\nBounce=AB\nBricks=0\nDeathNotice=0\nDeathNotice1= \nDeathNotice2= \n"
              "DeathNotice3= \nDeathNotice4= \n");
}

TEST_F(SettingsStore, SetupReaderCases)
{
    struct Case {
        const char* lines;
        // A plain function pointer suffices because the lambdas capture nothing; a check that
        // needs outside data would need another type.
        void (*check)(const SetupSettings&);
    };
    // Change is cut to 16 bits before it is limited to -1..2: 65536 becomes 0, where limiting
    // first would give 2. MaxFlapper is held to 1..24, and $0C is hexadecimal for 12. An empty
    // number takes a default instead of failing, but an empty SaveBricks gives unticked while a
    // missing one gives ticked. Bounce is searched in its first 15 characters, so the A and B
    // after C to Q, exactly 15 letters, go unseen. A notice keeps 34 characters of the 40 given.
    const std::vector<Case> cases{
        {"Bounce=CDE\n", [](const SetupSettings& s) { EXPECT_FALSE(s.bounceTileSelected || s.jogTileSelected); }},
        {"Bounce=Ba\n", [](const SetupSettings& s) { EXPECT_TRUE(!s.bounceTileSelected && s.jogTileSelected); }},
        // Letters compare with case: neither "b" nor "a" selects a tile.
        {"Bounce=ba\n", [](const SetupSettings& s) { EXPECT_FALSE(s.bounceTileSelected || s.jogTileSelected); }},
        {"Bounce=\n", [](const SetupSettings& s) { EXPECT_TRUE(s.bounceTileSelected && s.jogTileSelected); }},
        {"Bounce=CDEFGHIJKLMNOPQAB\n", // A and B only after the first 15
         [](const SetupSettings& s) { EXPECT_FALSE(s.bounceTileSelected || s.jogTileSelected); }},
        {"Backgrounds=1\n", [](const SetupSettings& s) { EXPECT_FALSE(s.backgroundsTicked); }},
        {"Backgrounds=\n", [](const SetupSettings& s) { EXPECT_TRUE(s.backgroundsTicked); }},
        {"SaveBricks=\n", [](const SetupSettings& s) { EXPECT_FALSE(s.saveBricksTicked); }},
        {"SaveBricks=2\n", [](const SetupSettings& s) { EXPECT_FALSE(s.saveBricksTicked); }},
        {"Change=7\n", [](const SetupSettings& s) { EXPECT_EQ(s.change, 2); }},
        {"Change=-5\n", [](const SetupSettings& s) { EXPECT_EQ(s.change, -1); }},
        {"Change = 0 \n", [](const SetupSettings& s) { EXPECT_EQ(s.change, 0); }},
        {"Change=65536\n", [](const SetupSettings& s) { EXPECT_EQ(s.change, 0); }},
        {"MaxFlapper=40\n", [](const SetupSettings& s) { EXPECT_EQ(s.maxFlapper, 24); }},
        {"MaxFlapper=0\n", [](const SetupSettings& s) { EXPECT_EQ(s.maxFlapper, 1); }},
        {"MaxFlapper=$0C\n", [](const SetupSettings& s) { EXPECT_EQ(s.maxFlapper, 12); }},
        {"MaxFlapper=\n", [](const SetupSettings& s) { EXPECT_EQ(s.maxFlapper, 12); }},
        {"Bricks=5\nDeathNotice=-3\n", [](const SetupSettings& s) {
             // These two numbers have no control that limits them, so 5 and -3 come through
             // unchanged.
             EXPECT_EQ(s.bricksValue, 5);
             EXPECT_EQ(s.deathNoticeValue, -3);
         }},
        {"Bricks=\nDeathNotice=\n", [](const SetupSettings& s) {
             EXPECT_EQ(s.bricksValue, 0);
             EXPECT_EQ(s.deathNoticeValue, 0);
         }},
        {"DeathNotice1=12345678901234567890\nDeathNotice2=\n", [](const SetupSettings& s) {
             EXPECT_EQ(s.deathNotice1, "12345678901234567890");
             EXPECT_EQ(s.deathNotice2, "");
             // The key is absent here, so it gets the one-space default next to the empty text of
             // DeathNotice2.
             EXPECT_EQ(s.deathNotice3, " ");
         }},
        {"DeathNotice1=1234567890123456789012345678901234567890\n",
         [](const SetupSettings& s) { EXPECT_EQ(s.deathNotice1, "1234567890123456789012345678901234"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        givenSection(c.lines);
        const SetupSettings s = readSetupSettings(kReaderFileName);
        // Empty, oversized and hexadecimal numbers all count as readable; none of them may set the
        // error.
        EXPECT_FALSE(s.error);
        c.check(s);
    }
}

TEST_F(SettingsStore, SetupReaderStopsAtAConversionError)
{
    // The first key read is the bad one, and the valid values after it differ from the starting
    // ones, so reading on would be noticed.
    givenSection("Change=abc\nMaxFlapper=3\nBackgrounds=1\nBounce=A\nDeathNotice1=Al\n");
    SetupSettings s = readSetupSettings(kReaderFileName);
    ASSERT_TRUE(s.error);
    EXPECT_EQ(*s.error, "'abc' is not a valid integer value");
    // A default-built structure supplies the values that must survive, so the check follows any
    // change to them.
    const SetupSettings start;
    EXPECT_EQ(s.change, start.change);
    EXPECT_EQ(s.maxFlapper, 12);
    EXPECT_TRUE(s.backgroundsTicked && s.saveBricksTicked);
    // The tiles start unselected and the notice starts empty. The defaults for missing keys, both
    // tiles and one space, are applied during reading, which never got that far.
    EXPECT_FALSE(s.bounceTileSelected || s.jogTileSelected);
    EXPECT_EQ(s.deathNotice1, "");

    // Keys before the bad one are read; the ones after keep the starting values.
    givenSection("Change=0\nMaxFlapper=12abc\nBackgrounds=1\n");
    // Change comes before MaxFlapper, so its 0 is kept, and Backgrounds comes after, so its 1 does
    // not untick the box. The digits at the front of 12abc are not accepted as a number.
    s = readSetupSettings(kReaderFileName);
    ASSERT_TRUE(s.error);
    EXPECT_EQ(*s.error, "'12abc' is not a valid integer value");
    EXPECT_EQ(s.change, 0);
    EXPECT_EQ(s.maxFlapper, 12);
    EXPECT_TRUE(s.backgroundsTicked);
}

TEST_F(SettingsStore, WriterValues)
{
    struct Case {
        const char* name;
        // Changes one field of a default-built structure, which has no tile selected.
        void (*change)(SetupSettings&);
        const char* key;
        const char* value;
    };
    // With no tile selected, Bounce gets the whole run A to K rather than an empty value. The
    // number for Bricks and a long notice are passed on unchanged.
    const std::vector<Case> cases{
        {"no tile", [](SetupSettings&) {}, "Bounce", "ABCDEFGHIJK"},
        {"jog only", [](SetupSettings& s) { s.jogTileSelected = true; }, "Bounce", "B"},
        {"hopper only", [](SetupSettings& s) { s.bounceTileSelected = true; }, "Bounce", "A"},
        {"both", [](SetupSettings& s) { s.bounceTileSelected = s.jogTileSelected = true; }, "Bounce", "AB"},
        {"no button", [](SetupSettings& s) { s.change = -1; }, "Change", "-1"},
        {"backgrounds off", [](SetupSettings& s) { s.backgroundsTicked = false; }, "Backgrounds", "1"},
        {"save bricks off", [](SetupSettings& s) { s.saveBricksTicked = false; }, "SaveBricks", "0"},
        {"odd bricks value", [](SetupSettings& s) { s.bricksValue = 5; }, "Bricks", "5"},
        {"long text whole", [](SetupSettings& s) { s.deathNotice2 = std::string(20, 'x'); },
         "DeathNotice2", "xxxxxxxxxxxxxxxxxxxx"},
    };
    for (const Case& c : cases) {
        SetupSettings s;
        c.change(s);
        // The pairs are built without touching the disk, so the values can be checked apart from
        // the file handling.
        const auto pairs = settingsToWrite(s);
        ASSERT_EQ(pairs.size(), 11u);
        bool found = false;
        for (const auto& [key, value] : pairs) {
            if (key == c.key) {
                EXPECT_EQ(value, c.value) << c.name;
                found = true;
            }
        }
        // Without this, a misspelled or dropped key would pass, since the comparison in the loop
        // would never run.
        EXPECT_TRUE(found) << c.name;
    }
}

TEST_F(SettingsStore, DialogRoundTripWritesBackWhatItRead)
{
    givenSection("Change=7\nMaxFlapper=40\nBounce=CDE\nBricks=5\nDeathNotice1=abcdefghijklmnopqrst\n");
    // What goes back is the limited value, not the text in the file: 7 returns as 2 and 40 as 24.
    // CDE selects no tile and so returns as A to K, and the missing SaveBricks is written as 1.
    writeSetupSettings(writerPath(), readSetupSettings(kReaderFileName));
    const std::string file = readBytes(m_temp.userFolder() / "Control.ini");
    // The line end in each search text makes sure the whole value matches, not just its beginning.
    for (const char* line : {"Change=2\n", "MaxFlapper=24\n", "Bounce=ABCDEFGHIJK\n", "Bricks=5\n",
                             "DeathNotice1=abcdefghijklmnopqrst\n", "SaveBricks=1\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line;
}

// Uses no fixture because every case needs a folder of its own. The file system must tell upper
// from lower case, or the spellings could not stand side by side.
TEST(SettingsFileName, SpellingsOnDiskChooseOneFileForBothReadersAndTheWriter)
{
    // Each spelling present holds its own MaxFlapper (2, 3, ...), so the value read
    // tells which file was taken; the writer must then update that one and add none.
    struct Case {
        const char* name;
        std::vector<std::string> present;
        std::string chosen;
    };
    // Control.ini wins whatever else is present. Otherwise byte order decides, and capitals sort
    // first: C is 0x43 and c is 0x63, so CONTROL.INI comes before control.ini.
    const Case cases[] = {
        {"a first start creates the documented name", {}, "Control.ini"},
        {"the documented name alone", {"Control.ini"}, "Control.ini"},
        {"the lower-case name alone is written in place", {"control.ini"}, "control.ini"},
        {"another spelling alone", {"CONTROL.INI"}, "CONTROL.INI"},
        {"beside the lower-case name the documented one wins", {"control.ini", "Control.ini"}, "Control.ini"},
        {"beside the upper-case name the documented one wins", {"CONTROL.INI", "Control.ini"}, "Control.ini"},
        {"three spellings", {"control.ini", "CONTROL.INI", "Control.ini"}, "Control.ini"},
        {"two other spellings: the first in byte order", {"control.ini", "CONTROL.INI"}, "CONTROL.INI"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        std::filesystem::create_directories(temp.userFolder());
        int expected = 12;  // both readers' default with no file
        for (std::size_t i = 0; i < c.present.size(); ++i) {
            // Counts from 2, so three files hold 2, 3 and 4, none of which equals the default of
            // 12.
            const int value = static_cast<int>(i) + 2;
            writeBytes(temp.userFolder() / c.present[i],
                       "[ScreenSaver.Jangleshanks]\nMaxFlapper=" + std::to_string(value) + "\n");
            if (c.present[i] == c.chosen)
                expected = value;
        }
        EXPECT_EQ(readSetupSettings(kReaderFileName).maxFlapper, expected) << c.name;
        EXPECT_EQ(readSaverSettings(kReaderFileName).MaxFlapper, expected) << c.name;

        SetupSettings written;
        // 20 differs from the default and from all values placed in the files, so finding it
        // proves that the write arrived.
        written.maxFlapper = 20;
        writeSetupSettings(writerSettingsPath(), written);
        std::vector<std::string> after, before = c.present;
        for (const auto& entry : std::filesystem::directory_iterator(temp.userFolder()))
            after.push_back(entry.path().filename().string());
        // With no file at the start, exactly the chosen name must appear; in the other cases the
        // listing must stay the same.
        if (before.empty())
            before.push_back(c.chosen);
        // A directory is listed in no promised order, so both lists are sorted before they are
        // compared.
        std::sort(after.begin(), after.end());
        std::sort(before.begin(), before.end());
        EXPECT_EQ(after, before) << c.name;
        EXPECT_NE(readBytes(temp.userFolder() / c.chosen).find("MaxFlapper=20\n"), std::string::npos) << c.name;
        // Reading once more shows that the readers still settle on the file the writer updated.
        EXPECT_EQ(readSaverSettings(kReaderFileName).MaxFlapper, 20) << c.name;
    }
}

TEST_F(SettingsStore, FailedWriteIsSilentAndKeepsTheOldFile)
{
    // A regular file where a folder is needed makes it impossible to create the path below it,
    // whatever rights the user has. An exception from the writer would fail the test.
    writeBytes(m_temp.path() / "plain", "x");
    writeSetupSettings(m_temp.path() / "plain" / "sub" / "control.ini", SetupSettings{});
    EXPECT_FALSE(std::filesystem::exists(m_temp.path() / "plain" / "sub"));
}

TEST_F(SettingsStore, SaverReaderCases)
{
    {
        // No file at all.
        const SaverSettings s = readSaverSettings(kReaderFileName);
        // The saver's own defaults differ from the dialog's: ten letters for Bounce, and 0 for
        // SaveBricks where the dialog shows a tick.
        EXPECT_EQ(s.BounceLetters, "ABCDEFGHIJ");
        EXPECT_EQ(s.Change, 1);
        EXPECT_EQ(s.MaxFlapper, 12);
        EXPECT_EQ(s.Backgrounds, 0);
        EXPECT_EQ(s.SaveBricks, 0);
        EXPECT_EQ(s.Bricks, 0);
        EXPECT_EQ(s.DeathNotice, 0);
        EXPECT_EQ(s.DeathNotice1, " ");
        EXPECT_EQ(s.DeathNotice4, " ");
        EXPECT_TRUE(s.errors.empty());
    }
    // An empty Bounce falls back to the ten letters, but an empty notice stays empty. MaxFlapper
    // stays at 40, because the limit of 24 belongs to the dialog's reader.
    givenSection("Bounce=\nDeathNotice1=\nMaxFlapper=40\nBricks=5\nSaveBricks=\n");
    SaverSettings s = readSaverSettings(kReaderFileName);
    EXPECT_EQ(s.BounceLetters, "ABCDEFGHIJ");
    EXPECT_EQ(s.DeathNotice1, "");
    EXPECT_EQ(s.DeathNotice2, " ");
    EXPECT_EQ(s.MaxFlapper, 40);
    EXPECT_EQ(s.Bricks, 5);
    EXPECT_EQ(s.SaveBricks, 0);

    // Both texts have 20 characters and are cut to 15 here, while the dialog's reader keeps a
    // notice of that length whole.
    givenSection("Bounce=ABABABABABABABABABAB\nDeathNotice3=12345678901234567890\nChange=2\n");
    s = readSaverSettings(kReaderFileName);
    EXPECT_EQ(s.BounceLetters, "ABABABABABABABA");
    EXPECT_EQ(s.DeathNotice3, "123456789012345");
    EXPECT_EQ(s.Change, 2);
}

TEST_F(SettingsStore, SaverReportsEachBadNumberAndReadsOn)
{
    givenSection("Change=abc\nMaxFlapper=1.5\nBackgrounds=1\nDeathNotice=1\nDeathNotice1=Al\n");
    const SaverSettings s = readSaverSettings(kReaderFileName);
    // The size is asserted before the entries are indexed. They stand in the order in which the
    // keys are read.
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0], (SettingError{"Change", "'abc' is not a valid integer value"}));
    EXPECT_EQ(s.errors[1], (SettingError{"MaxFlapper", "'1.5' is not a valid integer value"}));
    // A bad number leaves its own field at the default and does not affect the keys after it.
    EXPECT_EQ(s.Change, 1);
    EXPECT_EQ(s.MaxFlapper, 12);
    EXPECT_EQ(s.Backgrounds, 1);
    EXPECT_EQ(s.DeathNotice, 1);
    EXPECT_EQ(s.DeathNotice1, "Al");
}

TEST_F(SettingsStore, AKeyTheRunReplacesHasNoErrorLeft)
{
    // Four numbers that can't be converted give four errors, from which an override should remove
    // those of the keys it sets.
    givenSection("Change=abc\nMaxFlapper=1.5\nBackgrounds=on\nBricks=yes\n");
    struct Case {
        const char* name;
        SaverOverrides overrides;
        std::vector<std::string> keysLeft;
    };
    // Builds an override set inside the table; fields the lambda leaves alone count as not given.
    const auto with = [](auto set) {
        SaverOverrides o;
        set(o);
        return o;
    };
    // Setting a field counts even when the value is 0: the last case gives 0 for Change and
    // Backgrounds, and their errors still go. Bricks remains there because none of these overrides
    // replaces it.
    const Case cases[] = {
        {"no overrides", {}, {"Change", "MaxFlapper", "Backgrounds", "Bricks"}},
        {"the skeletons", with([](auto& o) { o.MaxFlapper = 3; }), {"Change", "Backgrounds", "Bricks"}},
        {"the boredom and the backdrops", with([](auto& o) { o.Change = 2; o.Backgrounds = 1; }),
         {"MaxFlapper", "Bricks"}},
        {"the scenes: Bounce has no conversion to fail", with([](auto& o) { o.BounceLetters = "A"; }),
         {"Change", "MaxFlapper", "Backgrounds", "Bricks"}},
        {"every one a run can set",
         with([](auto& o) { o.Change = 0; o.MaxFlapper = 1; o.Backgrounds = 0; o.BounceLetters = "B"; }),
         {"Bricks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, because applying overrides alters the settings and their error
        // list.
        SaverSettings s = readSaverSettings(kReaderFileName);
        applyOverrides(s, c.overrides);
        std::vector<std::string> keys;
        for (const SettingError& e : s.errors) keys.push_back(e.key);
        // Compares order as well as content, so removing an error must not rearrange the others.
        EXPECT_EQ(keys, c.keysLeft);
    }
}

// Both readers take the file read and parsed once: with the file gone after that
// one read, every key still comes from it.
TEST_F(SettingsStore, BothReadersWorkFromOneParsedFile)
{
    givenSection("Change=2\nMaxFlapper=$0C\nSaveBricks=1\nBounce=Ba\nDeathNotice2=Bones\n");
    const kernel::Profile profile = kernel::readProfile(kReaderFileName);
    // From here on, a reader that went back to the disk would find no file and return defaults,
    // such as 1 for Change instead of 2.
    std::filesystem::remove(m_temp.userFolder() / "Control.ini");

    const SaverSettings saver = readSaverSettings(profile);
    EXPECT_EQ(saver.Change, 2);
    EXPECT_EQ(saver.MaxFlapper, 12);
    EXPECT_EQ(saver.SaveBricks, 1);
    // The saver keeps the letters with their case, while the dialog below turns the same text into
    // one selected tile, since a small a does not match.
    EXPECT_EQ(saver.BounceLetters, "Ba");
    EXPECT_EQ(saver.DeathNotice2, "Bones");

    const SetupSettings setup = readSetupSettings(profile);
    EXPECT_EQ(setup.change, 2);
    EXPECT_EQ(setup.maxFlapper, 12);
    EXPECT_TRUE(setup.saveBricksTicked);
    EXPECT_TRUE(!setup.bounceTileSelected && setup.jogTileSelected);
    EXPECT_EQ(setup.deathNotice2, "Bones");

    // Parsed from memory, the same bytes read the same.
    const SaverSettings fromMemory =
        readSaverSettings(kernel::parseProfile("[ScreenSaver.Jangleshanks]\nChange=2\nMaxFlapper=$0C\n"));
    EXPECT_EQ(fromMemory.Change, 2);
    EXPECT_EQ(fromMemory.MaxFlapper, 12);
}

// A FIFO, a folder or a link to nothing under the settings file's name: both
// readers take their defaults at once (no wait for a writer) and OK writes nothing.
TEST_F(SettingsStore, SpecialFilesUnderTheNameGiveDefaultsAndAreNotReplaced)
{
    const auto file = m_temp.userFolder() / "Control.ini";
    // These steps capture the path, which a plain function pointer could not hold, hence
    // std::function.
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"folder", [&] { std::filesystem::create_directory(file); }},
        {"dangling link", [&] { std::filesystem::create_symlink("gone.ini", file); }},
    };
    for (const auto& [name, make] : cases) {
        // Clears the previous kind of entry first; creating a FIFO, folder or link under a name
        // already taken would fail.
        std::filesystem::remove_all(m_temp.userFolder());
        std::filesystem::create_directories(m_temp.userFolder());
        make();
        // symlink_status looks at the link itself. Following it would report the missing target
        // instead, and a replaced link could not be told from a kept one.
        const auto kind = std::filesystem::symlink_status(file).type();
        EXPECT_EQ(readSaverSettings(kReaderFileName).MaxFlapper, 12) << name;
        EXPECT_EQ(readSetupSettings(kReaderFileName).maxFlapper, 12) << name;
        writeSetupSettings(writerPath(), SetupSettings{});
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind) << name;
        // One entry means that no temporary file was left behind and that the write did not create
        // gone.ini through the link.
        EXPECT_EQ(testing::entryCount(m_temp.userFolder()), 1u) << name;
    }
}

TEST(SceneTicks, SixteenBitArithmetic)
{
    struct Case {
        std::int16_t change;
        std::int16_t ticks;
    };
    // The values agree with 250 + 300 * (change - 2) squared, wrapped to 16 bits. For 12 that is
    // 30000 + 250 = 30250, which still fits; for 13 it is 36300 + 250 = 36550, which wraps to
    // 36550 - 65536 = -28986. At -32768 the difference squared leaves 4 in 16 bits, the same as
    // for 0, hence 1450 again.
    const Case cases[] = {
        {0, 1450},   {1, 550},     {2, 250},      {3, 550},     {4, 1450},
        {-8, 30250}, {12, 30250},  {13, -28986},  {-32768, 1450}, {32767, 2950},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sceneTicks(c.change), c.ticks) << c.change;
}

} // namespace
} // namespace jk::settings
