#pragma once
// PNG pictures: loading into the display's format and saving screenshots.

#include "platform/core/Bitmap.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace jk::core {

/// Decodes a PNG (8-bit palette, and for robustness grey, RGB or RGBA of any depth) into
/// XRGB; alpha and transparency entries are dropped. Corrupt or truncated bytes give nullopt.
std::optional<Bitmap> loadPng(std::span<const std::uint8_t> bytes);

/// Writes the bitmap as a 24-bit RGB PNG, through a temporary file so that a failed write
/// never leaves a broken file behind. False when it cannot be written or the bitmap is empty.
bool savePng(const Bitmap& bitmap, const std::filesystem::path& path);

/// Realising a picture's palette maps its colours into the display's palette. The display
/// is always true colour and loadPng has already turned palette indices into colours, so
/// there is nothing to do; the call is kept for the places that realise a palette.
inline void realizePalette(const Bitmap&) {}

} // namespace jk::core
