#pragma once
// The brick layout file: prop records 0..48 as 49 records of three 32-bit
// little-endian values (x, y, kind), 588 bytes, no header.

#include <cstdint>
#include <filesystem>

namespace jk::scene {
class SaverWindow;
struct SceneState;
} // namespace jk::scene

namespace jk::scenery {

inline constexpr std::uintmax_t kBrickFileBytes = 588;

/// Fills prop records 0..48 (PropMark 0) from the file; false, the table untouched, when
/// the file is missing, unreadable or shorter than 588 bytes.
bool readBrickFile(scene::SceneState& s, const std::filesystem::path& file);
/// Replaces the file with prop records 0..48; false, the old file whole, on any failure.
bool writeBrickFile(const scene::SceneState& s, const std::filesystem::path& file);

/// Fills prop records 0..48 from the window's brick layout file.
void subReadBrickFile(scene::SaverWindow& window);
/// Writes prop records 0..48 to the window's brick layout file, where the window writes
/// it at all; failures are silent.
void subWriteBrickFile(scene::SaverWindow& window);
/// Keeps the layout that subWriteBrickFile would write now ready for an end of the run
/// from outside its loop (kernel::holdFinalWrite), while brick play and brick saving
/// are on; nothing is held otherwise. For each tick.
void subHoldBrickFile(scene::SaverWindow& window);

} // namespace jk::scenery
