// shot_probe PNG [PNG]: what a screenshot (grim's) shows, in one line for a shell
// script: "<width> <height> <pixels that are neither black nor the desktop's colour>
// <distinct colours>", and with a second shot of the same size "<pixels that differ>"
// after it. shot_probe --desktop PNG: the pixels of the desktop's colour alone.
// shot_probe --blocks S PNG [X Y W H]: "<S × S blocks> <blocks of more than one colour>
// <blocks neither black nor the desktop's colour>", blocks counted from the top-left
// corner of the shot (or of its rectangle X Y W H): a picture whose every pixel is S × S
// output pixels has no block of two colours. The
// Wayland trial reads it to tell the saver's pictures from an empty output, its motion
// from a still picture, and an output it covers from one it leaves uncovered.

#include "platform/core/Png.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// The trial's desktop colour (sway's output background): not a picture of ours.
constexpr jk::core::Pixel kDesktop = 0x203040;

std::optional<jk::core::Bitmap> load(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return in || in.eof() ? jk::core::loadPng(bytes) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--desktop") {
        const auto shot = load(argv[2]);
        if (!shot) {
            std::fprintf(stderr, "shot_probe: cannot read %s\n", argv[2]);
            return 1;
        }
        long desktop = 0;
        for (int y = 0; y < shot->height(); ++y)
            for (int x = 0; x < shot->width(); ++x) desktop += (shot->at(x, y) & 0xFFFFFF) == kDesktop;
        std::printf("%ld\n", desktop);
        return 0;
    }
    if ((argc == 4 || argc == 8) && std::string_view(argv[1]) == "--blocks") {
        const int s = std::atoi(argv[2]);
        const auto shot = load(argv[3]);
        if (!shot || s < 1) {
            std::fprintf(stderr, "shot_probe: cannot read %s or no block size %s\n", argv[3], argv[2]);
            return 1;
        }
        int left = 0, top = 0, right = shot->width(), bottom = shot->height();
        if (argc == 8) {
            left = std::max(std::atoi(argv[4]), 0);
            top = std::max(std::atoi(argv[5]), 0);
            right = std::min(left + std::atoi(argv[6]), shot->width());
            bottom = std::min(top + std::atoi(argv[7]), shot->height());
        }
        long blocks = 0, mixed = 0, lit = 0;
        for (int by = top; by + s <= bottom; by += s)
            for (int bx = left; bx + s <= right; bx += s) {
                const jk::core::Pixel first = shot->at(bx, by) & 0xFFFFFF;
                bool one = true;
                for (int y = by; y < by + s && one; ++y)
                    for (int x = bx; x < bx + s && one; ++x) one = (shot->at(x, y) & 0xFFFFFF) == first;
                ++blocks;
                mixed += !one;
                lit += first != jk::core::kBlack && first != kDesktop;
            }
        std::printf("%ld %ld %ld\n", blocks, mixed, lit);
        return 0;
    }
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: shot_probe PNG [PNG] | shot_probe --desktop PNG\n");
        return 2;
    }
    const auto shot = load(argv[1]);
    if (!shot) {
        std::fprintf(stderr, "shot_probe: cannot read %s\n", argv[1]);
        return 1;
    }
    long lit = 0;
    std::unordered_set<jk::core::Pixel> colours;
    for (int y = 0; y < shot->height(); ++y)
        for (int x = 0; x < shot->width(); ++x) {
            const jk::core::Pixel p = shot->at(x, y) & 0xFFFFFF;
            lit += p != jk::core::kBlack && p != kDesktop;
            colours.insert(p);
        }
    std::printf("%d %d %ld %zu", shot->width(), shot->height(), lit, colours.size());
    if (argc == 3) {
        const auto other = load(argv[2]);
        if (!other || other->width() != shot->width() || other->height() != shot->height()) {
            std::fprintf(stderr, "\nshot_probe: %s is no shot of the same size\n", argv[2]);
            return 1;
        }
        long differ = 0;
        for (int y = 0; y < shot->height(); ++y)
            for (int x = 0; x < shot->width(); ++x)
                differ += (shot->at(x, y) & 0xFFFFFF) != (other->at(x, y) & 0xFFFFFF);
        std::printf(" %ld", differ);
    }
    std::printf("\n");
    return 0;
}
