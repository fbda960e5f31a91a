/*
 * Carries the settings on a round trip: the constructor builds the controls, FormCreate reads the
 * stored values into them through applySettings, and cmdOKClick collects them with currentSettings
 * and writes them back. A tile's choice lives in the sign of its Tag, which a click flips and
 * which both the frame drawing and the saving read. BricksValue and DeathNoticeValue have no
 * control that shows them; the buttons on the hidden panels set them from their own Tags.
 * FormCreate has to come before FormShow, because the frames are drawn there from the Tags that
 * applySettings leaves.
 */
#include "shell/TfrmSetup.h"

#include "platform/core/Painter.h"
#include "platform/kernel/ProfileFile.h"
#include "platform/kernel/UserFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Bevel.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScrollBar.h"
#include "shell/EmbeddedArt.h"
#include "shell/TfrmAbout.h"

#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace jk::shell {

namespace {

// OK, cancel and FormDestroy all end with this code, so it does not tell a saved dialog from an
// abandoned one.
constexpr int kExitDialogLeft = 1;
// Must not be 0: a click negates the Tag, and 0 would stay 0 for good, leaving the tile impossible
// to select.
constexpr int kTagUnselected = -1;
constexpr int kPanelBevelWidth = 2;
constexpr std::size_t kTypingLimit = 10;

// The name serves twice, as the component's name and as the key for tilePicture. The order of the
// rows matters too, since addTiles picks tiles out by their index.
struct TileRow {
    std::string_view name;
    int left, top;
    std::string_view hint;
    bool enabled;
};

// Only the space hoppers and the joggers exist as scenes; the other ten tiles are
// shown with their hints so the user sees what might come.
constexpr std::array<TileRow, kTileCount> kTileRows{{
    {"imgBounce", 16, 16, "Space Hoppers", true},
    {"imgJog", 76, 16, "Jogging", true},
    {"imgCycle", 137, 16, "Unicycles - Unavailable", false},
    {"imgPogo", 197, 16, "PogoSticks - Unavailable", false},
    {"imgSkate", 258, 16, "SkateBoards - Unavailable", false},
    {"imgPara", 318, 16, "Sky-Divers - Unavailable", false},
    {"imgHobby", 16, 80, "Hobby-Horse - Unavailable", false},
    {"imgSwim", 76, 80, "Back-Stroke - Unavailable", false},
    {"imgProps", 137, 80, "Propeller Heads - Unavailable", false},
    {"imgLogo", 197, 80, "Contractual Obligation - Unavailable", false},
    {"imgFlap", 258, 80, "Bird Brains - Unavailable", false},
    {"imgRandom", 318, 80, "Random Hell - Unavailable", false},
}};

// Rows are filled by position, and the four numbers are all int, so swapping two of them compiles
// without a word and only moves the label.
struct LabelRow {
    std::string_view name;
    int left, top, width, height;
    std::string_view caption;
    ui::Alignment alignment;
};

constexpr core::Pixel kFrameWhite = core::rgb(255, 255, 255);
constexpr core::Pixel kFrameYellow = core::rgb(255, 255, 0);
constexpr core::Pixel kFrameGrey = core::rgb(128, 128, 128);
constexpr core::Pixel kFrameSilver = core::rgb(192, 192, 192);

// Both -1 and 0 count as not selected; only a positive Tag counts as selected.
bool selected(const ui::Component& tile) { return tile.tag() > 0; }

/// The dialog's window, with the program's icon as its window icon.
ui::FormStyle dialogStyle() {
    ui::FormStyle style = ui::FormStyle::dialog("Jangleshanks Screen Saver Setup", 385, 315);
    // Icon and mask are looked up separately, and one that is not found leaves that part of the
    // style as ui::FormStyle::dialog set it.
    if (auto icon = embeddedPicture("MAINICON")) style.icon = std::move(*icon);
    if (auto mask = embeddedPicture("MAINICON.mask")) style.iconMask = std::move(*mask);
    return style;
}

ui::Label& addLabel(ui::Form& form, const LabelRow& row, ui::Control* parent = nullptr) {
    auto& label = form.add<ui::Label>(std::string(row.name), parent);
    label.setBounds(row.left, row.top, row.width, row.height);
    label.setCaption(std::string(row.caption));
    label.setAlignment(row.alignment);
    return label;
}

ui::Bevel& addBevel(ui::Form& form, std::string name, int left, int top, int width, int height) {
    auto& bevel = form.add<ui::Bevel>(std::move(name));
    bevel.setBounds(left, top, width, height);
    bevel.setStyle(ui::BevelStyle::Lowered);
    return bevel;
}

/// A picture button with the hand over it; glyph is "ok", "cancel" or "about".
ui::PictureButton& addPictureButton(ui::Form& form, std::string name, ui::Control* parent,
                                    std::string_view glyph, int left, int top,
                                    std::function<void(ui::Control&)> onClick,
                                    std::function<void()> onMove) {
    auto& button = form.add<ui::PictureButton>(std::move(name), parent);
    // The glyph "ok" is looked up as "button.ok". A name that finds nothing leaves the button
    // without a glyph but still working.
    if (auto picture = embeddedPicture("button." + std::string(glyph)))
        button.setGlyph(std::move(*picture));
    button.setBounds(left, top, 80, 32);
    button.onClick = std::move(onClick);
    // The handler calls onMove without testing it, so every caller has to pass a real function; an
    // empty std::function would throw at the first mouse move.
    button.onMouseMove = [move = std::move(onMove)](ui::Control&, int, int) { move(); };
    return button;
}

// The panel starts hidden and is only shown by a mouse press on a live tile. Its move handler lets
// the caller put the plain cursor back while the pointer is over the panel between its buttons.
ui::Panel& addHiddenPanel(ui::Form& form, std::string name, int left, int top, int width,
                          int height, std::function<void()> onMove) {
    auto& panel = form.add<ui::Panel>(std::move(name));
    panel.setBounds(left, top, width, height);
    panel.setBevelOuter(ui::BevelStyle::Lowered);
    panel.setBevelInner(ui::BevelStyle::Raised);
    panel.setBevelWidth(kPanelBevelWidth);
    panel.setColor(core::kBlack);
    panel.setVisible(false);
    panel.onMouseMove = [move = std::move(onMove)](ui::Control&, int, int) { move(); };
    return panel;
}

} // namespace

