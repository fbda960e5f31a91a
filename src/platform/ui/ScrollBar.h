#pragma once
// A horizontal scroll bar: an arrow button at each end, a track and a square
// thumb. The arrows step by the line change, a click in the track by the page
// change, the thumb drags; an arrow or the track held down repeats its step
// after a short delay; when focused, Left/Right (and Up/Down) step a line,
// Page Up/Page Down a page, Home/End go to the ends; each notch of the wheel steps
// a line. onChange runs after every change of the position.

#include "platform/ui/Component.h"

#include <cstdint>
#include <functional>

namespace jk::ui {

class Timer;

class ScrollBar : public Control {
public:
    ScrollBar(Form& owner, std::string name, Control* parent = nullptr);

    int min() const { return m_min; }
    int max() const { return m_max; }
    int position() const { return m_position; }
    /// Sets the range (max below min is raised to min) and keeps the position inside it.
    void setRange(int min, int max);
    void setMin(int min) { setRange(min, m_max); }
    void setMax(int max) { setRange(m_min, max); }
    /// Moves the thumb; the value is limited to min..max.
    void setPosition(int position);
    int smallChange() const { return m_smallChange; }
    void setSmallChange(int change) { m_smallChange = change; }
    int largeChange() const { return m_largeChange; }
    void setLargeChange(int change) { m_largeChange = change; }

    std::function<void(Control& sender)> onChange;

    bool canFocus() const override { return true; }
    void paint(core::Bitmap& canvas, int x, int y) const override;
    void mouseDown(MouseButton button, int x, int y) override;
    void mouseMove(int x, int y) override;
    void mouseUp(MouseButton button, int x, int y) override;
    bool keyDown(KeyCode key, KeyModifiers modifiers) override;
    /// A notch away from the user steps a line towards min, towards the user one towards max.
    void mouseWheel(int notches) override;

    /// The thumb's left edge and width, in the control's coordinates.
    int thumbLeft() const;
    int thumbWidth() const;
    /// A held arrow or track first repeats after this long, then at this rate.
    static constexpr std::uint32_t kRepeatDelayMs = 400;
    static constexpr std::uint32_t kRepeatRateMs = 50;

private:
    enum class Part { None, LeftArrow, RightArrow, PageLeft, PageRight, Thumb };
    int arrowWidth() const;
    int positionAtThumbLeft(int left) const;
    /// Steps once for the held arrow or track, while the pointer is on it.
    void stepHeldPart();
    void startRepeat();


    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_smallChange = 1;
    int m_largeChange = 5;
    Part m_held = Part::None;
    int m_grabOffset = 0;
    int m_pointerX = 0, m_pointerY = 0;
    Timer* m_repeat = nullptr;  // made on the first press, owned by the form
};

} // namespace jk::ui
