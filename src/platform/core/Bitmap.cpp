#include "platform/core/Bitmap.h"

#include <algorithm>

namespace jk::core {

Bitmap::Bitmap(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), kBlack) {
    if (m_width == 0 || m_height == 0) {
        m_width = m_height = 0;
        m_pixels.clear();
    }
}

void Bitmap::fill(Pixel value) { std::fill(m_pixels.begin(), m_pixels.end(), value); }

} // namespace jk::core
