#pragma once
// Input as the forms see it: mouse buttons and key codes. Key codes are the
// old virtual-key numbers (letters are their upper-case character codes, digits
// their character codes), so handlers read the same values on every host.

#include <cstdint>

namespace jk::ui {

/// Wheel is a turn of a wheel either way (a press with no release); X1 and X2 are
/// the side buttons.
enum class MouseButton { Left, Right, Middle, Wheel, X1, X2 };

using KeyCode = std::int32_t;

namespace key {
inline constexpr KeyCode kBackspace = 0x08;
inline constexpr KeyCode kTab = 0x09;
inline constexpr KeyCode kReturn = 0x0D;
inline constexpr KeyCode kShift = 0x10;
inline constexpr KeyCode kControl = 0x11;
inline constexpr KeyCode kAlt = 0x12;
inline constexpr KeyCode kEscape = 0x1B;
inline constexpr KeyCode kSpace = 0x20;
inline constexpr KeyCode kPageUp = 0x21;
inline constexpr KeyCode kPageDown = 0x22;
inline constexpr KeyCode kEnd = 0x23;
inline constexpr KeyCode kHome = 0x24;
inline constexpr KeyCode kLeft = 0x25;
inline constexpr KeyCode kUp = 0x26;
inline constexpr KeyCode kRight = 0x27;
inline constexpr KeyCode kDown = 0x28;
inline constexpr KeyCode kInsert = 0x2D;
inline constexpr KeyCode kDelete = 0x2E;
inline constexpr KeyCode kF1 = 0x70;   ///< F2..F12 follow in order
/// Any key the host cannot name in the table above.
inline constexpr KeyCode kOther = 0xFF;
} // namespace key

} // namespace jk::ui