// Both states paint exactly the same pixels in different colours, so drawing again replaces the
// earlier frame completely and the tile's artwork need not be restored first. The coordinates are
// fixed and fit only a 48 × 48 picture.
void drawTileFrame(core::Bitmap& picture, bool selected) {
    core::Painter painter(picture);
    painter.setPen(selected ? kFrameWhite : kFrameGrey, 1);
    // The first point is repeated at the end to close the ring, and 47 is the last pixel of a side
    // of 48.
    const std::array<core::Point, 5> outer{{{0, 0}, {0, 47}, {47, 47}, {47, 0}, {0, 0}}};
    painter.polyline(outer);
    painter.setPen(selected ? kFrameYellow : kFrameSilver, 1);
    // One pixel further in on every side, so with a pen of width 1 the two rings touch but do not
    // overlap.
    const std::array<core::Point, 5> inner{{{1, 1}, {1, 46}, {46, 46}, {46, 1}, {1, 1}}};
    painter.polyline(inner);
}

// The order of these calls counts, because later controls lie over earlier ones and the Tab round
// follows creation. The two hidden panels come last so that they cover the tiles and options when
// they open.
TfrmSetup::TfrmSetup(ui::Application& app) : ui::Form(app, dialogStyle()) {
    addTiles();
    addOptions();
    addButtons();
    addDeathNoticePanel();
    addMoveBlocksPanel();
}

TfrmSetup::~TfrmSetup() = default;

void TfrmSetup::addTiles() {
    for (std::size_t i = 0; i < kTileRows.size(); ++i) {
        const TileRow& row = kTileRows[i];
        auto& tile = add<ui::Picture>(std::string(row.name));
        tile.setBitmap(tilePicture(row.name));
        tile.setBounds(row.left, row.top, 48, 48);
        // The starting value that applySettings leaves alone when a tile is not selected in the
        // settings; the first click then turns -1 into 1.
        tile.setTag(kTagUnselected);
        tile.setHint(std::string(row.hint));
        tile.setEnabled(row.enabled);
        // All tiles share this one handler, which tells them apart by the sender alone.
        tile.onClick = [this](ui::Control& sender) { imgBounceClick(sender); };
        tile.onMouseMove = [this](ui::Control&, int, int) { imgBounceMouseMove(); };
        m_tiles[i] = &tile;
    }
    // These positions are tied to the first two rows of kTileRows; a row inserted before them
    // would make the settings apply to the wrong tiles.
    m_imgBounce = m_tiles[0];
    m_imgJog = m_tiles[1];
    // The building-blocks panel's handler also serves two tiles that, disabled, never call it.
    for (ui::Picture* tile : {m_tiles[0], m_tiles[3], m_tiles[6]})
        tile->onMouseDown = [this](ui::Control&, ui::MouseButton b, int, int) { imgBounceMouseDown(b); };
    m_imgJog->onMouseDown = [this](ui::Control&, ui::MouseButton b, int, int) { imgJogMouseDown(b); };
}

