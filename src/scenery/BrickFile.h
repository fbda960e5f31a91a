#pragma once
// The brick layout file: prop records 0..48 as 49 records of three 32-bit
// little-endian values (x, y, kind), 588 bytes, no header.

#include <filesystem>

namespace jk::engine {
class SaverWindow;
struct SceneState;
} // namespace jk::engine

namespace jk::scenery {

/// Fills prop records 0..48 from the window's brick layout file.
void subReadBrickFile(engine::SaverWindow& window);
/// Writes prop records 0..48 to the window's brick layout file; failures are silent.
void subWriteBrickFile(engine::SaverWindow& window);

} // namespace jk::scenery
