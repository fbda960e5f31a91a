#pragma once
// The setup dialog: the settings in controls, two live scene tiles and ten that
// only show their hints, two hidden panels that a right press on a live tile
// opens, and OK, cancel and About. However it is left, the program ends with 1;
// only OK writes the settings.

#include "platform/ui/Form.h"
#include "settings/SettingsStore.h"

#include <array>
#include <cstdint>

namespace jk::ui {
class CheckBox;
class Edit;
class Panel;
class Picture;
class RadioGroup;
class ScrollBar;
} // namespace jk::ui

namespace jk::shell {

class TfrmAbout;

/// The pointing hand's number in the application's cursor list.
inline constexpr int kCursorPoint = 101;
inline constexpr int kTileCount = 12;

/// Draws the two rings of a tile's frame into its 48 × 48 picture: white and yellow
/// when selected, grey and silver when not.
void drawTileFrame(core::Bitmap& picture, bool selected);

class TfrmSetup final : public ui::Form {
public:
    /// The dialog's definition: every control at its place with its starting value.
    explicit TfrmSetup(ui::Application& app);
    ~TfrmSetup() override;

    /// The box the About button shows; the start-up creates it after the dialog.
    void setAboutBox(TfrmAbout* about) { m_about = about; }
    TfrmAbout* aboutBox() const { return m_about; }

    /// The settings DeathNotice and Bricks while the dialog is open: read at creation,
    /// changed only by the hidden panels' buttons, written by OK.
    std::int16_t DeathNoticeValue = 0;
    std::int16_t BricksValue = 0;

    /// Puts what the reader found into the controls.
    void applySettings(const settings::SetupSettings& settings);
    /// The eleven values as the controls hold them now.
    settings::SetupSettings currentSettings() const;

    void imgBounceClick(ui::Control& sender);
    void imgBounceMouseDown(ui::MouseButton button);
    void imgJogMouseDown(ui::MouseButton button);
    void btnDeathClick(ui::Control& sender);
    void btnBricksClick(ui::Control& sender);
    void cmdOKClick();
    void cmdCancelClick();
    void btnAboutClick();
    void imgBounceMouseMove();
    /// Draws every tile's frame from its Tag into the tile's own picture.
    void subDrawTileFrames();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormMouseMove(int x, int y) override;

private:
    void addTiles();
    void addOptions();
    void addButtons();
    void addDeathNoticePanel();
    void addMoveBlocksPanel();

    TfrmAbout* m_about = nullptr;
    std::array<ui::Picture*, kTileCount> m_tiles{};
    ui::Picture* m_imgBounce = nullptr;
    ui::Picture* m_imgJog = nullptr;
    ui::RadioGroup* m_rdbtnChange = nullptr;
    ui::ScrollBar* m_sbrMaxMen = nullptr;
    ui::CheckBox* m_cbxBackgrounds = nullptr;
    ui::CheckBox* m_cbxSaveBricks = nullptr;
    ui::Panel* m_pnlDeathNotice = nullptr;
    ui::Panel* m_pnlMoveBlocks = nullptr;
    ui::Edit* m_edtName = nullptr;
    ui::Edit* m_edtSurname = nullptr;
    ui::Edit* m_edtBorn = nullptr;
    ui::Edit* m_edtDied = nullptr;
};

} // namespace jk::shell
