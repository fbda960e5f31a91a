// The brick layout file: its bytes, reading back, and the three mends (one uncut
// name, no torn file, a short file gives nothing).
#include "FakeSaverWindow.h"
#include "kernel/TempFolder.h"

#include "scenery/BrickFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace jk::scenery {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A table whose records 0..50 all differ, negatives included; PropMark 1 throughout.
scene::SceneState layout(int seed) {
    scene::SceneState s;
    for (int i = 0; i < scene::kPropRecords; ++i) {
        s.PropX[i] = static_cast<std::int16_t>(seed + 13 * i - 200);
        s.PropY[i] = static_cast<std::int16_t>(seed - 7 * i);
        s.PropKind[i] = static_cast<std::int16_t>((seed + i) % 7);
        s.PropMark[i] = 1;
    }
    return s;
}

TEST(BrickFile, LittleEndianRecordsSignExtended) {
    testing::TempFolder folder;
    const auto file = folder.path() / "flyshank.dat";
    scene::SceneState s;
    s.PropX[0] = 150; s.PropY[0] = 300; s.PropKind[0] = 2;
    s.PropX[1] = -15;
    s.PropX[49] = 99;  // beyond the 49 saved records
    ASSERT_TRUE(writeBrickFile(s, file));

    const Bytes bytes = readAll(file);
    ASSERT_EQ(bytes.size(), 588u);
    const Bytes first = {0x96, 0, 0, 0, 0x2C, 0x01, 0, 0, 0x02, 0, 0, 0, 0xF1, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), first);
    EXPECT_EQ(bytes[576], 0) << "record 48 is the last written";
}

TEST(BrickFile, ReadTakesTheLow16BitsAndIgnoresTrailingBytes) {
    testing::TempFolder folder;
    const auto file = folder.path() / "flyshank.dat";
    Bytes bytes(600, 0);  // 12 bytes more than the 49 records
    const Bytes record0 = {0x0A, 0x00, 0x01, 0x00, 0xF1, 0xFF, 0xFF, 0xFF, 0x12, 0, 0, 0};
    std::copy(record0.begin(), record0.end(), bytes.begin());
    bytes[588] = 0x55;
    writeAll(file, bytes);

    scene::SceneState s = layout(0);
    ASSERT_TRUE(readBrickFile(s, file));
    EXPECT_EQ(s.PropX[0], 10) << "65546 reads as 10";
    EXPECT_EQ(s.PropY[0], -15);
    EXPECT_EQ(s.PropKind[0], 18) << "kinds are taken as they come";
    EXPECT_EQ(s.PropX[48], 0);
    EXPECT_EQ(s.PropX[49], layout(0).PropX[49]) << "records beyond 48 keep their values";
}

TEST(BrickFile, RoundTripClearsTheMarks) {
    testing::TempFolder folder;
    const auto file = folder.path() / "flyshank.dat";
    const scene::SceneState saved = layout(40);
    ASSERT_TRUE(writeBrickFile(saved, file));
    scene::SceneState s = layout(1000);
    ASSERT_TRUE(readBrickFile(s, file));
    for (int i = 0; i <= 48; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.PropX[i], saved.PropX[i]);
        EXPECT_EQ(s.PropY[i], saved.PropY[i]);
        EXPECT_EQ(s.PropKind[i], saved.PropKind[i]);
        EXPECT_EQ(s.PropMark[i], 0);
    }
}

TEST(BrickFile, ShortOrMissingFileLeavesTheTable) {
    testing::TempFolder folder;
    const auto file = folder.path() / "flyshank.dat";
    for (const std::size_t size : {0u, 12u, 587u}) {
        SCOPED_TRACE(size);
        writeAll(file, Bytes(size, 0x01));
        scene::SceneState s = layout(7);
        EXPECT_FALSE(readBrickFile(s, file));
        EXPECT_EQ(s.PropX, layout(7).PropX);
        EXPECT_EQ(s.PropMark, layout(7).PropMark);
    }
    scene::SceneState s = layout(7);
    EXPECT_FALSE(readBrickFile(s, folder.path() / "none.dat"));
    EXPECT_FALSE(readBrickFile(s, folder.path())) << "a folder is no layout";
}

