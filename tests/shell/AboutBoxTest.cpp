// The About box over the headless host: shown modally from the setup dialog, its
// hidden contact panel and the two contact lines' colours, the pointer shapes, and
// a second showing that finds everything as it was left.

#include "SetupRun.h"

#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace jk::shell::test {
namespace {

using ui::MouseButton;

// redLine() matches these two colours exactly, so a contact line in some third shade counts as
// neither red nor white.
constexpr core::Pixel kRed = core::rgb(255, 0, 0);
constexpr core::Pixel kWhite = core::rgb(255, 255, 255);

// A test here is a list of steps handed to run() or runProbes(), each a closure that acts when its
// turn comes. Checks on the open box have to sit in steps between openAbout() and clickAboutOk();
// code after the run comes too late for them.
class AboutBoxTest : public SetupRun {
public:
    // The button is looked up inside the closure, when the step runs, not while the list is being
    // built.
    Step openAbout() {
        return [this] { click(dialog("btnAbout")); };
    }
    // Clicking OK also carries the pointer onto it, which turns the first contact line red. A test
    // that shows the box again has to count on that.
    Step clickAboutOk() {
        return [this] { click(box("btnOK")); };
    }
    // Last step of each run here. It leaves the setup dialog by Cancel, so a test can still expect
    // the settings to be empty afterwards.
    Step cancelDialog() {
        return [this] { click(dialog("btnCancel")); };
    }
    bool contactShown() const { return aboutControl("pnlEmail").visible(); }
    /// Which contact line is red: 1, 2, or 0 when neither or both.
    int redLine() const {
        // One red line is not enough for an answer: the other must be white, so a half-done colour
        // change gives 0 and fails a test that expects 1 or 2.
        const core::Pixel one = aboutControl("lblEmail1").fontColor();
        const core::Pixel two = aboutControl("lblEmail2").fontColor();
        if (one == kRed && two == kWhite) return 1;
        if (one == kWhite && two == kRed) return 2;
        return 0;
    }
    // A closed box is hidden, not gone: the host still finds its window, with visible false.
    bool aboutShown() const { return host.window(aboutWindow())->visible; }
};

TEST_F(AboutBoxTest, TheBoxIsAFixedDialogWithItsCaptionAndSize) {
    run({openAbout(), [&] {
             const auto* window = host.window(aboutWindow());
             EXPECT_TRUE(window->visible);
             EXPECT_EQ(window->spec.kind, ui::WindowKind::Dialog);
             EXPECT_EQ(window->spec.caption, "About");
             EXPECT_EQ(window->size, (ui::Size{272, 245}));
             EXPECT_EQ(window->modalFor, kDialogWindow);
             // The contact panel covers the legal notice whole and most of Label2.
             const ui::Control& panel = aboutControl("pnlEmail");
             // Gives the share of a control's own area that lies under the panel, from 0.0 to 1.0.
             // A 40 by 20 control with 30 by 20 of it covered gives 600 / 800 = 0.75.
             const auto covered = [&](const char* name) {
                 const ui::Control& c = aboutControl(name);
                 const int top = std::max(c.formTop(), panel.formTop());
                 const int bottom =
                     std::min(c.formTop() + c.height(), panel.formTop() + panel.height());
                 const int left = std::max(c.formLeft(), panel.formLeft());
                 const int right = std::min(c.formLeft() + c.width(), panel.formLeft() + panel.width());
                 // Each side is clamped before multiplying. For a control diagonally off the panel
                 // both differences are negative, and -10 * -5 would otherwise count as 50 covered
                 // pixels.
                 const int area = std::max(0, bottom - top) * std::max(0, right - left);
                 return static_cast<double>(area) / (c.width() * c.height());
             };
             // Exact comparison works for a whole cover: the area equals width times height, and
             // two equal whole numbers divide to exactly 1.0.
             EXPECT_EQ(covered("Copyright"), 1.0);
             EXPECT_GT(covered("Label2"), 0.5);
             EXPECT_EQ(covered("Label1"), 0.0) << "the credits line must stay reachable";
             EXPECT_EQ(covered("ProgramIcon"), 0.0);
         },
         clickAboutOk(), cancelDialog()});
}

TEST_F(AboutBoxTest, AHeldLeftPressShowsTheContactsAndItsReleaseAnywhereHidesThem) {
    run({openAbout(),
         [&] { press(box("Label1", 10, 7)); },
         [&] {
             EXPECT_TRUE(contactShown());
             // The press was 10 pixels into Label1, in its left half, hence the first line.
             EXPECT_EQ(redLine(), 1);
             move({aboutWindow(), 600, -40});  // far outside the box, the button still held
         },
         [&] {
             EXPECT_TRUE(contactShown());
             // The point is far outside the 272 by 245 box, so the release cannot find Label1 by
             // position; the panel hides only if the line still holds the mouse from the press.
             host.mouseUp(aboutWindow(), MouseButton::Left, 600, -40);
         },
         [&] { EXPECT_FALSE(contactShown()) << "the captured release hides the panel"; },
         clickAboutOk(), cancelDialog()});
}

// Unlike the left button, the right one is not followed outside the control it was pressed on:
// what hides the panel is where the release lands.
TEST_F(AboutBoxTest, ARightPressOnThePictureShowsTheContactsAndARightReleaseElsewhereLeavesThem) {
    run({openAbout(),
         [&] { press(box("ProgramIcon"), MouseButton::Right); },
         [&] { release(box("Comments", 20, 8), MouseButton::Right); },
         [&] {
             EXPECT_TRUE(contactShown());
             release(box("Label1", 150, 7), MouseButton::Right);  // a release on the line hides
         },
         [&] { EXPECT_FALSE(contactShown()); }, clickAboutOk(), cancelDialog()});
}

TEST_F(AboutBoxTest, TheHalfOfTheCreditsLineUnderThePointerChoosesTheRedContactLine) {
    // Name and offsets are captured by value because the step runs after this helper has returned.
    const auto to = [this](std::string name, int dx, int dy) {
        return Step([this, name, dx, dy] { move(box(name, dx, dy)); });
    };
    // Label1 is 193 wide: its half is 96, and the picture and the OK button are narrower.
    runProbes({openAbout()},
              {
                  {"held on the left part", [this] { press(box("Label1", 20, 7)); }, 1},
                  {"just left of the middle", to("Label1", 95, 7), 1},
                  {"at the middle", to("Label1", 96, 7), 2},
                  {"far right, outside the box", [this] { move({aboutWindow(), 900, 500}); }, 2},
                  {"released", [this] { release(box("Label1", 150, 7)); }, 2},
                  {"over the picture's right edge", to("ProgramIcon", 47, 5), 1},
                  {"back on the right half", to("Label1", 190, 7), 2},
                  {"over the OK button's right edge", to("btnOK", 79, 5), 1},
              },
              [this] { return redLine(); }, {clickAboutOk(), cancelDialog()});
}

// Order matters: the product name is probed straight after the picture because it is expected to
// keep the hand already showing, not to set a shape of its own.
TEST_F(AboutBoxTest, ThePointerIsTheHandOverTheButtonPictureAndLineAndTheArrowOverTheGround) {
    const auto to = [this](std::string name, int dx = -1, int dy = -1) {
        return Step([this, name, dx, dy] { move(box(name, dx, dy)); });
    };
    runProbes({openAbout()},
              {
                  {"the OK button", to("btnOK"), kCursorPoint},
                  {"the window's ground", [this] { move({aboutWindow(), 3, 230}); }, 0},
                  {"the picture", to("ProgramIcon"), kCursorPoint},
                  {"the product name keeps it", to("ProductName", 4, 4), kCursorPoint},
                  {"the panel", to("Panel1", 4, 75), 0},
                  {"the credits line", to("Label1", 5, 5), kCursorPoint},
                  {"the credits lead-in", to("Comments", 5, 5), 0},
              },
              [this] { return app.cursor(); }, {clickAboutOk(), cancelDialog()});
}

TEST_F(AboutBoxTest, WhileTheBoxShowsTheDialogTakesNoInputNotEvenItsCloseBox) {
    run({openAbout(),
         [&] {
             click(dialog("btnOK"));
             host.closeRequest(kDialogWindow);
             click(dialog("imgBounce"));
         },
         [&] {
             EXPECT_TRUE(aboutShown());
             EXPECT_TRUE(host.window(kDialogWindow)->visible);
             EXPECT_EQ(dialogControl("imgBounce").tag(), 1) << "the tile took a click";
         },
         clickAboutOk(),
         [&] { EXPECT_FALSE(aboutShown()); }, cancelDialog()});
    // Read after the whole run. The dialog was left by Cancel, so any text here could only come
    // from the OK click made under the box.
    EXPECT_EQ(settingsText(), "") << "the dialog's OK wrote while the box showed";
}

TEST_F(AboutBoxTest, TheBoxOpensAgainAsItWasLeftAfterItsCloseBoxOrItsOk) {
    run({openAbout(),
         [&] { press(box("ProgramIcon"), MouseButton::Right); },  // shows the contacts
         [&] { release(box("Comments", 5, 5), MouseButton::Right); },
         [&] { move(box("Label1", 150, 7)); },  // the second line red
         [&] { host.closeRequest(aboutWindow()); },
         [&] { EXPECT_FALSE(aboutShown()); },
         openAbout(),
         [&] {
             EXPECT_TRUE(aboutShown());
             EXPECT_TRUE(contactShown()) << "the panel was reset";
             EXPECT_EQ(redLine(), 2) << "the colours were reset";
         },
         clickAboutOk(),  // the move onto OK makes the first line red
         [&] { EXPECT_FALSE(aboutShown()); },
         openAbout(),
         [&] {
             EXPECT_TRUE(aboutShown()) << "a third showing";
             EXPECT_TRUE(contactShown());
             EXPECT_EQ(redLine(), 1);
         },
         clickAboutOk(),
         [&] { EXPECT_TRUE(host.window(kDialogWindow)->visible); }, cancelDialog()});
}

TEST_F(AboutBoxTest, AWheelTurnOverTheCreditsOrThePictureShowsNoContactPanel) {
    // Filled by the steps and compared once at the end, so a step that never ran shows up as a
    // missing entry instead of a check silently skipped.
    std::vector<bool> shown;
    run({openAbout(),
         [&] {
             // Both directions are turned over each control, and the panel is read in the next
             // step.
             for (const char* name : {"Label1", "ProgramIcon", "Comments"}) {
                 wheel(box(name), 1);
                 wheel(box(name), -1);
             }
         },
         [&] { shown.push_back(contactShown()); },
         // The panel a real press showed stays until the release, whatever the wheel does.
         [&] {
             press(box("Label1"));
             wheel(box("Label1"), 1);
         },
         [&] { shown.push_back(contactShown()); },
         [&] { release(box("Label1")); },
         [&] { shown.push_back(contactShown()); },
         clickAboutOk(), cancelDialog()});
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
}

} // namespace
} // namespace jk::shell::test
