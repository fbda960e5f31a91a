#pragma once
// The per-user folder that stands in for the Windows directory: where the
// settings file lives.

#include <filesystem>

namespace jk::kernel {

/// $XDG_CONFIG_HOME/jangleshanks, else ~/.config/jangleshanks; not created here.
std::filesystem::path userFolder();
/// Creates the user folder and missing parents (mode 0700); true when it exists afterwards.
bool ensureUserFolder();
/// Creates a folder and its missing parents with mode 0700; true when it is a folder afterwards.
bool ensureFolder(const std::filesystem::path& folder);

} // namespace jk::kernel
