/*
 * Runs the profile reader and writer against real files in a temporary folder and compares exact
 * values and bytes. Reading is checked through a file and through a Profile parsed from memory,
 * which have to agree. Writing is checked by the whole file left behind, so a change to an
 * unrelated line, line ending or byte order mark fails a test. The last test covers how a name is
 * matched to a file on disk when only its case differs. Tests share no files, since each makes its
 * own TempFolder, but within a test the steps often build on the file left by the step before.
 */
#include "platform/kernel/ProfileFile.h"

#include "kernel/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jk::kernel {
namespace {

using jk::testing::entryCount;
using jk::testing::readBytes;
using jk::testing::TempFolder;
using jk::testing::writeBytes;

// The size counts one place more than the longest result, so 35 returns at most 34 characters.
constexpr std::size_t kBuffer = 35;

struct ReadCase {
    const char* name;
    // A std::string with its own length, so that a case can hold a NUL byte; that case passes the
    // length 12 because a plain literal would end at the NUL.
    std::string file;
    const char* section;
    const char* key;
    std::string expected; // with default "dflt"
};

// Each case is a whole file written from memory, then one key read from it.
TEST(ProfileFile, ReadingOddFiles)
{
    const std::string longValue(5000, 'v');
    // A lookup stays in the first section that matches: with K only in the second [S], the default
    // comes back. Within a section the first line that has the key and an = wins, so a bare K is
    // passed over and K=2 below it is found. A header without its ] is an ordinary line and does
    // not end the section above it.
    const std::vector<ReadCase> cases{
        {"plain", "[S]\nK=value\n", "S", "K", "value"},
        {"absent key", "[S]\nOther=1\n", "S", "K", "dflt"},
        {"absent section", "[T]\nK=1\n", "S", "K", "dflt"},
        {"empty file", "", "S", "K", "dflt"},
        {"empty value", "[S]\nK=\n", "S", "K", ""},
        {"blanks around name and value", "[S]\n \t K \t=  2 \t\n", "S", "K", "2"},
        {"blanks around section", "  [ S ]  junk\nK=1\n", "S", "K", "1"},
        {"names ignore case", "[screensaver.JANGLESHANKS]\nchange=2\n", "ScreenSaver.Jangleshanks",
         "Change", "2"},
        {"CRLF", "[S]\r\nK=crlf\r\nL=x\r\n", "S", "K", "crlf"},
        {"lone CR", "[S]\rK=cr\rL=x", "S", "K", "cr"},
        {"no final newline", "[S]\nK=last", "S", "K", "last"},
        {"byte order mark", "\xEF\xBB\xBF[S]\nK=bom\n", "S", "K", "bom"},
        {"duplicate key, first wins", "[S]\nK=first\nK=second\n", "S", "K", "first"},
        {"duplicate section, first wins", "[S]\nA=1\n[T]\n[S]\nK=second\n", "S", "K", "dflt"},
        {"duplicate section, first's key", "[S]\nK=one\n[S]\nK=two\n", "S", "K", "one"},
        {"header without ]", "[S\nK=1\n", "S", "K", "dflt"},
        {"unclosed header stays in section before", "[S]\n[T\nK=1\n", "S", "K", "1"},
        {"key without =", "[S]\nK\nK=2\n", "S", "K", "2"},
        {"key without = alone", "[S]\nK\n", "S", "K", "dflt"},
        {"comment line", "[S]\n;K=c\nK=real\n", "S", "K", "real"},
        {"key before any section", "K=orphan\n[S]\n", "S", "K", "dflt"},
        {"second = is part of value", "[S]\nK=a=b\n", "S", "K", "a=b"},
        {"value cut at 34", "[S]\nK=" + std::string(40, 'x') + "\n", "S", "K", std::string(34, 'x')},
        {"very long line before", "[S]\nJunk=" + longValue + "\nK=found\n", "S", "K", "found"},
        {"very long value", "[S]\nK=" + longValue, "S", "K", std::string(34, 'v')},
        {"NUL ends the value", std::string("[S]\nK=ab\0cd\n", 12), "S", "K", "ab"},
        {"binary bytes", "\x01\xFF\x80\n[S]\n\xFE=\x01\nK=\xE9t\xE9\n", "S", "K", "\xE9t\xE9"},
        {"empty section name", "[]\nK=e\n", "", "K", "e"},
    };
    TempFolder temp;
    const auto file = temp.path() / "test.ini";
    for (const ReadCase& c : cases) {
        // The same path is overwritten for each case, so a reader that answered from an earlier
        // case's contents would fail.
        writeBytes(file, c.file);
        EXPECT_EQ(readProfileString(file, c.section, c.key, "dflt", kBuffer), c.expected) << c.name;
        // The same bytes parsed from memory give the same value.
        EXPECT_EQ(parseProfile(c.file).readString(c.section, c.key, "dflt", kBuffer), c.expected)
            << c.name << " (from memory)";
    }
}

// A file past 16 MiB is no settings file: it is neither read nor rewritten, and a
// run says so once on stderr however often it looks.
TEST(ProfileFile, AFileSkippedForItsSizeSaysSo)
{
    TempFolder temp;
    const auto file = temp.path() / "big.ini";
    writeBytes(file, "[S]\nK=v\n");
    // Growing the file keeps its first bytes and fills the rest with zeros. K=v is therefore still
    // there, and getting the default proves the file was skipped, not that the key was missing.
    std::filesystem::resize_file(file, (16u << 20) + 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(readProfileString(file, "S", "K", "d", kBuffer), "d");
    EXPECT_EQ(readProfile(file).find("S", "K"), std::nullopt);
    EXPECT_FALSE(writeProfileString(file, "S", "K", "w"));
    // The capture spans two reads and a refused write, so the exact comparison below also proves
    // that the message came once and not three times.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "jangleshanks: " + file.string()
                        + " is larger than 16 MiB: not a settings file, skipped (defaults used, "
                          "never rewritten)\n");
    EXPECT_EQ(std::filesystem::file_size(file), (16u << 20) + 1);

    // Exactly at the limit it is still read.
    std::filesystem::resize_file(file, 16u << 20);
    ::testing::internal::CaptureStderr();
    // K=v ends in a newline before the zero filling begins, so the value comes back without any of
    // it.
    EXPECT_EQ(readProfileString(file, "S", "K", "d", kBuffer), "v");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(ProfileFile, AParsedFileAnswersEveryKeyWithoutReadingAgain)
{
    TempFolder temp;
    const auto file = temp.path() / "test.ini";
    writeBytes(file, "[S]\nA=1\nB=\n[T]\nA=2\n");
    const Profile profile = readProfile(file);
    // With the file gone, the lookups below can be answered only from what readProfile kept in
    // memory.
    std::filesystem::remove(file);
    EXPECT_EQ(profile.find("S", "A"), std::optional<std::string_view>("1"));
    // A key with nothing after its = is found with an empty value, which differs from nullopt for
    // an absent key. Section and key match here in another case.
    EXPECT_EQ(profile.find("s", "b"), std::optional<std::string_view>(""));
    EXPECT_EQ(profile.find("T", "A"), std::optional<std::string_view>("2"));
    EXPECT_EQ(profile.find("S", "C"), std::nullopt);
    EXPECT_EQ(profile.find("U", "A"), std::nullopt);
    // A profile outlives the bytes it was parsed from.
    const Profile copied = [] {
        // This string is destroyed when the lambda returns, so a Profile holding views into it
        // would dangle by the time it is asked.
        std::string bytes = "[S]\nK=kept\n";
        return parseProfile(bytes);
    }();
    EXPECT_EQ(copied.readString("S", "K", "d", kBuffer), "kept");
    EXPECT_EQ(Profile().readString("S", "K", "dflt", kBuffer), "dflt");
}

TEST(ProfileFile, BufferSizeCutsValuesAndDefaults)
{
    TempFolder temp;
    const auto file = temp.path() / "test.ini";
    writeBytes(file, "[S]\nK=abcdef\n");
    EXPECT_EQ(readProfileString(file, "S", "K", "", 4), "abc");
    EXPECT_EQ(readProfileString(file, "S", "K", "", 1), "");
    // Size 0 has to be handled apart from the others: subtracting one from an unsigned zero would
    // wrap to a huge limit and let the whole value through.
    EXPECT_EQ(readProfileString(file, "S", "K", "", 0), "");
    // The default is cut by the same rule as a stored value, so size 5 leaves four characters.
    EXPECT_EQ(readProfileString(file, "S", "Missing", "ABCDEFGHIJK", 5), "ABCD");
    EXPECT_EQ(readProfileString(temp.path() / "none.ini", "S", "K", "d", kBuffer), "d");
    EXPECT_EQ(readProfileString(temp.path(), "S", "K", "d", kBuffer), "d"); // a folder
}

struct WriteCase {
    const char* name;
    std::string before;
    const char* key;
    const char* value;
    std::string after;
};

TEST(ProfileFile, WritingKeepsEveryOtherLine)
{
    // A replaced line is written anew with the caller's spelling and no blanks round the =, so "k
    // = old" becomes "K=x". A new key goes after the section's last line that is not blank, which
    // keeps the gap before the next header. A new section is set off by one blank line unless the
    // file is new or already ends in one: "[T]\nB=2" first gets its missing newline, then the
    // blank line, then [S]. Added lines use the file's own line ending.
    const std::vector<WriteCase> cases{
        {"new file", "", "K", "v", "[S]\nK=v\n"},
        {"replace value", "; top\n[S]\nA=1\nK=old\nB=2\n", "K", "new", "; top\n[S]\nA=1\nK=new\nB=2\n"},
        {"replace keeps case of other lines", "[s]\nk = old\n", "K", "x", "[s]\nK=x\n"},
        {"add key before blank line and next section", "[S]\nA=1\n\n[T]\nB=2\n", "K", "v",
         "[S]\nA=1\nK=v\n\n[T]\nB=2\n"},
        {"add key to empty section at end", "[S]", "K", "v", "[S]\nK=v\n"},
        {"add section after no final newline", "[T]\nB=2", "K", "v", "[T]\nB=2\n\n[S]\nK=v\n"},
        {"add section keeps blank separator", "[T]\nB=2\n\n", "K", "v", "[T]\nB=2\n\n[S]\nK=v\n"},
        {"CRLF file stays CRLF", "[T]\r\nB=2\r\n", "K", "v", "[T]\r\nB=2\r\n\r\n[S]\r\nK=v\r\n"},
        {"BOM kept", "\xEF\xBB\xBF[S]\nK=1\n", "K", "2", "\xEF\xBB\xBF[S]\nK=2\n"},
        {"first duplicate replaced", "[S]\nK=1\nK=2\n[S]\nK=3\n", "K", "9", "[S]\nK=9\nK=2\n[S]\nK=3\n"},
        {"value as it stands", "[S]\n", "K", " a=b ", "[S]\nK= a=b \n"},
        {"empty value", "[S]\nK=1\n", "K", "", "[S]\nK=\n"},
        {"unclosed header and binary kept", "[S\n\x01\xFF\nx\n", "K", "v", "[S\n\x01\xFF\nx\n\n[S]\nK=v\n"},
    };
    TempFolder temp;
    const auto file = temp.path() / "test.ini";
    for (const WriteCase& c : cases) {
        // The file of the previous case has to go, because an empty before stands for a file that
        // does not exist.
        std::filesystem::remove(file);
        if (!c.before.empty())
            writeBytes(file, c.before);
        EXPECT_TRUE(writeProfileString(file, "S", c.key, c.value)) << c.name;
        EXPECT_EQ(readBytes(file), c.after) << c.name;
    }
}

TEST(ProfileFile, WrittenValuesReadBack)
{
    TempFolder temp;
    const auto file = temp.path() / "test.ini";
    // The long line has to survive five rewrites of the file, and the CRLF endings must not leave
    // a carriage return on the values read back.
    writeBytes(file, "[S]\r\nlong=" + std::string(3000, 'z') + "\r\n");
    for (const char* value : {"1", "ABCDEFGHIJK", "x=y", "\xE9l\xE8ve", "$0C"}) {
        ASSERT_TRUE(writeProfileString(file, "S", "K", value));
        EXPECT_EQ(readProfileString(file, "S", "K", "", kBuffer), value);
    }
    EXPECT_EQ(readProfileString(file, "S", "long", "", kBuffer), std::string(34, 'z'));
}

// Several keys in one replacement give the bytes that one write per key gives, in
// every kind of file the single writes handle, a refused key left out as it would be.
TEST(ProfileFile, SeveralKeysAtOnceMatchOneWriteEach)
{
    // Change and change are one key, so the order of entries matters: the later one replaces the
    // line the earlier one made. For the missing file the result is [S], change=3, Bounce=A=B and
    // New= with an empty value.
    const std::vector<std::pair<std::string, std::string>> entries{
        {"Change", "2"}, {"K=", "refused"}, {"Bounce", "A=B"}, {"change", "3"}, {"New", ""}};
    const std::vector<std::pair<const char*, std::string>> files{
        {"missing", ""},
        {"other section, no final newline", "[T]\nB=2"},
        {"CRLF and a mark", "\xEF\xBB\xBF[S]\r\nChange=1\r\n\r\n[T]\r\nX=1\r\n"},
        {"duplicate section", "[S]\nBounce=1\n[S]\nChange=9\n"},
    };
    TempFolder temp;
    const auto one = temp.path() / "one.ini", all = temp.path() / "all.ini";
    for (const auto& [name, before] : files) {
        std::filesystem::remove(one);
        std::filesystem::remove(all);
        if (!before.empty()) {
            writeBytes(one, before);
            writeBytes(all, before);
        }
        // The result is ignored because the K= entry is refused here too; what counts is the bytes
        // the accepted entries leave.
        for (const auto& [key, value] : entries) writeProfileString(one, "S", key, value);
        // False means that at least one key was refused, not that nothing was written: the other
        // entries still reach the file.
        EXPECT_FALSE(writeProfileStrings(all, "S", entries)) << name;  // one key refused
        EXPECT_EQ(readBytes(all), readBytes(one)) << name;
    }
    // The first entry alone is valid, so the same call now reports success.
    EXPECT_TRUE(writeProfileStrings(all, "S", std::span(entries).first(1)));
}

TEST(ProfileFile, RefusedWritesLeaveTheFileWhole)
{
    TempFolder temp;
    const auto file = temp.path() / "test.ini";
    const std::string before = "[S]\nK=1\n";
    writeBytes(file, before);
    // Each of these would change the structure of the file if it were written: a line break starts
    // a new line, an = in the key moves the point where the value begins, and a ] closes the
    // header early.
    EXPECT_FALSE(writeProfileString(file, "S", "K", "two\nlines"));
    EXPECT_FALSE(writeProfileString(file, "S", "K=", "x"));
    EXPECT_FALSE(writeProfileString(file, "S", "", "x"));
    EXPECT_FALSE(writeProfileString(file, "S]", "K", "x"));
    EXPECT_FALSE(writeProfileString(file, "S\r", "K", "x"));
    EXPECT_EQ(readBytes(file), before);
    // A count of one shows that the refused writes left no extra file beside the original.
    EXPECT_EQ(entryCount(temp.path()), 1u);
}

TEST(ProfileFile, UnwritableFolderFailsQuietly)
{
    TempFolder temp;
    writeBytes(temp.path() / "plain", "x");
    // A regular file stands where a folder is needed, so creating the path fails even for root,
    // whom permission bits would not stop.
    const auto file = temp.path() / "plain" / "sub" / "Control.ini";
    EXPECT_FALSE(writeProfileString(file, "S", "K", "v"));
    EXPECT_EQ(readProfileString(file, "S", "K", "d", kBuffer), "d");
    // The file's own name taken by a folder: neither read nor replaced.
    std::filesystem::create_directories(temp.path() / "dir.ini");
    EXPECT_FALSE(writeProfileString(temp.path() / "dir.ini", "S", "K", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "dir.ini"));
}

TEST(ProfileFile, BareNamesLiveInTheUserFolderWhateverTheirCase)
{
    TempFolder temp;
    // With no such file on disk yet, the default spelling is returned; once control.ini exists,
    // the same call returns that name instead.
    EXPECT_EQ(settingsFile(), temp.userFolder() / "Control.ini");
    // A file of one spelling alone is every spelling's, by full path or bare name, and is
    // written in place under its own name.
    ASSERT_TRUE(writeProfileString(temp.userFolder() / "control.ini", "S", "K", "v"));
    EXPECT_EQ(readProfileString("Control.ini", "S", "K", "d", kBuffer), "v");
    EXPECT_EQ(settingsFile(), temp.userFolder() / "control.ini");
    ASSERT_TRUE(writeProfileString("CONTROL.INI", "S", "L", "w"));
    // Still one entry, so the write to CONTROL.INI went into control.ini and did not create a
    // second file.
    EXPECT_EQ(entryCount(temp.userFolder()), 1u);
    EXPECT_EQ(readBytes(temp.userFolder() / "control.ini"), "[S]\nK=v\nL=w\n");

    // Two spellings on disk: the one spelled as asked wins; any other spelling asked
    // for finds the first in byte order, whatever the folder's order.
    writeBytes(temp.userFolder() / "Control.ini", "[S]\nK=upper\n");
    EXPECT_EQ(readProfileString("Control.ini", "S", "K", "d", kBuffer), "upper");
    EXPECT_EQ(readProfileString("control.ini", "S", "K", "d", kBuffer), "v");
    // No file has this spelling, so byte order decides: C is 0x43 and c is 0x63, which puts
    // Control.ini first and gives "upper".
    EXPECT_EQ(readProfileString(temp.userFolder() / "cONTROL.ini", "S", "K", "d", kBuffer), "upper");
    EXPECT_EQ(resolveProfilePath("CONTROL.ini"), temp.userFolder() / "Control.ini");
}

} // namespace
} // namespace jk::kernel
