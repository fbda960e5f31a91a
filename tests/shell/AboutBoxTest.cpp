// The About box over the headless host: shown modally from the setup dialog, its
// hidden contact panel and the two contact lines' colours, the pointer shapes, and
// a second showing that finds everything as it was left.

#include "SetupRun.h"

#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace jk::shell::test {
namespace {

using ui::MouseButton;

constexpr core::Pixel kRed = core::rgb(255, 0, 0);
constexpr core::Pixel kWhite = core::rgb(255, 255, 255);

class AboutBoxTest : public SetupRun {
public:
    Step openAbout() {
        return [this] { click(dialog("btnAbout")); };
    }
    Step clickAboutOk() {
        return [this] { click(box("btnOK")); };
    }
    Step cancelDialog() {
        return [this] { click(dialog("btnCancel")); };
    }
    bool contactShown() const { return aboutControl("pnlEmail").visible(); }
    /// Which contact line is red: 1, 2, or 0 when neither or both.
    int redLine() const {
        const core::Pixel one = aboutControl("lblEmail1").fontColor();
        const core::Pixel two = aboutControl("lblEmail2").fontColor();
        if (one == kRed && two == kWhite) return 1;
        if (one == kWhite && two == kRed) return 2;
        return 0;
    }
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
             // The legal notice lies wholly inside the band the contact panel covers.
             const ui::Control& notice = aboutControl("Copyright");
             const ui::Control& panel = aboutControl("pnlEmail");
             EXPECT_GE(notice.formTop(), panel.formTop());
             EXPECT_LE(notice.formTop() + notice.height(), panel.formTop() + panel.height());
         },
         clickAboutOk(), cancelDialog()});
}

TEST_F(AboutBoxTest, AHeldLeftPressShowsTheContactsAndItsReleaseAnywhereHidesThem) {
    run({openAbout(),
         [&] { press(box("Label1", 10, 7)); },
         [&] {
             EXPECT_TRUE(contactShown());
             EXPECT_EQ(redLine(), 1);
             move({aboutWindow(), 600, -40});  // far outside the box, the button still held
         },
         [&] {
             EXPECT_TRUE(contactShown());
             host.mouseUp(aboutWindow(), MouseButton::Left, 600, -40);
         },
         [&] { EXPECT_FALSE(contactShown()) << "the captured release hides the panel"; },
         clickAboutOk(), cancelDialog()});
}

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
    struct Move {
        const char* name;
        std::function<void(AboutBoxTest&)> act;
        int red;
    };
    // Label1 is 193 wide: its half is 96, and the picture and the OK button are narrower.
    const std::vector<Move> moves{
        {"held on the left part", [](AboutBoxTest& t) { t.press(t.box("Label1", 20, 7)); }, 1},
        {"just left of the middle", [](AboutBoxTest& t) { t.move(t.box("Label1", 95, 7)); }, 1},
        {"at the middle", [](AboutBoxTest& t) { t.move(t.box("Label1", 96, 7)); }, 2},
        {"far right, outside the box",
         [](AboutBoxTest& t) { t.move({t.aboutWindow(), 900, 500}); }, 2},
        {"released", [](AboutBoxTest& t) { t.release(t.box("Label1", 150, 7)); }, 2},
        {"over the picture's right edge", [](AboutBoxTest& t) { t.move(t.box("ProgramIcon", 47, 5)); },
         1},
        {"back on the right half", [](AboutBoxTest& t) { t.move(t.box("Label1", 190, 7)); }, 2},
        {"over the OK button's right edge", [](AboutBoxTest& t) { t.move(t.box("btnOK", 79, 5)); },
         1},
    };
    std::vector<Step> steps{openAbout()};
    std::vector<int> seen;
    for (const Move& m : moves) {
        steps.push_back([this, &m] { m.act(*this); });
        steps.push_back([this, &seen] { seen.push_back(redLine()); });
    }
    steps.push_back(clickAboutOk());
    steps.push_back(cancelDialog());
    run(steps);
    ASSERT_EQ(seen.size(), moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(seen[i], moves[i].red) << moves[i].name;
}

TEST_F(AboutBoxTest, ThePointerIsTheHandOverTheButtonPictureAndLineAndTheArrowOverTheGround) {
    struct Move {
        const char* over;
        std::function<Where(AboutBoxTest&)> where;
        int pointer;
    };
    const std::vector<Move> moves{
        {"the OK button", [](AboutBoxTest& t) { return t.box("btnOK"); }, kCursorPoint},
        {"the window's ground", [](AboutBoxTest& t) { return Where{t.aboutWindow(), 3, 230}; }, 0},
        {"the picture", [](AboutBoxTest& t) { return t.box("ProgramIcon"); }, kCursorPoint},
        {"the product name keeps it", [](AboutBoxTest& t) { return t.box("ProductName", 4, 4); },
         kCursorPoint},
        {"the panel", [](AboutBoxTest& t) { return t.box("Panel1", 4, 75); }, 0},
        {"the credits line", [](AboutBoxTest& t) { return t.box("Label1", 5, 5); }, kCursorPoint},
        {"the credits lead-in", [](AboutBoxTest& t) { return t.box("Comments", 5, 5); }, 0},
    };
    std::vector<Step> steps{openAbout()};
    std::vector<int> seen;
    for (const Move& m : moves) {
        steps.push_back([this, &m] { move(m.where(*this)); });
        steps.push_back([this, &seen] { seen.push_back(app.cursor()); });
    }
    steps.push_back(clickAboutOk());
    steps.push_back(cancelDialog());
    run(steps);
    ASSERT_EQ(seen.size(), moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(seen[i], moves[i].pointer) << moves[i].over;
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

} // namespace
} // namespace jk::shell::test
