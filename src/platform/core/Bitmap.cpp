/*
 * Gives bitmaps their pixel storage, from the ordinary heap or in 2 MiB-aligned blocks, chosen by
 * pixel count alone.
 */
#include "platform/core/Bitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace jk::core {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

bool onLargePages(std::size_t n) { return n >= kLargePage / sizeof(Pixel); }

} // namespace

Pixel* PixelAllocator::allocate(std::size_t n) {
    // Leaves room for the round-up below, so neither the product nor the added page can wrap.
    if (n > SIZE_MAX / sizeof(Pixel) - kLargePage) throw std::bad_alloc();
    if (!onLargePages(n)) return static_cast<Pixel*>(::operator new(n * sizeof(Pixel)));
    // Rounds up to whole large pages: 1920 × 1080 pixels, 8,294,400 bytes, take four, 8,388,608.
    const std::size_t bytes = (n * sizeof(Pixel) + kLargePage - 1) & ~(kLargePage - 1);
    void* p = std::aligned_alloc(kLargePage, bytes);
    if (p == nullptr) throw std::bad_alloc();
    // Only a hint: without large pages the buffer works the same, a little slower.
    ::madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<Pixel*>(p);
}

// n must be the count given to allocate, since it alone picks the matching release.
void PixelAllocator::deallocate(Pixel* p, std::size_t n) noexcept {
    if (onLargePages(n))
        std::free(p);
    else
        ::operator delete(p);
}

Bitmap::Bitmap(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), kBlack) {
    // One zero side makes both zero, so a 10 × 0 bitmap equals a default one.
    if (m_width == 0 || m_height == 0) {
        m_width = m_height = 0;
        m_pixels.clear();
    }
}

void Bitmap::fill(Pixel value) { std::fill(m_pixels.begin(), m_pixels.end(), value); }

} // namespace jk::core