void TfrmSetup::addOptions() {
    // Created in the Tab round's order: the group, the scroll bar, the two boxes.
    m_rdbtnChange = &add<ui::RadioGroup>("rdbtnChange");
    m_rdbtnChange->setBounds(16, 153, 137, 104);
    m_rdbtnChange->setCaption("Boredom Threshold");
    m_rdbtnChange->setItems({"Highbrow", "Average", "Bored Already"});
    // Items count from zero, so 1 starts on "Average". currentSettings saves this same index as
    // change, so reordering the items would alter the meaning of stored settings.
    m_rdbtnChange->setItemIndex(1);

    // Each bevel comes before what it frames, so that those lie over it.
    addBevel(*this, "Bevel1", 160, 160, 209, 41);
    addLabel(*this, {"Label3", 208, 152, 116, 15, "Number of Skeletons", ui::Alignment::Left});
    addLabel(*this, {"Label5", 181, 173, 23, 15, "Few", ui::Alignment::Left});
    m_sbrMaxMen = &add<ui::ScrollBar>("sbrMaxMen");
    m_sbrMaxMen->setBounds(210, 174, 121, 14);
    // The bar's position is saved as maxFlapper, so this range offers 1 to 24 skeletons and no
    // choice of none.
    m_sbrMaxMen->setRange(1, 24);
    m_sbrMaxMen->setPosition(12);
    m_sbrMaxMen->setLargeChange(5);
    m_sbrMaxMen->setSmallChange(1);
    addLabel(*this, {"Label4", 339, 173, 24, 15, "Lots", ui::Alignment::Left});

    addBevel(*this, "Bevel2", 160, 208, 209, 49);
    const auto pointer = [this](ui::Control&, int, int) { imgBounceMouseMove(); };
    m_cbxBackgrounds = &add<ui::CheckBox>("cbxBackgrounds");
    m_cbxBackgrounds->setBounds(188, 214, 97, 17);
    m_cbxBackgrounds->setCaption("Backgrounds");
    m_cbxBackgrounds->setChecked(true);
    m_cbxBackgrounds->onMouseMove = pointer;
    m_cbxSaveBricks = &add<ui::CheckBox>("cbxSaveBricks");
    m_cbxSaveBricks->setBounds(188, 238, 157, 17);
    m_cbxSaveBricks->setCaption("Save Building Bricks");
    m_cbxSaveBricks->setChecked(true);
    m_cbxSaveBricks->onMouseMove = pointer;
}

void TfrmSetup::addButtons() {
    const auto hand = [this] { imgBounceMouseMove(); };
    addPictureButton(*this, "btnAbout", nullptr, "about", 23, 270,
                     [this](ui::Control&) { btnAboutClick(); }, hand);
    addPictureButton(*this, "btnCancel", nullptr, "cancel", 156, 270,
                     [this](ui::Control&) { cmdCancelClick(); }, hand);
    addPictureButton(*this, "btnOK", nullptr, "ok", 289, 270,
                     [this](ui::Control&) { cmdOKClick(); }, hand);
}

