/*
 * Checks where the user folder is placed from XDG_CONFIG_HOME, HOME and the password entry, and
 * that creating it gives a folder open to its owner alone. The lookup tests change the environment
 * through scoped guards, the creation test through a temporary folder, and both put the variables
 * back when they go out of scope.
 */
#include "platform/kernel/UserFolder.h"

#include "kernel/TempFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jk::kernel {
namespace {

using jk::testing::TempFolder;

/// Sets or clears an environment variable for one test and puts it back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // Copied into a string before the change below, since setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // Not a copy: the name must outlive the guard, as the string literals used here do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(UserFolder, FromTheEnvironment)
{
    ScopedEnv home("HOME", "/home/someone");
    struct Case {
        const char* config;
        const char* expected;
    };
    // Just an absolute XDG_CONFIG_HOME counts; a relative, empty or unset one falls back to
    // .config under HOME.
    const Case cases[] = {
        {"/cfg", "/cfg/jangleshanks"},
        {"relative/cfg", "/home/someone/.config/jangleshanks"},
        {"", "/home/someone/.config/jangleshanks"},
        {nullptr, "/home/someone/.config/jangleshanks"},
    };
    for (const Case& c : cases) {
        // Restored at the end of each pass, before the next case sets its own value.
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(userFolder(), std::filesystem::path(c.expected)) << (c.config ? c.config : "unset");
    }
}

TEST(UserFolder, WithoutHomeUsesThePasswordEntry)
{
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(userFolder(), std::filesystem::path(entry->pw_dir) / ".config" / "jangleshanks");
}

TEST(UserFolder, EnsureCreatesPrivateFolders)
{
    TempFolder temp;
    EXPECT_FALSE(std::filesystem::exists(temp.userFolder()));
    ASSERT_TRUE(ensureUserFolder());
    struct stat info{};
    ASSERT_EQ(::stat(temp.userFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(ensureUserFolder()); // already there

    // A regular file can neither hold a folder nor pass for one.
    jk::testing::writeBytes(temp.path() / "file", "x");
    EXPECT_FALSE(ensureFolder(temp.path() / "file" / "sub"));
    EXPECT_FALSE(ensureFolder(temp.path() / "file"));
    EXPECT_FALSE(ensureFolder(""));
}

} // namespace
} // namespace jk::kernel
