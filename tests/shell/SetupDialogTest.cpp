// The setup dialog over the headless host with injected input: what it shows from
// the settings file, what OK writes after each kind of change, the hidden panels,
// the pointer shapes, and the ways out that write nothing.

#include "SetupRun.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScrollBar.h"

#include <gtest/gtest.h>

namespace jk::shell::test {
namespace {

using ui::MouseButton;

// These four are the reference colours for a tile's frame. White outside yellow marks a selected
// tile, grey outside silver an unselected one, and both frameOf and the TileFrame test compare
// against these pairs.
constexpr core::Pixel kWhite = core::rgb(255, 255, 255);
constexpr core::Pixel kYellow = core::rgb(255, 255, 0);
constexpr core::Pixel kGrey = core::rgb(128, 128, 128);
constexpr core::Pixel kSilver = core::rgb(192, 192, 192);

// The order matters to two tests. Entries 0 and 1 are the tiles a first start selects, and entries
// from 7 (imgSwim) on are the ones the hidden panels cover, so a name moved here changes what
// those tests expect.
const std::vector<std::string> kTileNames{"imgBounce", "imgJog",  "imgCycle", "imgPogo",
                                          "imgSkate",  "imgPara", "imgHobby", "imgSwim",
                                          "imgProps",  "imgLogo", "imgFlap",  "imgRandom"};

// Adds readers for the open dialog to the run fixture: typed control access, the frame of a tile,
// panel visibility and the pointer shape. They look at live controls, so the tests call them from
// inside steps, while the run is going on.
class SetupDialogTest : public SetupRun {
public:
    using SetupRun::SetupRun;
    // The name must belong to a control of type T, because the result of the cast is dereferenced
    // without a check.
    template <class T> T& dialogAs(const std::string& name) const {
        return *dialogControl(name).as<T>();
    }
    const ui::Picture& tile(const std::string& name) const { return dialogAs<ui::Picture>(name); }
    /// "selected", "unselected" or "mixed" from the two rings of the tile's picture.
    std::string frameOf(const std::string& name) const {
        // Judges the frame by its pixels, so it also notices a frame that was drawn in part. The
        // tile must be 48 by 48, since 47 is taken as the last row and column.
        const core::Bitmap& b = tile(name).bitmap();
        // Walks the four sides of the square that lies i pixels in from the edge: ring 0 runs from
        // 0 to 47, ring 1 from 1 to 46. The mask drops the top byte, so just the 24 colour bits
        // count.
        const auto ring = [&](int i, core::Pixel colour) {
            for (int k = i; k <= 47 - i; ++k)
                if ((b.at(k, i) & 0xFFFFFF) != colour || (b.at(i, k) & 0xFFFFFF) != colour ||
                    (b.at(k, 47 - i) & 0xFFFFFF) != colour || (b.at(47 - i, k) & 0xFFFFFF) != colour)
                    return false;
            return true;
        };
        // Both rings must match completely. A white outer ring around a silver inner one fails
        // both tests and ends as "mixed", which no expectation in this suite accepts.
        if (ring(0, kWhite) && ring(1, kYellow)) return "selected";
        if (ring(0, kGrey) && ring(1, kSilver)) return "unselected";
        return "mixed";
    }
    bool panelShown(const std::string& name) const { return dialogControl(name).visible(); }
    /// The pointer: 101 for the pointing hand, 0 for the arrow.
    int pointer() const { return app.cursor(); }
    // Returns the click as a step and does not click at once, so the press happens when the run
    // reaches it. The step holds this pointer and must not outlive the fixture.
    Step clickOk() {
        return [this] { click(dialog("btnOK")); };
    }
};

/// One more run inside a table test: the fixture's host and application serve one run.
struct FreshRun : SetupDialogTest {
    // The googletest base class leaves TestBody pure virtual, so this empty body is what lets a
    // test create the fixture as a local object. Googletest does not call SetUp or TearDown on
    // such an object; what it needs has to come from construction.
    void TestBody() override {}
};

TEST_F(SetupDialogTest, AFirstStartShowsTheDefaultsAndOkWritesThemAll) {
    // Filled by the step and compared after the run. If the step were never reached, the list
    // would stay empty and the comparison with twelve frames would fail.
    std::vector<std::string> frames;
    const int code = run({
        [&] {
            // Looks the choice up by its text, so the check covers both the selected index and the
            // order of the items.
            const auto& change = dialogAs<ui::RadioGroup>("rdbtnChange");
            EXPECT_EQ(change.items()[static_cast<std::size_t>(change.itemIndex())], "Average");
            EXPECT_EQ(dialogAs<ui::ScrollBar>("sbrMaxMen").position(), 12);
            EXPECT_TRUE(dialogAs<ui::CheckBox>("cbxBackgrounds").checked());
            EXPECT_TRUE(dialogAs<ui::CheckBox>("cbxSaveBricks").checked());
            // The default text is a single space, not an empty string. The conversion error test
            // below sees "" in the same box, which is how the two sets of starting values can be
            // told apart.
            for (const char* edit : {"edtName", "edtSurname", "edtBorn", "edtDied"})
                EXPECT_EQ(dialogAs<ui::Edit>(edit).text(), " ") << edit;
            for (const std::string& name : kTileNames) frames.push_back(frameOf(name));
            EXPECT_FALSE(panelShown("pnlDeathNotice"));
            EXPECT_FALSE(panelShown("pnlMoveBlocks"));
            // The pointer waits over the screen's centre for the user.
            EXPECT_EQ(host.pointerX(), 512);
            EXPECT_EQ(host.pointerY(), 384);
        },
        clickOk(),
    });
    EXPECT_EQ(code, 1);
    std::vector<std::string> expected(kTileNames.size(), "unselected");
    expected[0] = expected[1] = "selected";
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(written(), firstStartWrites());
}

TEST_F(SetupDialogTest, TheWindowIsAFixedDialogWithItsCaptionAndSize) {
    // A failed ASSERT inside a step returns from that lambda alone, not from the test. Cancel
    // therefore sits in a step of its own, where it can still end the run.
    run({[&] {
             const auto* window = host.window(kDialogWindow);
             ASSERT_NE(window, nullptr);
             EXPECT_EQ(window->spec.kind, ui::WindowKind::Dialog);
             EXPECT_EQ(window->spec.caption, "Jangleshanks Screen Saver Setup");
             EXPECT_EQ(window->size, (ui::Size{385, 315}));
             EXPECT_TRUE(window->visible);
             EXPECT_FALSE(window->icon.empty()) << "the program's icon";
             EXPECT_FALSE(host.window(aboutWindow())->visible) << "the About box waits hidden";
         },
         [&] { click(dialog("btnCancel")); }});
}

/// The rectangle a control covers, in its form's client coordinates.
struct Box {
    // The order of declaration matters: members are initialised in this order, and right and
    // bottom are computed from left and top. Right and bottom lie one past the last pixel covered.
    int left, top, right, bottom;
    explicit Box(const ui::Control& c)
        : left(c.formLeft()), top(c.formTop()), right(left + c.width()), bottom(top + c.height()) {}
    // The comparisons are strict, so boxes that merely share an edge do not overlap: one spanning
    // 0 to 48 and another spanning 48 to 96 are apart.
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // Edges may coincide here, so a child that fills its parent exactly counts as inside.
    bool inside(const Box& o) const {
        return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom;
    }
};

TEST_F(SetupDialogTest, ThePanelsLieOverTheSecondRowAndLeaveTheFirstRowAndTheButtonsFree) {
    run({[&] {
             for (const auto& component : setup->components()) {
                 // The form's component list can hold things that are not controls. The cast gives
                 // null for those, and they have no rectangle to check.
                 const auto* c = component->as<ui::Control>();
                 if (!c) continue;
                 const Box area(*c);
                 EXPECT_TRUE(area.left >= 0 && area.top >= 0 && area.right <= 385 && area.bottom <= 315)
                     << c->name() << " leaves the client area";
                 // Coordinates are relative to the form for child and parent alike, so the two
                 // boxes compare directly without any conversion.
                 if (c->parent()) {
                     EXPECT_TRUE(area.inside(Box(*c->parent()))) << c->name();
                 }
             }
             // The overlap is checked in both directions: tiles 0 to 6 must stay clear of the
             // panel and tiles 7 to 11 must be touched by it. A panel that is moved or resized too
             // far either way fails.
             for (const char* panel : {"pnlDeathNotice", "pnlMoveBlocks"}) {
                 const Box p(dialogControl(panel));
                 // The second row from the joggers' column on; the hobby horse stays free.
                 for (std::size_t i = 0; i < kTileNames.size(); ++i)
                     EXPECT_EQ(p.overlaps(Box(dialogControl(kTileNames[i]))), i >= 7)
                         << panel << " and " << kTileNames[i];
                 for (const char* button : {"btnAbout", "btnCancel", "btnOK"})
                     EXPECT_FALSE(p.overlaps(Box(dialogControl(button)))) << panel << " and " << button;
             }
         },
         [&] { click(dialog("btnCancel")); }});
}

// The tiles: what the file selects, what clicks change, and the scene letters OK writes.
TEST_F(SetupDialogTest, TheSceneTilesFollowTheLettersAndClicksAndOkWritesTheirLetters) {
    // One run per row: the settings lines to start from, the tiles to click in order, both frames
    // just before OK, and the Bounce value OK then writes.
    struct Case {
        const char* name;
        std::vector<std::string> file;
        std::vector<std::string> clicks;
        std::string bounceFrame, jogFrame;  // after the clicks
        std::string written;
    };
    // The written value comes from the tiles, not from the file's text. Bounce=CDE selects neither
    // live tile, and with nothing selected OK writes the full set ABCDEFGHIJK. Bounce=B followed
    // by clicks on imgJog and imgBounce turns B off and A on, so A is written. An empty Bounce
    // value acts like a first start, and the A and B behind the long run of Cs select nothing.
    const std::vector<Case> cases{
        {"first start", {}, {}, "selected", "selected", "AB"},
        {"space hoppers clicked twice", {}, {"imgBounce", "imgBounce"}, "selected", "selected", "AB"},
        {"only the joggers", {}, {"imgBounce"}, "unselected", "selected", "B"},
        {"only the space hoppers", {}, {"imgJog"}, "selected", "unselected", "A"},
        {"neither", {}, {"imgBounce", "imgJog"}, "unselected", "unselected", "ABCDEFGHIJK"},
        {"a disabled tile", {}, {"imgPogo", "imgRandom"}, "selected", "selected", "AB"},
        {"Bounce=CDE", {"Bounce=CDE"}, {}, "unselected", "unselected", "ABCDEFGHIJK"},
        {"Bounce=Ba: letters compare by case", {"Bounce=Ba"}, {}, "unselected", "selected", "B"},
        {"Bounce=ba", {"Bounce=ba"}, {}, "unselected", "unselected", "ABCDEFGHIJK"},
        {"Bounce present but empty", {"Bounce="}, {}, "selected", "selected", "AB"},
        {"letters past the fifteenth", {"Bounce=CCCCCCCCCCCCCCCAB"}, {}, "unselected", "unselected",
         "ABCDEFGHIJK"},
        {"a selected tile clicked", {"Bounce=B"}, {"imgJog", "imgBounce"}, "selected", "unselected",
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshRun t;
        // An empty list writes no settings file, so such a row runs as a first start and does not
        // read an empty file.
        if (!c.file.empty()) t.writeSettings(c.file);
        std::vector<Step> steps;
        // The name is copied into the step, while t is held by reference; t lives until the end of
        // this iteration, past the run that uses it. The position is looked up when the step runs,
        // because the dialog must exist by then.
        for (const std::string& name : c.clicks)
            steps.push_back([&t, name] { t.click(t.dialog(name, 20, 20)); });
        std::string bounce, jog, disabled;
        // Reads the frames after the clicks and before OK, while the dialog is still open. The
        // pogo tile is read in each row, which shows that a click on a disabled tile leaves its
        // frame alone.
        steps.push_back([&] {
            bounce = t.frameOf("imgBounce");
            jog = t.frameOf("imgJog");
            disabled = t.frameOf("imgPogo");
        });
        steps.push_back(t.clickOk());
        EXPECT_EQ(t.run(steps), 1);
        EXPECT_EQ(bounce, c.bounceFrame);
        EXPECT_EQ(jog, c.jogFrame);
        EXPECT_EQ(disabled, "unselected");
        EXPECT_EQ(t.written()["Bounce"], c.written);
    }
}

// Values from the file and what OK writes back without a change: the dialog limits
// some on the way in, and keeps others as they came.
TEST_F(SetupDialogTest, ValuesReadAreLimitedOrKeptAndWrittenBack) {
    struct Case {
        std::string line;
        std::string key, writtenValue;
    };
    // Change is held to -1 to 2 and MaxFlapper to 1 to 24, so 7 becomes 2 and 40 becomes 24. $0C
    // is read as hexadecimal and written as decimal 12. An empty number is taken as 0 without an
    // error. Bricks and DeathNotice pass through unlimited, although the panel buttons set nothing
    // but 0 or 1, and a text of twenty characters survives although typing stops at ten.
    const std::vector<Case> cases{
        {"Change=7", "Change", "2"},
        {"Change=-5", "Change", "-1"},
        {"Change=0", "Change", "0"},
        {"MaxFlapper=40", "MaxFlapper", "24"},
        {"MaxFlapper=-3", "MaxFlapper", "1"},
        {"MaxFlapper=$0C", "MaxFlapper", "12"},
        {"Backgrounds=1", "Backgrounds", "1"},
        {"Backgrounds=", "Backgrounds", "0"},
        {"SaveBricks=0", "SaveBricks", "0"},
        {"SaveBricks=", "SaveBricks", "0"},
        {"Bricks=5", "Bricks", "5"},
        {"DeathNotice=-2", "DeathNotice", "-2"},
        {"DeathNotice1=Twenty characters!!!", "DeathNotice1", "Twenty characters!!!"},
        {"DeathNotice2=", "DeathNotice2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FreshRun t;
        t.writeSettings({c.line});
        EXPECT_EQ(t.run({t.clickOk()}), 1);
        EXPECT_EQ(t.written()[c.key], c.writtenValue);
        // No message may appear: neither a conversion error for the empty values nor a failed
        // save.
        EXPECT_TRUE(t.host.messages().empty());
    }
}

TEST_F(SetupDialogTest, AConversionErrorIsReportedAndTheKeysAfterItKeepTheStartingValues) {
    // The lines behind the bad MaxFlapper are chosen to differ from the starting values. Had they
    // been read, Backgrounds=1 would clear its box, Bounce=AB would select two tiles, Bricks would
    // be 1 and the name would be Bones.
    writeSettings({"Change=2", "MaxFlapper=12abc", "Backgrounds=1", "Bounce=AB", "Bricks=1",
                   "DeathNotice1=Bones"});
    run({[&] {
             // The message is already there in the first step, since reading the file comes before
             // the dialog takes input. The size is asserted first because the lines below index
             // into the list.
             ASSERT_EQ(host.messages().size(), 1u);
             EXPECT_EQ(host.messages()[0].text, "'12abc' is not a valid integer value.");
             EXPECT_EQ(host.messages()[0].caption, kApplicationTitle);
             EXPECT_EQ(host.messages()[0].icon, ui::MessageIcon::Stop);
             // Read before the error.
             EXPECT_EQ(dialogAs<ui::RadioGroup>("rdbtnChange").itemIndex(), 2);
             // The dialog's own starting values: not the defaults a first start reads.
             EXPECT_EQ(dialogAs<ui::ScrollBar>("sbrMaxMen").position(), 12);
             EXPECT_TRUE(dialogAs<ui::CheckBox>("cbxBackgrounds").checked());
             EXPECT_TRUE(dialogAs<ui::CheckBox>("cbxSaveBricks").checked());
             EXPECT_EQ(frameOf("imgBounce"), "unselected");
             EXPECT_EQ(frameOf("imgJog"), "unselected");
             EXPECT_EQ(setup->BricksValue, 0);
             EXPECT_EQ(dialogAs<ui::Edit>("edtName").text(), "");
         },
         clickOk()});
    // OK writes the full set of eleven keys even after a failed read, so the unread lines of the
    // file are replaced by the starting values: Bounce=AB becomes ABCDEFGHIJK and Bones becomes an
    // empty text.
    Written expected{{"Change", "2"},       {"MaxFlapper", "12"},  {"Backgrounds", "0"},
                     {"SaveBricks", "1"},   {"Bounce", "ABCDEFGHIJK"}, {"Bricks", "0"},
                     {"DeathNotice", "0"},  {"DeathNotice1", ""},  {"DeathNotice2", ""},
                     {"DeathNotice3", ""},  {"DeathNotice4", ""}};
    EXPECT_EQ(written(), expected);
}

TEST_F(SetupDialogTest, TheControlsChangesReachTheKeysOkWrites) {
    // The scroll bar is given the focus in a step before the End key, because keys go to the
    // focused control. End takes it to its maximum, 24.
    run({[&] { click(dialog("rdbtnChange", 30, 20)); },  // the first button's row
         [&] { dialogAs<ui::ScrollBar>("sbrMaxMen").setFocus(); },
         [&] { host.keyDown(kDialogWindow, ui::key::kEnd); },
         [&] { click(dialog("cbxBackgrounds", 6, 8)); },
         [&] { click(dialog("cbxSaveBricks", 6, 8)); },
         [&] {
             EXPECT_EQ(dialogAs<ui::RadioGroup>("rdbtnChange").itemIndex(), 0)
                 << "the click missed the first radio button";
         },
         clickOk()});
    // Each value differs from what an untouched dialog writes: Change 1, MaxFlapper 12,
    // Backgrounds 0 and SaveBricks 1. Backgrounds runs the other way round from its box: checked
    // writes 0 and cleared writes 1, whereas SaveBricks writes 1 when checked.
    const Written w = written();
    EXPECT_EQ(w.at("Change"), "0");
    EXPECT_EQ(w.at("MaxFlapper"), "24");
    EXPECT_EQ(w.at("Backgrounds"), "1");
    EXPECT_EQ(w.at("SaveBricks"), "0");
}

// The hidden panels: right presses open them, other presses close them, and their
// buttons set the value OK writes.
TEST_F(SetupDialogTest, TheHiddenPanelsOpenOnARightPressAndTheirButtonsSetTheValues) {
    // The script is a function of the fixture because its steps must act on the FreshRun that the
    // loop creates later. Expected lists just the keys a row cares about; other written keys are
    // not compared.
    struct Case {
        const char* name;
        std::vector<std::string> file;
        std::function<std::vector<Step>(SetupDialogTest&)> script;
        Written expected;  // keys OK writes
    };
    const std::vector<Case> cases{
        {"death notice OK",
         {},
         [](SetupDialogTest& t) {
             // The right press opens the panel and must leave the tile selected, so Bounce stays
             // AB while the panel's OK turns DeathNotice from 0 to 1.
             return std::vector<Step>{
                 [&t] { t.click(t.dialog("imgJog"), MouseButton::Right); },
                 [&t] {
                     EXPECT_TRUE(t.panelShown("pnlDeathNotice"));
                     EXPECT_EQ(t.frameOf("imgJog"), "selected") << "a right press toggles nothing";
                     t.click(t.dialog("btnDeathOK"));
                 },
                 [&t] { EXPECT_FALSE(t.panelShown("pnlDeathNotice")); }, t.clickOk()};
         },
         {{"DeathNotice", "1"}, {"Bounce", "AB"}}},
        {"death notice cancel turns a 1 from the file off",
         {"DeathNotice=1"},
         [](SetupDialogTest& t) {
             // The panel's Cancel does more than close it: it sets the value to 0, even where the
             // file had brought a 1.
             return std::vector<Step>{[&t] { t.click(t.dialog("imgJog"), MouseButton::Right); },
                                      [&t] { t.click(t.dialog("btnDeathCancel")); }, t.clickOk()};
         },
         {{"DeathNotice", "0"}}},
        {"a left press closes the death notice, keeps its value and the release toggles",
         {"DeathNotice=1"},
         [](SetupDialogTest& t) {
             // Press and release are separate steps so that the state between them can be seen.
             // The press closes the panel and keeps DeathNotice at 1; the release then toggles the
             // jogging tile off, which leaves A alone in Bounce.
             return std::vector<Step>{
                 [&t] { t.click(t.dialog("imgJog"), MouseButton::Right); },
                 [&t] { t.press(t.dialog("imgJog")); },
                 [&t] {
                     EXPECT_FALSE(t.panelShown("pnlDeathNotice"));
                     EXPECT_EQ(t.frameOf("imgJog"), "selected") << "toggled before the release";
                     t.release(t.dialog("imgJog"));
                 },
                 t.clickOk()};
         },
         {{"DeathNotice", "1"}, {"Bounce", "A"}}},
        {"bricks OK",
         {},
         [](SetupDialogTest& t) {
             // The same pattern for the other panel: imgBounce opens pnlMoveBlocks and leaves
             // pnlDeathNotice hidden, and its OK sets Bricks to 1.
             return std::vector<Step>{
                 [&t] { t.click(t.dialog("imgBounce"), MouseButton::Right); },
                 [&t] {
                     EXPECT_TRUE(t.panelShown("pnlMoveBlocks"));
                     EXPECT_FALSE(t.panelShown("pnlDeathNotice"));
                     t.click(t.dialog("btnBricksOK"));
                 },
                 t.clickOk()};
         },
         {{"Bricks", "1"}, {"Bounce", "AB"}}},
        {"bricks cancel turns a 1 from the file off",
         {"Bricks=1"},
         [](SetupDialogTest& t) {
             return std::vector<Step>{[&t] { t.click(t.dialog("imgBounce"), MouseButton::Right); },
                                      [&t] { t.click(t.dialog("btnBricksCancel")); }, t.clickOk()};
         },
         {{"Bricks", "0"}}},
        {"a middle press on the space hoppers closes the bricks panel and toggles nothing",
         {"Bricks=5"},
         [](SetupDialogTest& t) {
             // Starting from 5 tells closing apart from cancelling: the panel's Cancel would write
             // 0 and its OK 1, so a written 5 shows that the middle press touched neither the
             // value nor the tile.
             return std::vector<Step>{
                 [&t] { t.click(t.dialog("imgBounce"), MouseButton::Right); },
                 [&t] { t.click(t.dialog("imgBounce"), MouseButton::Middle); },
                 [&t] { EXPECT_FALSE(t.panelShown("pnlMoveBlocks")); }, t.clickOk()};
         },
         {{"Bricks", "5"}, {"Bounce", "AB"}}},
        {"right presses on the pogo stick and the hobby horse open nothing",
         {},
         [](SetupDialogTest& t) {
             // One tile here is disabled and one has no panel. Both clicks come before the check,
             // so a panel opened by either would be caught unless the second press closed it.
             return std::vector<Step>{
                 [&t] { t.click(t.dialog("imgPogo"), MouseButton::Right); },
                 [&t] { t.click(t.dialog("imgHobby"), MouseButton::Right); },
                 [&t] {
                     EXPECT_FALSE(t.panelShown("pnlMoveBlocks"));
                     EXPECT_FALSE(t.panelShown("pnlDeathNotice"));
                 },
                 t.clickOk()};
         },
         {{"Bricks", "0"}, {"DeathNotice", "0"}}},
        {"the dialog's OK works while a panel is open",
         {},
         [](SetupDialogTest& t) {
             // Neither panel button is pressed, so DeathNotice keeps its 0, and the open panel
             // does not keep the dialog's OK from saving.
             return std::vector<Step>{[&t] { t.click(t.dialog("imgJog"), MouseButton::Right); },
                                      t.clickOk()};
         },
         {{"DeathNotice", "0"}, {"Change", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshRun t;
        if (!c.file.empty()) t.writeSettings(c.file);
        EXPECT_EQ(t.run(c.script(t)), 1);
        const Written w = t.written();
        for (const auto& [key, value] : c.expected) {
            // Asserting the key first keeps at() from throwing on a missing one. This assertion
            // sits in the test body, so a failure ends the whole table and later rows do not run.
            ASSERT_TRUE(w.count(key)) << key;
            EXPECT_EQ(w.at(key), value) << key;
        }
    }
}

TEST_F(SetupDialogTest, TypedTextReachesTheBoxesUpToTenCharactersAndOkWritesIt) {
    // The surname is longer than the ten characters typing allows, so the test can show that the
    // limit acts on typing and does not shorten a text from the file.
    writeSettings({"DeathNotice2=A surname far longer than ten"});
    run({[&] { click(dialog("imgJog"), MouseButton::Right); },
         [&] { click(dialog("edtName", 60, 9)); },
         [&] {
             // End and Backspace remove the default blank first. With it left in place the ten
             // characters would be used up one letter earlier; without it "Bonaparte " fits
             // exactly, nine letters and the space.
             host.keyDown(kDialogWindow, ui::key::kEnd);
             host.keyDown(kDialogWindow, ui::key::kBackspace);
             typeText("Bonaparte Skullworth");
         },
         [&] { host.keyDown(kDialogWindow, ui::key::kTab); },
         [&] {
             // End drops the selection that tabbing in made. Without it the "!" would replace the
             // whole text, and the limit on added characters would not be tested.
             host.keyDown(kDialogWindow, ui::key::kEnd);
             typeText("!");  // the long text from the file refuses more typing
         },
         // Tabbing in selects the box's text, so what is typed replaces the blank.
         [&] { host.keyDown(kDialogWindow, ui::key::kTab); },
         [&] { typeText("1899"); },
         [&] { click(dialog("btnDeathCancel")); },
         clickOk()});
    // The panel's Cancel resets DeathNotice to 0 but does not take back the typed texts; they are
    // written all the same.
    const Written w = written();
    EXPECT_EQ(w.at("DeathNotice1"), "Bonaparte ");
    EXPECT_EQ(w.at("DeathNotice2"), "A surname far longer than ten");
    EXPECT_EQ(w.at("DeathNotice3"), "1899");
    EXPECT_EQ(w.at("DeathNotice"), "0");
}

TEST_F(SetupDialogTest, TabVisitsTheOptionsAndTheBoxesOnlyWhileTheirPanelShows) {
    const auto focusName = [this] {
        // The focus may be nowhere, so null gets a name of its own and shows up in the compared
        // list.
        const ui::Control* c = setup->focusedControl();
        return c ? c->name() : std::string("none");
    };
    std::vector<std::string> round;
    const auto tab = [&] {
        host.keyDown(kDialogWindow, ui::key::kTab);
    };
    const auto note = [&] { round.push_back(focusName()); };
    std::vector<Step> steps{[&] { dialogAs<ui::RadioGroup>("rdbtnChange").setFocus(); }};
    // Note comes before tab in each pair, so the starting control is recorded too. With the panel
    // hidden this gives the four option controls.
    for (int i = 0; i < 4; ++i) steps.insert(steps.end(), {note, tab});
    steps.push_back([&] { click(dialog("imgJog"), MouseButton::Right); });
    // Sets the focus again so that the second round starts from the same control, wherever the
    // click on the tile left it.
    steps.push_back([&] { dialogAs<ui::RadioGroup>("rdbtnChange").setFocus(); });
    // Nine notes cover the four options, the panel's four boxes, and the wrap back to rdbtnChange.
    for (int i = 0; i < 9; ++i) steps.insert(steps.end(), {note, tab});
    steps.push_back([&] { click(dialog("btnCancel")); });
    run(steps);
    const std::vector<std::string> expected{
        "rdbtnChange", "sbrMaxMen",  "cbxBackgrounds", "cbxSaveBricks", "rdbtnChange",
        "sbrMaxMen",   "cbxBackgrounds", "cbxSaveBricks", "edtName",   "edtSurname",
        "edtBorn",     "edtDied",    "rdbtnChange"};
    EXPECT_EQ(round, expected);
}

TEST_F(SetupDialogTest, ThePointerIsTheHandOverLiveControlsAndTheArrowOverTheGround) {
    // The name is taken and captured by value because the step runs long after this call has
    // returned, when a temporary string made from the literal would be gone.
    const auto to = [this](std::string name, int dx = -1, int dy = -1) {
        return Step([this, name, dx, dy] { move(dialog(name, dx, dy)); });
    };
    // Resets the pointer to the arrow between rows. That gives the "keeps it" rows their meaning:
    // a label reached from a live tile still shows the hand, so the label itself sets no shape.
    const Step toBackground = [this] { move({kDialogWindow, 5, 5}); };
    // In this order: each row starts from the shape the row before left.
    runProbes({},
              {
                  {"a live tile", to("imgBounce"), kCursorPoint},
                  {"the background", toBackground, 0},
                  {"the jogging tile", to("imgJog"), kCursorPoint},
                  {"a label keeps it", to("Label5"), kCursorPoint},
                  {"a disabled tile", to("imgPogo"), 0},
                  {"the OK button", to("btnOK"), kCursorPoint},
                  {"the scroll bar keeps it", to("sbrMaxMen"), kCursorPoint},
                  {"the background again", toBackground, 0},
                  {"a check box", to("cbxSaveBricks", 6, 8), kCursorPoint},
                  {"the bevel's ground keeps it", to("Bevel2", 4, 40), kCursorPoint},
                  {"the radio group keeps it", to("rdbtnChange"), kCursorPoint},
                  {"an open panel",
                   [this] {
                       // Opens the panel and moves onto it in one step. The row before left the
                       // hand, so an arrow here means that the panel sets it actively and does not
                       // just keep the old shape.
                       click(dialog("imgJog"), MouseButton::Right);
                       move(dialog("pnlDeathNotice", 10, 10));
                   },
                   0},
                  {"its button", to("btnDeathOK"), kCursorPoint},
              },
              [this] { return pointer(); }, {[this] { click(dialog("btnCancel")); }});
}

TEST_F(SetupDialogTest, EveryTileShowsItsHintAfterAShortRestDisabledOnesToo) {
    std::vector<std::string> hints;
    std::vector<Step> steps;
    for (const char* name : {"imgJog", "imgPogo"}) {
        // Moving, waiting and reading are separate steps for each tile. The clock is advanced by
        // hand to 100 ms past the hint delay, so the test does not depend on real time.
        steps.push_back([this, name] { move(dialog(name)); });
        steps.push_back([this] { host.advance(ui::Form::kHintDelayMs + 100); });
        steps.push_back([this, &hints] {
            const ui::Control* c = setup->hintControl();
            hints.push_back(c ? c->hint() : std::string("none"));
        });
    }
    steps.push_back([this] { click(dialog("btnCancel")); });
    run(steps);
    EXPECT_EQ(hints, (std::vector<std::string>{"Jogging", "PogoSticks - Unavailable"}));
}

// The ways out without OK: the file stays byte for byte as it was, and the code is 1.
TEST_F(SetupDialogTest, CancelAndTheCloseBoxWriteNothingAndEndWithOne) {
    // Each way out is a function of the fixture, because it has to act on the FreshRun made for
    // that row.
    struct Case {
        const char* name;
        std::function<void(SetupDialogTest&)> leave;
    };
    const std::vector<Case> cases{
        {"cancel", [](SetupDialogTest& t) { t.click(t.dialog("btnCancel")); }},
        {"the close box", [](SetupDialogTest& t) { t.host.closeRequest(kDialogWindow); }},
    };
    for (const Case& c : cases) {
        for (const bool withFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withFile ? " with a file" : " on a first start"));
            FreshRun t;
            // A save would be visible in these lines: Bounce=xyz selects no tile, so OK would
            // replace it with other letters. A settings text that still matches therefore means
            // that nothing was written.
            if (withFile) t.writeSettings({"Change=0", "Bounce=xyz"});
            const std::string before = t.settingsText();
            // Two changes are made before leaving, so there is something that a mistaken save
            // would carry into the file.
            const int code = t.run({[&t] { t.click(t.dialog("imgBounce")); },
                                    [&t] { t.click(t.dialog("cbxBackgrounds", 6, 8)); },
                                    [&t, &c] { c.leave(t); }});
            EXPECT_EQ(code, 1);
            EXPECT_EQ(t.settingsText(), before);
            // On a first start the settings folder must not appear either; it exists just in the
            // rows where writeSettings made it.
            EXPECT_EQ(std::filesystem::exists(t.folder.userFolder()), withFile);
        }
    }
}

TEST_F(SetupDialogTest, AnOkThatCannotWriteSaysSoAndStillEndsWithOne) {
    // A file where the settings folder should be: every write fails.
    jk::testing::writeBytes(folder.path() / "config" / "jangleshanks", "not a folder");
    EXPECT_EQ(run({clickOk()}), 1);
    // The failed save is reported once, with a warning icon where the conversion error uses the
    // stop icon, and the exit code stays the same as after a successful OK.
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_NE(host.messages()[0].text.find("could not be saved"), std::string::npos)
        << host.messages()[0].text;
    EXPECT_EQ(host.messages()[0].icon, ui::MessageIcon::Warning);
    // The blocking file must survive: the failed save neither replaces nor empties it.
    EXPECT_EQ(jk::testing::readBytes(folder.path() / "config" / "jangleshanks"), "not a folder");
}

TEST_F(SetupDialogTest, EscapeAndEnterLeaveTheDialogOpen) {
    // Starts as false, so the test also fails if the dialog closed early and the step that sets it
    // was never reached.
    bool stillOpen = false;
    // A check box gets the focus so that the keys have a control to act on; the later step
    // confirms that neither key toggled it.
    run({[&] { dialogAs<ui::CheckBox>("cbxBackgrounds").setFocus(); },
         [&] {
             host.keyDown(kDialogWindow, ui::key::kEscape);
             host.keyDown(kDialogWindow, ui::key::kReturn);
         },
         [&] {
             stillOpen = host.window(kDialogWindow)->visible;
             EXPECT_TRUE(dialogAs<ui::CheckBox>("cbxBackgrounds").checked());
         },
         [&] { click(dialog("btnCancel")); }});
    EXPECT_TRUE(stillOpen);
    // With no settings file at the start, an empty text shows that Enter did not act as OK.
    EXPECT_EQ(settingsText(), "");
}

TEST_F(SetupDialogTest, TheWheelOverTheScrollBarStepsALineAndElsewhereDoesNothing) {
    run({[&] {
             // Over the open panels' tiles, which a press would close, and over a tile's
             // selection, which a click would toggle.
             click(dialog("imgBounce"), MouseButton::Right);
             // The wheel turns over four controls that a click would change. Their state is
             // checked in the next step, together with the panel, which any press on a tile would
             // have closed.
             wheel(dialog("imgBounce"), 1);
             wheel(dialog("imgJog"), -1);
             wheel(dialog("cbxBackgrounds"), 1);
             wheel(dialog("btnOK"), 1);
         },
         [&] {
             EXPECT_TRUE(panelShown("pnlMoveBlocks"));
             EXPECT_EQ(frameOf("imgBounce"), "selected");
             EXPECT_EQ(frameOf("imgJog"), "selected");
             EXPECT_TRUE(dialogAs<ui::CheckBox>("cbxBackgrounds").checked());
             click(dialog("btnBricksCancel"));
             wheel(dialog("sbrMaxMen"), -1);
         },
         [&] {
             // A turn of -1 raises the position by one, from 12 to 13. This also shows that the
             // earlier turns over other controls did not reach the scroll bar. Two turns of +1
             // then bring it down to the 11 that OK writes.
             EXPECT_EQ(dialogAs<ui::ScrollBar>("sbrMaxMen").position(), 13);
             wheel(dialog("sbrMaxMen"), 1);
             wheel(dialog("sbrMaxMen"), 1);
         },
         clickOk()});
    EXPECT_EQ(written().at("MaxFlapper"), "11");
}

/// A 4K monitor to the right of a small one; the pointer starts on the 4K one.
class SetupOnTwoMonitors : public SetupDialogTest {
public:
    // The rectangles give x, y, width and height, so the large monitor begins at x 1280, where the
    // small one ends. Positions on it carry that offset, which catches code that centres on the
    // first monitor.
    static constexpr core::Rect kSmall{0, 0, 1280, 720}, kLarge{1280, 0, 3840, 2160};
    SetupOnTwoMonitors() : SetupDialogTest({kSmall, kLarge}) {}
};

TEST_F(SetupOnTwoMonitors, TheDialogAndTheBoxShowTwiceTheirSizeOnThePointersMonitorAndAnswerThere) {
    // For the dialog of 770 by 630 this gives left 1280 + (3840 - 770) / 2 = 2815 and top (2160 -
    // 630) / 2 = 765.
    const auto centredOnLarge = [](const headless::HeadlessHost::Window& w, ui::Size size) {
        EXPECT_EQ(w.size, size);
        EXPECT_EQ(w.left, kLarge.x + (kLarge.w - size.width) / 2);
        EXPECT_EQ(w.top, kLarge.y + (kLarge.h - size.height) / 2);
    };
    const int code = run({
        [&] {
            EXPECT_EQ(setup->pixelScale(), 2);
            centredOnLarge(*host.window(kDialogWindow), {770, 630});
            // The pointer waits in the dialog's middle.
            EXPECT_EQ(host.pointerX(), kLarge.x + kLarge.w / 2);
            EXPECT_EQ(host.pointerY(), kLarge.y + kLarge.h / 2);
            // The pointing hand is made at the dialog's pixel size.
            move(dialog("imgBounce"));
        },
        [&] {
            // The shape is read one step after the move. It is asserted first because the next
            // line dereferences it.
            ASSERT_NE(host.pointerShape(), nullptr);
            EXPECT_EQ(host.pointerShape()->size(), 64);
            click(dialog("btnAbout"));
        },
        [&] {
            ASSERT_TRUE(host.window(aboutWindow())->visible);
            centredOnLarge(*host.window(aboutWindow()), {544, 490});
            // This is the About box's own btnOK, not the dialog's button of the same name, so it
            // closes the box and the run goes on.
            click(box("btnOK"));
        },
        [&] {
            EXPECT_FALSE(host.window(aboutWindow())->visible);
            click(dialog("sbrMaxMen", 121 - 3));  // the right arrow: 13
        },
        clickOk(),
    });
    EXPECT_EQ(code, 1);
    // One key differs from a first start. This shows that the clicks at double size hit their
    // targets and that visiting the About box changed no setting.
    Written expected = firstStartWrites();
    expected["MaxFlapper"] = "13";
    EXPECT_EQ(written(), expected);
}

TEST_F(SetupOnTwoMonitors, AMessageBoxShowsAtTheDialogsPixelSizeOnItsMonitor) {
    // The same box on a plain screen, for its size in its own pixels.
    ui::Size plain;
    {
        // FreshRun derives from the plain fixture, not from the one with two monitors, so this box
        // appears unscaled. The inner scope ends that run and destroys its host before the second
        // run begins.
        FreshRun one;
        one.writeSettings({"MaxFlapper=12abc"});
        one.run({[&] {
                     plain = one.host.window(one.host.lastMessageWindow())->size;
                     one.click(one.dialog("btnCancel"));
                 }});
    }
    // Makes sure the first run measured something. A size left at zero would make the doubled size
    // below meaningless.
    ASSERT_GT(plain.width, 0);
    writeSettings({"MaxFlapper=12abc"});
    run({[&] {
             ASSERT_EQ(host.messages().size(), 1u);
             const auto* box = host.window(host.lastMessageWindow());
             EXPECT_EQ(box->size, (ui::Size{2 * plain.width, 2 * plain.height}));
             EXPECT_EQ(box->left, kLarge.x + (kLarge.w - box->size.width) / 2);
             EXPECT_EQ(box->top, kLarge.y + (kLarge.h - box->size.height) / 2);
         },
         [&] { click(dialog("btnCancel")); }});
}

// Calls the drawing function on a bare bitmap, without a dialog, so a failure here points to the
// drawing and not to the tile's state.
TEST(TileFrame, TheTwoRingsCoverOnlyTheTwoOutermostRowsAndColumns) {
    for (const bool selected : {true, false}) {
        core::Bitmap picture(48, 48);
        // The fill is none of the four frame colours, so a pixel the frame did not touch can be
        // recognised.
        picture.fill(core::rgb(1, 2, 3));
        drawTileFrame(picture, selected);
        const core::Pixel outer = selected ? kWhite : kGrey;
        const core::Pixel inner = selected ? kYellow : kSilver;
        // The four corners plus one point on the top side and one on the right side of the outer
        // ring. The pixels are compared whole here, without the mask frameOf uses.
        for (const auto& [x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}, {20, 0}, {47, 30}})
            EXPECT_EQ(picture.at(x, y), outer) << x << "," << y;
        for (const auto& [x, y] : {std::pair{1, 1}, {46, 1}, {1, 46}, {46, 46}, {1, 20}, {30, 46}})
            EXPECT_EQ(picture.at(x, y), inner) << x << "," << y;
        // Positions 2 and 45 are the first ones inside the inner ring, which runs from 1 to 46, so
        // a ring drawn one pixel too thick would show here.
        for (const auto& [x, y] : {std::pair{2, 2}, {45, 45}, {2, 30}, {24, 24}})
            EXPECT_EQ(picture.at(x, y), core::rgb(1, 2, 3)) << x << "," << y;
    }
}

} // namespace
} // namespace jk::shell::test
