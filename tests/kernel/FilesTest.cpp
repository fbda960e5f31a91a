#include "platform/kernel/Files.h"

#include "kernel/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace jk::kernel {
namespace {

using jk::testing::entryCount;
using jk::testing::readBytes;
using jk::testing::TempFolder;
using jk::testing::writeBytes;

/// Runs body in a child whose files may grow to at most limit bytes, as on a
/// full disk; returns the body's result.
template <typename Body>
bool withFileSizeLimit(rlim_t limit, Body body)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Files, FileExistsOnlyForRegularFiles)
{
    TempFolder temp;
    writeBytes(temp.path() / "f", "x");
    std::filesystem::create_symlink(temp.path() / "f", temp.path() / "link");
    EXPECT_TRUE(fileExists(temp.path() / "f"));
    EXPECT_TRUE(fileExists(temp.path() / "link"));
    EXPECT_FALSE(fileExists(temp.path()));
    EXPECT_FALSE(fileExists(temp.path() / "missing"));
    EXPECT_FALSE(fileExists(""));
}

TEST(BinFileStream, WritesLittleEndianAndReadsBack)
{
    TempFolder temp;
    const auto file = temp.path() / "flyshank.dat";
    const std::int32_t values[] = {150, 300, 2, -15, 65546, INT32_MIN};
    {
        TBinFileStream out(file, TBinFileStream::Mode::Create);
        ASSERT_TRUE(out.isOpen());
        for (std::int32_t v : values)
            out.WriteLong(v);
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(readBytes(file), std::string("\x96\0\0\0" "\x2C\x01\0\0" "\x02\0\0\0"
                                           "\xF1\xFF\xFF\xFF" "\x0A\0\x01\0" "\0\0\0\x80", 24));
    TBinFileStream in(file, TBinFileStream::Mode::Read);
    ASSERT_TRUE(in.isOpen());
    for (std::int32_t v : values)
        EXPECT_EQ(in.ReadLong(), v);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.ReadLong(), 0); // past the end
    EXPECT_FALSE(in.good());
    EXPECT_EQ(in.bytesRead(), 24u);
}

TEST(BinFileStream, ShortFileReadsMissingBytesAsZero)
{
    TempFolder temp;
    const auto file = temp.path() / "short.dat";
    writeBytes(file, std::string("\x01\0\0\0\xFF\xFF", 6));
    TBinFileStream in(file, TBinFileStream::Mode::Read);
    EXPECT_EQ(in.ReadLong(), 1);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.ReadLong(), 0xFFFF);
    EXPECT_FALSE(in.good());
    EXPECT_EQ(in.bytesRead(), 6u);
}

TEST(BinFileStream, WhatCannotBeOpened)
{
    TempFolder temp;
    writeBytes(temp.path() / "plain", "x");
    TBinFileStream missing(temp.path() / "missing", TBinFileStream::Mode::Read);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.ReadLong(), 0);
    EXPECT_FALSE(missing.close());
    TBinFileStream folder(temp.path(), TBinFileStream::Mode::Read);
    EXPECT_FALSE(folder.isOpen());
    // A folder under a regular file can never be created, even by root.
    TBinFileStream uncreatable(temp.path() / "plain" / "sub" / "f.dat", TBinFileStream::Mode::Create);
    EXPECT_FALSE(uncreatable.isOpen());
    uncreatable.WriteLong(1);
    EXPECT_FALSE(uncreatable.close());
}

TEST(BinFileStream, CreateReplacesOnlyOnClose)
{
    TempFolder temp;
    const auto file = temp.path() / "flyshank.dat";
    writeBytes(file, "old content");
    {
        TBinFileStream out(file, TBinFileStream::Mode::Create);
        out.WriteLong(7);
        EXPECT_EQ(readBytes(file), "old content"); // still whole while writing
    } // the destructor commits
    EXPECT_EQ(readBytes(file), std::string("\x07\0\0\0", 4));
    EXPECT_EQ(entryCount(temp.path()), 1u);

    // Create with nothing written empties the file.
    { TBinFileStream out(file, TBinFileStream::Mode::Create); }
    EXPECT_EQ(readBytes(file), "");
}

TEST(BinFileStream, FailedWriteKeepsTheOldFile)
{
    TempFolder temp;
    const auto file = temp.path() / "flyshank.dat";
    writeBytes(file, "old content");
    const bool closed = withFileSizeLimit(16, [&] {
        TBinFileStream out(file, TBinFileStream::Mode::Create);
        for (int i = 0; i < 2000; ++i)
            out.WriteLong(i);
        return out.close();
    });
    EXPECT_FALSE(closed);
    EXPECT_EQ(readBytes(file), "old content");
    EXPECT_EQ(entryCount(temp.path()), 1u);

    // A read stream does not write.
    TBinFileStream in(file, TBinFileStream::Mode::Read);
    in.WriteLong(1);
    EXPECT_FALSE(in.good());
    EXPECT_TRUE(in.close());
    EXPECT_EQ(readBytes(file), "old content");
}

TEST(Files, AtomicWriteReplacesWholeOrNothing)
{
    TempFolder temp;
    const auto file = temp.path() / "f.ini";
    EXPECT_TRUE(writeFileAtomically(file, "first"));
    EXPECT_TRUE(writeFileAtomically(file, "second"));
    EXPECT_EQ(readBytes(file), "second");

    const std::string big(100000, 'x');
    EXPECT_FALSE(withFileSizeLimit(1000, [&] { return writeFileAtomically(file, big); }));
    EXPECT_EQ(readBytes(file), "second");
    EXPECT_EQ(entryCount(temp.path()), 1u);

    EXPECT_FALSE(writeFileAtomically(file / "sub" / "g", "x"));
    EXPECT_FALSE(writeFileAtomically("", "x"));
}

TEST(Files, AtomicWriteFollowsASymlinkedTarget)
{
    TempFolder temp;
    writeBytes(temp.path() / "real.ini", "old");
    std::filesystem::create_symlink("real.ini", temp.path() / "link.ini");
    EXPECT_TRUE(writeFileAtomically(temp.path() / "link.ini", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(temp.path() / "link.ini"));
    EXPECT_EQ(readBytes(temp.path() / "real.ini"), "new");
}

} // namespace
} // namespace jk::kernel
