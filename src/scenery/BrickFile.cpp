// The brick layout file: a plain dump of prop records 0..48 as three 32-bit
// little-endian values each (x, y, kind), 588 bytes, no header.
#include "scenery/BrickFile.h"

#include "scene/SaverWindow.h"
#include "platform/kernel/FinalWrite.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/UserFolder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <system_error>

namespace jk::scenery {

namespace {

constexpr int kSavedRecords = 49;

struct SavedRecord {
    std::int16_t x = 0, y = 0, kind = 0;
};

// What the file holds: the values as written, prop records 0..48.
using Layout = std::array<std::int32_t, 3 * kSavedRecords>;

Layout layoutOf(const scene::SceneState& s) {
    Layout layout{};
    for (int i = 0; i < kSavedRecords; ++i) {
        const auto at = static_cast<std::size_t>(3 * i);
        layout[at] = s.PropX[i];
        layout[at + 1] = s.PropY[i];
        layout[at + 2] = s.PropKind[i];
    }
    return layout;
}

bool writeLayout(const Layout& layout, const std::filesystem::path& file);

// The layout an outside end would write now (kernel::holdFinalWrite), if any.
std::optional<Layout> g_held;

} // namespace

bool readBrickFile(scene::SceneState& s, const std::filesystem::path& file) {
    // A file shorter than the 49 records gives nothing; bytes after them are ignored.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size < kBrickFileBytes) return false;

    kernel::TBinFileStream stream(file, kernel::TBinFileStream::Mode::Read);
    if (!stream.isOpen()) return false;
    std::array<SavedRecord, kSavedRecords> records{};
    for (SavedRecord& r : records) {
        // Each value keeps its low 16 bits: 65546 reads as 10.
        r.x = static_cast<std::int16_t>(stream.ReadLong());
        r.y = static_cast<std::int16_t>(stream.ReadLong());
        r.kind = static_cast<std::int16_t>(stream.ReadLong());
    }
    const bool complete = stream.good();
    stream.close();
    if (!complete) return false;  // shrank while being read: keep the table as it was

    for (int i = 0; i < kSavedRecords; ++i) {
        s.PropX[i] = records[static_cast<std::size_t>(i)].x;
        s.PropY[i] = records[static_cast<std::size_t>(i)].y;
        s.PropKind[i] = records[static_cast<std::size_t>(i)].kind;
        s.PropMark[i] = 0;
    }
    return true;
}

bool writeBrickFile(const scene::SceneState& s, const std::filesystem::path& file) {
    return writeLayout(layoutOf(s), file);
}

namespace {

bool writeLayout(const Layout& layout, const std::filesystem::path& file) {
    // The user's folder may not exist yet when no settings were ever written; it is
    // made as the settings make it, private to the user.
    if (file.has_parent_path()) kernel::ensureFolder(file.parent_path());

    // A layout file that exists but cannot be opened for reading (no permission) may
    // hold an arrangement we never saw: a fresh layout is not written over it. One
    // that opens but is short held no layout (its scenes got the random stacks), so
    // replacing it loses nothing. What is no regular file is the replacement's to refuse.
    if (kernel::probeReadable(file) == kernel::ReadStatus::Unreadable) {
        kernel::warnOnce(file.string() + " cannot be read: the arrangement in it is kept, not overwritten");
        return false;
    }

    // The stream writes a temporary beside the file and renames it over the old one
    // on a clean close, so a failed write leaves the old layout whole; links and
    // special files under the name are handled by the kernel's replacement rules.
    kernel::TBinFileStream stream(file, kernel::TBinFileStream::Mode::Create);
    if (!stream.isOpen()) return false;
    for (const std::int32_t value : layout) stream.WriteLong(value);
    return stream.close();
}

} // namespace

void subReadBrickFile(scene::SaverWindow& window) {
    readBrickFile(window.state(), window.brickFilePath());
}

void subWriteBrickFile(scene::SaverWindow& window) {
    if (!window.writesBrickFile()) return;
    g_held.reset();
    kernel::writeFinally([&window] { writeBrickFile(window.state(), window.brickFilePath()); });
}

void subHoldBrickFile(scene::SaverWindow& window) {
    const scene::SceneState& s = window.state();
    if (!s.BrickPlayMode || !s.SaveBricks || !window.writesBrickFile()) {
        if (g_held) kernel::dropFinalWrite();
        g_held.reset();
        return;
    }
    const Layout layout = layoutOf(s);
    if (g_held == layout) return;
    g_held = layout;
    kernel::holdFinalWrite([layout, file = window.brickFilePath()] { writeLayout(layout, file); });
}

} // namespace jk::scenery