void TfrmSetup::addDeathNoticePanel() {
    // FormMouseMove ignores its coordinates, so the zeros carry no meaning; the call only puts
    // cursor 0 back.
    const auto arrow = [this] { FormMouseMove(0, 0); };
    m_pnlDeathNotice = &addHiddenPanel(*this, "pnlDeathNotice", 68, 69, 265, 193, arrow);
    ui::Panel* panel = m_pnlDeathNotice;

    ui::Label& title = addLabel(
        *this, {"Label1", 57, 16, 152, 15, "Personalised Death Notice", ui::Alignment::Left}, panel);
    title.setBold(true);
    title.setItalic(true);
    title.setUnderline(true);

    // One row of the panel: its label, the box's name and top, and the address of the member
    // pointer that is to receive the box, which lets a single loop fill all four members.
    struct Line {
        LabelRow label;
        std::string_view edit;
        int top;
        ui::Edit** target;
    };
    // Left plus width is 101 in every row (40 + 61, 50 + 51, 75 + 26), so the right-aligned
    // captions end on one line, 11 pixels before the boxes at 112.
    const std::array<Line, 4> lines{{
        {{"Label6", 40, 48, 61, 15, "First Name", ui::Alignment::Right}, "edtName", 48, &m_edtName},
        {{"Label7", 50, 72, 51, 15, "Surname", ui::Alignment::Right}, "edtSurname", 72, &m_edtSurname},
        {{"Label8", 75, 96, 26, 15, "Born", ui::Alignment::Right}, "edtBorn", 96, &m_edtBorn},
        {{"Label9", 75, 120, 26, 15, "Died", ui::Alignment::Right}, "edtDied", 120, &m_edtDied},
    }};
    // Label and box in turn, so the four boxes take the panel's Tab round in order.
    for (const Line& line : lines) {
        addLabel(*this, line.label, panel);
        auto& edit = add<ui::Edit>(std::string(line.edit), panel);
        edit.setBounds(112, line.top, 110, 18);
        edit.setMaxLength(kTypingLimit);
        edit.setColor(core::kBlack);
        // Tabbing into a box selects its text, so typing replaces the stored blank.
        edit.setAutoSelect(true);
        *line.target = &edit;
    }

    const auto hand = [this] { imgBounceMouseMove(); };
    // Both buttons share this handler, and their Tags, 0 for cancel and 1 for OK, are the very
    // values it stores in DeathNoticeValue.
    const auto death = [this](ui::Control& sender) { btnDeathClick(sender); };
    addPictureButton(*this, "btnDeathCancel", panel, "cancel", 36, 153, death, hand).setTag(0);
    addPictureButton(*this, "btnDeathOK", panel, "ok", 147, 153, death, hand).setTag(1);
}

void TfrmSetup::addMoveBlocksPanel() {
    const auto arrow = [this] { FormMouseMove(0, 0); };
    m_pnlMoveBlocks = &addHiddenPanel(*this, "pnlMoveBlocks", 68, 111, 265, 92, arrow);
    ui::Panel* panel = m_pnlMoveBlocks;
    addLabel(*this,
             {"Label2", 58, 12, 157, 30, "Do you wanna play with your building blocks?",
              ui::Alignment::Center},
             panel)
        .setWordWrap(true);
    const auto hand = [this] { imgBounceMouseMove(); };
    // Works like the pair on the death notice panel: the Tag of the pressed button becomes
    // BricksValue.
    const auto bricks = [this](ui::Control& sender) { btnBricksClick(sender); };
    addPictureButton(*this, "btnBricksCancel", panel, "cancel", 29, 53, bricks, hand).setTag(0);
    addPictureButton(*this, "btnBricksOK", panel, "ok", 161, 53, bricks, hand).setTag(1);
}

// Touches the Tags but draws no frames, so a call made while the dialog is already on screen needs
// subDrawTileFrames after it. The selection is only ever switched on here: a tile already at 1 is
// not set back when its setting says unselected.
void TfrmSetup::applySettings(const settings::SetupSettings& s) {
    m_rdbtnChange->setItemIndex(s.change);
    m_sbrMaxMen->setPosition(s.maxFlapper);
    m_cbxBackgrounds->setChecked(s.backgroundsTicked);
    m_cbxSaveBricks->setChecked(s.saveBricksTicked);
    // A tile whose letter is missing keeps the Tag of the dialog's definition.
    if (s.bounceTileSelected) m_imgBounce->setTag(1);
    if (s.jogTileSelected) m_imgJog->setTag(1);
    BricksValue = s.bricksValue;
    DeathNoticeValue = s.deathNoticeValue;
    m_edtName->setText(s.deathNotice1);
    m_edtSurname->setText(s.deathNotice2);
    m_edtBorn->setText(s.deathNotice3);
    m_edtDied->setText(s.deathNotice4);
}

// The counterpart of applySettings: a setting added to one has to be added to the other, or OK
// would write a value that the user never saw. The four texts are taken whatever DeathNoticeValue
// says, so declining the notice does not discard them.
settings::SetupSettings TfrmSetup::currentSettings() const {
    settings::SetupSettings s;
    // The narrowing is harmless for what the controls offer: three items here and at most 24 on
    // the scroll bar.
    s.change = static_cast<std::int16_t>(m_rdbtnChange->itemIndex());
    s.maxFlapper = static_cast<std::int16_t>(m_sbrMaxMen->position());
    s.backgroundsTicked = m_cbxBackgrounds->checked();
    s.saveBricksTicked = m_cbxSaveBricks->checked();
    // Only the two live tiles are saved; the Tags of the other ten have no setting.
    s.bounceTileSelected = selected(*m_imgBounce);
    s.jogTileSelected = selected(*m_imgJog);
    s.bricksValue = BricksValue;
    s.deathNoticeValue = DeathNoticeValue;
    s.deathNotice1 = m_edtName->text();
    s.deathNotice2 = m_edtSurname->text();
    s.deathNotice3 = m_edtBorn->text();
    s.deathNotice4 = m_edtDied->text();
    return s;
}

