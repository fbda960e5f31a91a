#include "engine/TfrmSharewareSaver.h"

#include "Assets.h"
#include "scene/Arith16.h"
#include "engine/ChangedRegion.h"
#include "engine/Motion.h"
#include "platform/core/PixelScale.h"
#include "platform/ui/MonitorLayout.h"
#include "engine/SaverInput.h"
#include "engine/SceneCycle.h"
#include "platform/core/Png.h"
#include "platform/kernel/UserFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Component.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Timer.h"
#include "scenery/BrickFile.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace jk::engine {

using namespace scene;

namespace {

// The window's hidden pictures: sprite strips and masks of the drawn actor
// states, prop pictures and the prop masks (the cubes share imgLogoMask2).
constexpr std::array<std::string_view, 38> kPictureNames{
    "imgView1",      "imgView2",      "imgView5",      "imgView6",      "imgView8",
    "imgView9",      "imgMask1",      "imgMask2",      "imgMask5",      "imgMask6",
    "imgMask8",      "imgMask9",      "imgLogo0",      "imgLogo1",      "imgLogo2",
    "imgLogo3",      "imgLogo4",      "imgLogo5",      "imgLogo6",      "imgLogo10",
    "imgLogo11",     "imgLogo12",     "imgLogo13",     "imgLogo14",     "imgLogo18",
    "imgLogo19",     "imgLogo20",     "imgLogoMask0",  "imgLogoMask1",  "imgLogoMask2",
    "imgLogoMask10", "imgLogoMask11", "imgLogoMask12", "imgLogoMask13", "imgLogoMask14",
    "imgLogoMask18", "imgLogoMask19", "imgLogoMask20",
};

// Slots 0..24 wait at the right edge with a speed; 25..50 stand still at 0.
constexpr int kMovingSlots = 25;
constexpr std::int32_t kSceneBeforeFirstChange = 1;  // the window's Tag
constexpr std::int16_t kPropCountAtStart = 30;
constexpr int kExitSaverEnded = 1;

std::optional<core::Bitmap> embeddedPicture(std::string_view name) {
    const auto bytes = assets::find(name);
    if (bytes.empty()) return std::nullopt;
    return core::loadPng(bytes);
}

MouseButton engineButton(ui::MouseButton button) {
    switch (button) {
    case ui::MouseButton::Left: return MouseButton::Left;
    case ui::MouseButton::Middle: return MouseButton::Middle;
    case ui::MouseButton::Right: return MouseButton::Right;
    case ui::MouseButton::Wheel:
    case ui::MouseButton::X1:
    case ui::MouseButton::X2: break;
    }
    return MouseButton::Other;
}

ui::FormStyle styleFor(const SaverPlacement& placement, const std::string& title) {
    ui::FormStyle style = placement.foreignWindow ? ui::FormStyle::foreign(placement.foreignWindow)
                                                  : ui::FormStyle::fullScreen();
    style.caption = title;
    // The program's icon, for the window list and the task switcher.
    if (auto icon = embeddedPicture("MAINICON")) style.icon = std::move(*icon);
    if (auto mask = embeddedPicture("MAINICON.mask")) style.iconMask = std::move(*mask);
    return style;
}

core::Bitmap blackBitmap(int width, int height) {
    core::Bitmap bitmap(width, height);
    bitmap.fill(core::kBlack);
    return bitmap;
}

} // namespace

int defaultScale(int windowHeight) { return ui::defaultPixelScale(windowHeight); }

ui::Size sceneSize(ui::Size window, int scale) {
    const int s = std::max(scale, 1);
    return {std::max(window.width / s, 1), std::max(window.height / s, 1)};
}

std::optional<ui::Size> previewSceneSize(ui::Size window, int scale) {
    if (window.width <= 0 || window.height <= 0 || window.width >= kPreviewBelow.width ||
        window.height >= kPreviewBelow.height)
        return std::nullopt;
    const int s = std::max(scale, 1);
    // The window's shape at the screen's rows, unless that is wider than a screen is; a
    // window of a row or two takes no more scene rows to one of its own than a
    // reduction can sum.
    const double factor = std::min({static_cast<double>(kPreviewRows / s) / window.height,
                                    static_cast<double>(kPreviewWidest / s) / window.width,
                                    static_cast<double>(core::kMaxBoxRows - 1)});
    const ui::Size scene{static_cast<int>(std::lround(window.width * factor)),
                         static_cast<int>(std::lround(window.height * factor))};
    if (scene.width < window.width || scene.height < window.height || scene == window) return std::nullopt;
    return scene;
}