TEST(BrickFile, LongFolderNameIsUsedWhole) {
    testing::TempFolder folder;
    std::filesystem::path deep = folder.path();
    for (int i = 0; i < 4; ++i) deep /= std::string(100, static_cast<char>('a' + i));
    const auto file = deep / "flyshank.dat";
    ASSERT_GT(file.string().size(), 400u);

    test::FakeSaverWindow w(640, 480);
    w.brickFile = file;
    w.state().PropX[5] = -321;
    subWriteBrickFile(w);  // creates the missing folders too, private as the settings' folder
    EXPECT_EQ(std::filesystem::status(deep).permissions(), std::filesystem::perms::owner_all);
    w.state().PropX[5] = 0;
    subReadBrickFile(w);
    EXPECT_EQ(w.state().PropX[5], -321);
}

TEST(BrickFile, UncreatableFolderFailsQuietly) {
    testing::TempFolder folder;
    writeAll(folder.path() / "plain", Bytes(3, 0));
    EXPECT_FALSE(writeBrickFile(layout(0), folder.path() / "plain" / "sub" / "flyshank.dat"));
}

// A write that fails part-way (here the file size limit, standing in for a full disk)
// must leave the previous layout whole. The limit is set in a child process.
TEST(BrickFile, FailedWriteKeepsTheOldFileWhole) {
    testing::TempFolder folder;
    const auto file = folder.path() / "flyshank.dat";
    ASSERT_TRUE(writeBrickFile(layout(3), file));
    const Bytes before = readAll(file);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = writeBrickFile(layout(9), file);
        ::_exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the write reports its failure";
    EXPECT_EQ(readAll(file), before);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary left behind";
}

/// Runs body in a child as a plain user (dropping root's rights to read anything);
/// the child's result, or nullopt when no plain user can be had.
template <typename Body>
std::optional<bool> asPlainUser(const std::filesystem::path& ownFolder, Body body) {
    const uid_t plain = ::geteuid() == 0 ? 65534 : ::geteuid();
    if (::geteuid() == 0 && ::chown(ownFolder.c_str(), plain, plain) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(plain) != 0 || ::setuid(plain) != 0)) ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2) return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

// A layout file that exists but cannot be opened for reading gave this run the
// random stacks; writing them over it would lose the arrangement it holds.
TEST(BrickFile, AFileThatCannotBeReadIsNotOverwritten) {
    testing::TempFolder folder;
    const auto own = folder.path() / "own";
    std::filesystem::create_directory(own);
    ::chmod(folder.path().c_str(), 0711);  // the plain user passes through to its own folder
    const auto file = own / "flyshank.dat";
    ASSERT_TRUE(writeBrickFile(layout(4), file));
    const Bytes before = readAll(file);
    if (::geteuid() == 0) ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ::chmod(file.c_str(), 0200);  // the owner may write it but not read it

    const std::optional<bool> result = asPlainUser(own, [&] {
        scene::SceneState s = layout(1);
        const bool read = readBrickFile(s, file);
        const bool written = writeBrickFile(layout(8), file);
        return !read && !written && s.PropX[0] == layout(1).PropX[0];
    });
    if (!result) GTEST_SKIP() << "no plain user to drop to";
    EXPECT_TRUE(*result) << "neither read nor written";
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(readAll(file), before);
}

// A short or emptied file held no layout worth keeping (its scene got the random
// stacks), so the next write replaces it with a whole one.
TEST(BrickFile, AShortFileIsReplacedByAWholeLayout) {
    testing::TempFolder folder;
    const auto file = folder.path() / "flyshank.dat";
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{587}}) {
        writeAll(file, Bytes(size, 0x7F));
        scene::SceneState s = layout(2);
        EXPECT_FALSE(readBrickFile(s, file)) << size;
        EXPECT_EQ(s.PropX[3], layout(2).PropX[3]) << size;
        ASSERT_TRUE(writeBrickFile(layout(6), file)) << size;
        EXPECT_EQ(readAll(file).size(), 588u) << size;
    }
}

// A FIFO under the layout's name neither blocks the saver nor is replaced.
TEST(BrickFile, AFifoUnderItsNameIsLeftAlone) {
    testing::TempFolder folder;
    const auto file = folder.path() / "flyshank.dat";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    scene::SceneState s = layout(2);
    EXPECT_FALSE(readBrickFile(s, file));
    EXPECT_FALSE(writeBrickFile(layout(6), file));
    EXPECT_TRUE(std::filesystem::is_fifo(file));
}

} // namespace
} // namespace jk::scenery