void TfrmSetup::FormCreate() {
    // The hand has to be registered under its number before a mouse move can ask for it through
    // setCursor.
    registerPointingHand(application(), kCursorPoint);
    const settings::SetupSettings read =
        settings::readSetupSettings(std::filesystem::path(settings::kReaderFileName));
    // The reader stopped at a key that is no number: what it read before stands, the
    // rest keep the dialog's own starting values.
    applySettings(read);
    // Thrown only after applySettings, so the controls already hold the values when the exception
    // leaves.
    if (read.error) throw std::runtime_error(*read.error);
}

void TfrmSetup::FormShow() { subDrawTileFrames(); }

// Also covers a dialog that goes away without OK or cancel. After either of those it repeats the
// same code, so the result does not change.
void TfrmSetup::FormDestroy() { application().terminate(kExitDialogLeft); }

void TfrmSetup::FormMouseMove(int, int) { application().setCursor(0); }

// Walks all components and not m_tiles, so it takes every ui::Picture on the form for a tile.
// Another picture added to this dialog would get a frame drawn into it as well.
void TfrmSetup::subDrawTileFrames() {
    for (const auto& component : components()) {
        auto* tile = component->as<ui::Picture>();
        if (!tile) continue;
        // The frame goes into the tile's own bitmap, which is why invalidate has to follow:
        // changing the pixels alone would not ask for a repaint.
        drawTileFrame(tile->bitmap(), selected(*tile));
        tile->invalidate();
    }
}

// Flips between -1 and 1, then redraws every frame, not just the sender's. Nothing is stored until
// OK.
void TfrmSetup::imgBounceClick(ui::Control& sender) {
    sender.setTag(-sender.tag());
    subDrawTileFrames();
}

// A right press opens the panel; a press of any other button on the tile closes it again.
void TfrmSetup::imgBounceMouseDown(ui::MouseButton button) {
    m_pnlMoveBlocks->setVisible(button == ui::MouseButton::Right);
}

void TfrmSetup::imgJogMouseDown(ui::MouseButton button) {
    m_pnlDeathNotice->setVisible(button == ui::MouseButton::Right);
}

// Cancel does not keep the earlier value: its Tag of 0 is stored just as the 1 of OK is. The
// change stays in memory until cmdOKClick writes it.
void TfrmSetup::btnDeathClick(ui::Control& sender) {
    m_pnlDeathNotice->setVisible(false);
    DeathNoticeValue = static_cast<std::int16_t>(sender.tag());
}

void TfrmSetup::btnBricksClick(ui::Control& sender) {
    m_pnlMoveBlocks->setVisible(false);
    BricksValue = static_cast<std::int16_t>(sender.tag());
}

void TfrmSetup::cmdOKClick() {
    // Without a user folder there is nowhere to keep the settings: nothing is written,
    // rather than a file in whatever folder the dialog was started from.
    const bool haveFolder = !kernel::userFolder().empty();
    // Stays empty without a user folder, and is then never used: the write is skipped by the &&
    // below and the message names no path.
    const std::filesystem::path file = haveFolder ? settings::writerSettingsPath() : "";
    // Every key in one replacement of the file: a kill meets the old settings or the new.
    const bool saved = haveFolder && kernel::writeProfileStrings(file, settings::kSettingsSection,
                                                                 settings::settingsToWrite(currentSettings()));
    // The program still ends as after a good write, but not with the user believing
    // the changes were kept.
    if (!saved)
        application().messageBox(
            haveFolder ? "The settings could not be saved in " + file.string() + "."
                       : "The settings could not be saved: there is no folder for them.",
            application().title().substr(0, 63), ui::MessageIcon::Warning, ui::MessageButtons::Ok);
    // Comes after the message box, so the user can read the warning before the program ends.
    application().terminate(kExitDialogLeft);
}

// Writes nothing, so edits, tile choices and the values from the hidden panels are all dropped.
void TfrmSetup::cmdCancelClick() { application().terminate(kExitDialogLeft); }

void TfrmSetup::btnAboutClick() {
    // The box is handed over by setAboutBox after this dialog exists; until then the button does
    // nothing.
    if (m_about) m_about->showModal();
}

// Despite the name, this is the shared move handler of all tiles, the check boxes and the picture
// buttons.
void TfrmSetup::imgBounceMouseMove() { application().setCursor(kCursorPoint); }

} // namespace jk::shell