TfrmSharewareSaver::TfrmSharewareSaver(ui::Application& app, SaverPlacement placement,
                                       settings::SaverOverrides overrides)
    : ui::Form(app, styleFor(placement, app.title())), m_placement(placement),
      m_overrides(std::move(overrides)) {
    setTag(kSceneBeforeFirstChange);
    for (std::string_view name : kPictureNames) {
        // A picture the art does not carry is simply not there, as a name without a
        // component finds none.
        std::optional<core::Bitmap> bitmap = embeddedPicture(name);
        if (!bitmap) continue;
        auto& picture = add<ui::Picture>(std::string(name));
        picture.setBitmap(std::move(*bitmap));
        picture.setVisible(false);
    }
    m_timer1 = &add<ui::Timer>("Timer1", kTickIntervalMs, true);
    m_timer1->onTimer = [this](ui::Timer&) { Timer1Timer(); };
}

TfrmSharewareSaver::~TfrmSharewareSaver() = default;

const core::Bitmap* TfrmSharewareSaver::findPicture(std::string_view name) const {
    const ui::Component* component = findComponent(name);
    const auto* picture = component ? component->as<ui::Picture>() : nullptr;
    return picture ? &picture->bitmap() : nullptr;
}

int TfrmSharewareSaver::showCursor(bool show) {
    // The daemon's pointer is not ours: brick scenes count as ever, but show nothing.
    if (hackMode()) return m_hackCursorCount += show ? 1 : -1;
    return application().showCursor(show);
}

void TfrmSharewareSaver::setCursor(int number) {
    if (!hackMode()) application().setCursor(number);
}

core::BitmapView TfrmSharewareSaver::frameTarget() {
    // Scaled or reduced, the frame is composed in its own bitmap, which keeps the last
    // one, and each changed part is enlarged or reduced into the window when it is shown.
    if (m_scale > 1 || m_reduction) {
        m_frameInWindow = false;
        return state().FrameBitmap.view();
    }
    // Composing into the window's own pixels saves copying the changed parts once more to
    // show them; the frame bitmap then keeps only its size. Those pixels hold the frame
    // shown last for as long as the window keeps its surface.
    SceneState& s = state();
    const core::BitmapView window =
        drawTarget(s.FrameLeft, s.FrameTop, s.FrameBitmap.width(), s.FrameBitmap.height());
    m_frameInWindow = !window.empty();
    return m_frameInWindow ? window : s.FrameBitmap.view();
}

void TfrmSharewareSaver::presentFrame(const core::Bitmap& frame, int x, int y,
                                      std::span<const core::Rect> changed) {
    if (m_reduction) presentReduced(frame, changed);
    else if (m_scale > 1) presentEnlarged(frame, x, y, changed, m_scale);
    else if (m_frameInWindow) presentTarget(x, y, changed);
    else present(frame, x, y, changed);
    m_frameInWindow = false;
}

void TfrmSharewareSaver::presentReduced(const core::Bitmap& frame, std::span<const core::Rect> changed) {
    // Two changed parts may fall in one shown pixel: their covers are merged first, so that
    // no pixel is shown twice.
    const core::Reduction& how = *m_reduction;
    ChangedRegion shown(how.shownWidth, how.shownHeight);
    for (const core::Rect& part : changed) shown.add(how.cover(part));
    presentDrawn(shown.rects(), [&](const core::BitmapView& target, const core::Rect& to) {
        core::reduce(target, frame, how, to);
    });
}

TfrmSharewareSaver::Layout TfrmSharewareSaver::layoutFor(ui::Size window) const {
    // Only a daemon's small window is a preview: there the scene is a screen's, shown
    // smaller, rather than the window's few pixels filled with full-size pictures.
    if (hackMode()) {
        if (const std::optional<ui::Size> scene = previewSceneSize(window, m_placement.scale))
            return {1, *scene, core::Reduction{scene->width, scene->height, window.width, window.height}};
    }
    const int scale = scaleFor(window.height);
    return {scale, sceneSize(window, scale), std::nullopt};
}

int TfrmSharewareSaver::scaleFor(int windowHeight) const {
    return m_placement.scale > 0 ? m_placement.scale : defaultScale(windowHeight);
}

