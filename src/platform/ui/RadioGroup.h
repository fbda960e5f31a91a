#pragma once
// A group of radio buttons in a frame with a caption on its top edge. One item
// (ItemIndex 0..n−1) or none (−1) is selected; a click on an item or an arrow
// key (when focused) selects, then onClick and, if the selection moved, onChange run.

#include "platform/ui/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace jk::ui {

class RadioGroup : public Control {
public:
    RadioGroup(Form& owner, std::string name, Control* parent = nullptr);

    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption);
    const std::vector<std::string>& items() const { return m_items; }
    /// Replaces the items; the selection is kept when it is still in range, else −1.
    void setItems(std::vector<std::string> items);
    int itemIndex() const { return m_itemIndex; }
    /// Selects an item; a value outside 0..n−1 selects none (−1). Calls no handler.
    void setItemIndex(int index);
    /// The item at a point of the control, or −1.
    int itemAt(int x, int y) const;

    std::function<void(Control& sender)> onChange;

    bool canFocus() const override { return true; }
    void paint(core::Bitmap& canvas, int x, int y) const override;
    void mouseDown(MouseButton button, int x, int y) override;
    bool keyDown(KeyCode key, KeyModifiers modifiers) override;

private:
    /// The top of item i's row and the rows' height, in the control's coordinates.
    int rowTop(int i) const;
    int rowHeight() const;
    void select(int index);

    std::string m_caption;
    std::vector<std::string> m_items;
    int m_itemIndex = -1;
};

} // namespace jk::ui