namespace {

/// A window coordinate in the scene: times scene / window, rounded down, so that the
/// pixels left of and above the window map outside it too.
int toScene(int window, std::int64_t scenePixels, std::int64_t windowPixels) {
    const std::int64_t n = std::int64_t{window} * scenePixels;
    const std::int64_t q = n / windowPixels;
    return static_cast<int>(n % windowPixels < 0 ? q - 1 : q);
}

} // namespace

int TfrmSharewareSaver::sceneX(int windowX) const {
    return m_reduction ? toScene(windowX, m_reduction->sceneWidth, m_reduction->shownWidth)
                       : toScene(windowX, 1, m_scale);
}

int TfrmSharewareSaver::sceneY(int windowY) const {
    return m_reduction ? toScene(windowY, m_reduction->sceneHeight, m_reduction->shownHeight)
                       : toScene(windowY, 1, m_scale);
}

std::filesystem::path TfrmSharewareSaver::brickFilePath() const {
    // With no user folder there is nowhere to keep the layout: an empty name means
    // no file, rather than one in whatever folder the saver was started from.
    const std::filesystem::path folder = kernel::userFolder();
    if (folder.empty()) return {};
    return folder / kBrickFileName;
}

void TfrmSharewareSaver::registerCursors() {
    const auto load = [this](std::string_view name, int number) {
        const std::string base(name);
        const auto image = embeddedPicture(base);
        const auto mask = embeddedPicture(base + ".mask");
        // Without its pictures the number stays unregistered and shows the arrow.
        if (!image || !mask) return;
        const assets::HotSpot hot = assets::cursorHotSpot(name);
        application().registerCursor(number, ui::Cursor::fromPictures(*image, *mask, hot.x, hot.y));
    };
    load("HAND", kCursorHand);
    load("GRAB", kCursorGrab);
    setCursor(kCursorHand);
}

void TfrmSharewareSaver::applySettings() {
    settings::SaverSettings settings =
        settings::readSaverSettings(std::filesystem::path(settings::kReaderFileName));
    // A value that is no whole number is reported, and the saver carries on with
    // that key's default rather than running without its bitmaps.
    for (const std::string& error : settings.errors)
        application().showError(std::runtime_error(error));
    // The command line's settings for this run win; the file is left as it is.
    settings::applyOverrides(settings, m_overrides);

    SceneState& s = state();
    assignShort(s.BounceLetters, settings.BounceLetters, settings::kSaverTextLength);
    s.SceneTicks = settings::sceneTicks(settings.Change);
    s.TickCount = s.SceneTicks;
    // Kept as read: the population limits it to the 51 slots where it uses it.
    s.MaxActors = settings.MaxFlapper;
    s.BackgroundsOn = settings.Backgrounds == 0;
    s.SaveBricks = settings.SaveBricks == 1;
    s.BrickPlayAllowed = settings.Bricks == 1;
    s.ShowDeathNotice = settings.DeathNotice == 1;
    assignShort(s.DeathFirstName, settings.DeathNotice1, settings::kSaverTextLength);
    assignShort(s.DeathSurname, settings.DeathNotice2, settings::kSaverTextLength);
    assignShort(s.DeathBorn, settings.DeathNotice3, settings::kSaverTextLength);
    assignShort(s.DeathDied, settings.DeathNotice4, settings::kSaverTextLength);
}

void TfrmSharewareSaver::giveActorsFirstValues() {
    SceneState& s = state();
    s.ActorState.fill(0);
    const std::int16_t rightEdge = wrap16(s.FrameBitmap.width());
    for (int i = 0; i < kActorSlots; ++i) {
        if (i < kMovingSlots) {
            s.ActorX[i] = rightEdge;
            s.ActorDX[i] = wrap16(-(m_random.random(6) + 2));
            if (m_random.random(3) == 2) s.ActorDX[i] = neg16(s.ActorDX[i]);
        } else {
            s.ActorX[i] = 0;
            s.ActorDX[i] = 0;
            s.ActorY[i] = 0;
            s.ActorDY[i] = 0;
            s.ActorFrame[i] = 0;
            s.ActorStep[i] = 1;
        }
    }
}

void TfrmSharewareSaver::makeBitmaps() {
    // The window is the screen (every monitor) or the daemon's window, whatever its size.
    SceneState& s = state();
    const Layout layout = layoutFor({clientWidth(), clientHeight()});
    m_scale = layout.scale;
    m_reduction = layout.reduction;
    const ui::Size scene = layout.scene;
    s.BackdropBitmap = blackBitmap(scene.width, scene.height);
    s.FrameBitmap = blackBitmap(scene.width, scene.height);
    s.FrameLeft = (scene.width - s.FrameBitmap.width()) / 2;
    s.FrameTop = (scene.height - s.FrameBitmap.height()) / 2;
}

void TfrmSharewareSaver::FormCreate() {
    SceneState& s = state();
    s.SceneKind = static_cast<std::int16_t>(tag());

    registerCursors();
    m_random.reseedFromClock();
    while (showCursor(false) >= 0) {}
    storeSpriteTable(s);
    s.FirstMouseMove = true;
    applySettings();

    makeBitmaps();
    s.PropCount = kPropCountAtStart;

    giveActorsFirstValues();
    s.BrickPlayMode = false;
    // The display is true colour: realising the shared palette changes nothing.
    if (const core::Bitmap* logo = findPicture("imgLogo1")) core::realizePalette(*logo);
    show();  // the maximised state: over every monitor, or the daemon's whole window
}

void TfrmSharewareSaver::FormDestroy() {
    SceneState& s = state();
    while (showCursor(true) < 0) {}
    if (s.BrickPlayMode && s.SaveBricks) scenery::subWriteBrickFile(*this);
    s.FrameBitmap = core::Bitmap();
    s.BackdropBitmap = core::Bitmap();
}

void TfrmSharewareSaver::FormExpose() {
    // Rather than a blank repaint, the next tick composes and shows the whole frame.
    requestWholeFrame(state());
}

void TfrmSharewareSaver::Timer1Timer() {
    m_timer1->setEnabled(false);
    countTickAndChangeScene(*this);
    subControlSkeleton(*this);
    scenery::subHoldBrickFile(*this);
    application().processMessages();
    m_timer1->setEnabled(true);
}

void TfrmSharewareSaver::endSaver() {
    // In someone else's window the input is its owner's: the daemon ends us by a signal.
    if (hackMode()) return;
    application().terminate(kExitSaverEnded);
}

void TfrmSharewareSaver::FormResize(int width, int height) {
    SceneState& s = state();
    if (s.FrameBitmap.empty()) return;  // the start-up did not get as far as the bitmaps
    const Layout layout = layoutFor({width, height});
    if (layout.scale == m_scale && layout.reduction == m_reduction &&
        layout.scene == ui::Size{s.FrameBitmap.width(), s.FrameBitmap.height()}) {
        // The same size again (a Wayland compositor's first configure): the form's repaint
        // blanks the window all the same, so the next tick shows the whole frame.
        requestWholeFrame(s);
        return;
    }
    // A new size is a new scene: the bitmaps are made anew, the actors wait at the new
    // edges, and the next tick changes the scene as the first one did.
    makeBitmaps();
    giveActorsFirstValues();
    s.TickCount = s.SceneTicks;
    requestWholeFrame(s);
}

void TfrmSharewareSaver::FormKeyDown(ui::KeyCode) {
    if (saverKeyDown(*this)) endSaver();
}

void TfrmSharewareSaver::FormClick() {
    if (saverClick(*this)) endSaver();
}

// The scene sees the pointer in its own pixels: s × s of the screen's, or in a preview
// a fraction of one of the window's.
void TfrmSharewareSaver::FormMouseDown(ui::MouseButton button, int x, int y) {
    if (saverMouseDown(*this, engineButton(button), wrap16(sceneX(x)), wrap16(sceneY(y))))
        endSaver();
}

void TfrmSharewareSaver::FormMouseWheel(int, int x, int y) {
    // A turn of the wheel ends the saver as any button's press does.
    FormMouseDown(ui::MouseButton::Wheel, x, y);
}

void TfrmSharewareSaver::FormMouseMove(int x, int y) {
    if (saverMouseMove(*this, wrap16(sceneX(x)), wrap16(sceneY(y)))) endSaver();
}

void TfrmSharewareSaver::FormMouseUp(ui::MouseButton button, int x, int y) {
    if (saverMouseUp(*this, engineButton(button), wrap16(sceneX(x)), wrap16(sceneY(y))))
        endSaver();
}

} // namespace jk::engine
