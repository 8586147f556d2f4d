// The virtual screen on the real widgets: opening and closing, reading lines,
// characters and words, the edges, F2, and the byte that disables it. What
// the user hears (speech, tones, clicks) is checked in order.
#include "review/virtualscreen.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "desktop/desktop.h"
#include "desktop/heard.h"

namespace ulvora::testing {
namespace {

// Pads a row with blanks to the full screen width, so the row must not be longer than
// kScreenColumns; with 80 columns, "The cellar is dark." (19 characters) gets 61 spaces.
std::string padded(const std::string& row) {
    return row + std::string(kScreenColumns - row.size(), ' ');
}

// A row made only of blanks. Row 3 uses it to set a blank row apart from the empty row 2: the
// blank row is spoken unchanged, while the empty one is announced as an empty line.
const std::string kSpaces(kScreenColumns, ' ');

// Shown and taking the keys, as a user finds a dialog that has opened.
bool active(const QWidget* dialog) {
    return dialog->isVisible() && dialog->isActiveWindow();
}

// The screen the cases read: written rows are padded to 80 columns, rows
// never written are empty.
std::vector<std::string> screenrows() {
    // Unwritten rows stay empty strings. Row 23 is the last row, as the case that goes down from
    // row 23 onto the trailing empty line relies on.
    std::vector<std::string> rows(kScreenRows);
    rows[0] = padded("The cellar is dark.");
    rows[1] = padded("north,south,east west");
    rows[2] = "";
    rows[3] = kSpaces;
    rows[5] = padded("Deep down, a lamp");
    rows[23] = padded("last row");
    return rows;
}

// A machine on the desktop host that speaks and sounds into one log.
struct ScreenRig {
    // The members are already built when this body runs, so the dialog can take the machine. The
    // voice check reads voiceready on every call, so a test may switch the voice off after
    // construction. If a modal dialog never closes, the single-shot watchdog fails the test and
    // ends the process after 60 s with exit code 2, without running destructors.
    explicit ScreenRig(int language = 2000) {
        machine.languagebase = language;
        form6 = std::make_unique<TForm6>(machine, [this] { return voiceready; });
        machine.printmemo = screenrows();
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "the virtual screen test hung";
            std::fflush(nullptr);
            std::_Exit(2);
        });
        watchdog.start(60000);
    }
    ~ScreenRig() {
        // The dialog is destroyed before the folder is removed. The remaining members are
        // destroyed only after this body, in reverse order of declaration.
        form6.reset();
        std::filesystem::remove_all(folder);
    }
    // Copying is disabled because the voice lambda captures this; a copy would read the original's
    // flag.
    ScreenRig(const ScreenRig&) = delete;
    ScreenRig& operator=(const ScreenRig&) = delete;

    // Declaration order is initialisation order: the folder, log, speech and sound must exist
    // before the machine that takes them.
    std::filesystem::path folder = freshfolder();
    QtHost host;
    HeardLog log;
    HeardSpeech speech{log};
    HeardSound sound{log};
    Machine machine{host, speech, sound, folder};
    bool voiceready = true;
    std::unique_ptr<TForm6> form6;
    Steps steps;
    QTimer watchdog;
};

// One thing the user does in the open dialog.
struct Act {
    // Click sends a press and then a release. Release sends only a release, which stands in for
    // the key that opened the screen from the main window being let go inside the dialog. Place
    // moves the caret without any key event, so on its own it is never heard.
    enum Kind { Click, Release, Place } kind;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Used only by Place; ignored by the other kinds.
    int block = 0;  // Place: the caret goes to this row and column
    int column = 0;
};

Act click(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {Act::Click, key, modifiers};
}
Act release(Qt::Key key) {
    return {Act::Release, key};
}
// Leaves the modifiers empty; they are not used for Place.
Act place(int block, int column) {
    return {Act::Place, Qt::Key_unknown, {}, block, column};
}

void perform(TForm6& form, const Act& act) {
    QPlainTextEdit& memo = form.virtualscrmemo;
    switch (act.kind) {
        case Act::Place: {
            // Starts at the beginning of the given block and moves right by the column count, so
            // place(0, 79) lands on the 80th character of row 0.
            QTextCursor caret(memo.document()->findBlockByNumber(act.block));
            caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, act.column);
            memo.setTextCursor(caret);
            break;
        }
        case Act::Click:
            // Press and release are sent separately here, while Release sends only the second
            // half.
            QTest::keyPress(&memo, act.key, act.modifiers);
            QTest::keyRelease(&memo, act.key, act.modifiers);
            break;
        case Act::Release:
            QTest::keyRelease(&memo, act.key, act.modifiers);
            break;
    }
}

// Opens the dialog, does the acts, then closes it with Escape.
void review(ScreenRig& rig, std::vector<Act> acts) {
    // showvirtualscreen runs the dialog modally and returns only once it closes. The acts are
    // therefore queued in advance to run when the dialog becomes active, and they end with Escape
    // so that the call returns. The acts are copied into the lambda because it runs later.
    TForm6* form = rig.form6.get();
    rig.steps.when([form] { return active(form); },
                   [form, acts] {
                       for (const Act& act : acts) perform(*form, act);
                       QTest::keyClick(&form->virtualscrmemo, Qt::Key_Escape);
                   });
    form->showvirtualscreen();
}

// Opening and closing each sound this tone, so every expected log starts and ends with it.
const std::string kTones = "tone 300 450 oct5 100ms vol0";

// Wraps what a case expects between the opening announcement ("Screen") and the closing one ("end
// of screen").
std::vector<std::string> heard(std::vector<std::string> between) {
    std::vector<std::string> all = {kTones, "now:Screen"};
    all.insert(all.end(), between.begin(), between.end());
    all.push_back(kTones);
    all.push_back("now:end of screen");
    return all;
}

struct ReviewCase {
    const char* name;
    std::vector<Act> acts;
    std::vector<std::string> between;  // heard after opening, before closing
};

void PrintTo(const ReviewCase& c, std::ostream* out) {
    *out << c.name;
}

class VirtualScreenReading : public ::testing::TestWithParam<ReviewCase> {};

TEST_P(VirtualScreenReading, SpeaksClicksAndTonesInOrder) {
    const ReviewCase& c = GetParam();
    ScreenRig rig;
    review(rig, c.acts);
    EXPECT_EQ(rig.log.events, heard(c.between));
}

// Spoken text is logged with a "now:" prefix and single characters with "key:". The dialog speaks
// whole padded rows.
const std::string kRow0 = "now:" + padded("The cellar is dark.");
const std::string kRow1 = "now:" + padded("north,south,east west");
const std::string kEmpty = "now:empty line";

// Case names become the test names, so they must be unique identifiers. As an example trace,
// placing the caret at row 0, column 2 and pressing Left says "h". Home says "T". A second Home is
// already at the start, so it clicks and says "T" again. Right then says "h". In the last case,
// four Ctrl or plain End/Home presses give three clicks and no speech at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualScreenReading,
    ::testing::Values(
        ReviewCase{"opened_by_down_then_down_reads_the_second_line",
                   {release(Qt::Key_Down), click(Qt::Key_Down)},
                   {kRow0, kRow1}},
        ReviewCase{"opened_by_up_the_first_up_inside_clicks",
                   {release(Qt::Key_Up), click(Qt::Key_Up)},
                   {kRow0, "click16", kRow0}},
        ReviewCase{"arriving_on_the_first_line_is_silent_further_ups_click",
                   {place(1, 0), click(Qt::Key_Up), click(Qt::Key_Up), click(Qt::Key_Up)},
                   {kRow0, "click16", kRow0, "click16", kRow0}},
        ReviewCase{"down_from_the_last_row_reaches_the_empty_line",
                   {place(23, 0), click(Qt::Key_Down), click(Qt::Key_Down)},
                   {kEmpty, "click16", kEmpty}},
        ReviewCase{"leaving_an_edge_forgets_it",
                   {place(1, 0), click(Qt::Key_Up), click(Qt::Key_Down), click(Qt::Key_Up)},
                   {kRow0, kRow1, kRow0}},
        ReviewCase{"an_empty_row_says_so_a_row_of_spaces_is_passed_unchanged",
                   {place(1, 0), click(Qt::Key_Down), click(Qt::Key_Down)},
                   {kEmpty, "now:" + kSpaces}},
        ReviewCase{"f2_tells_the_line_and_the_column_from_one",
                   {place(2, 0), click(Qt::Key_F2), place(0, 5), click(Qt::Key_F2)},
                   {"now:line 3, column 1", "now:line 1, column 6"}},
        ReviewCase{"right_at_the_end_of_a_row_names_the_carriage_return",
                   {place(0, 79), click(Qt::Key_Right), click(Qt::Key_Right), click(Qt::Key_Left)},
                   {"key:\r", "key:n", "key:\r"}},
        ReviewCase{"characters_and_the_edges_of_the_whole_text",
                   {place(0, 2), click(Qt::Key_Left), click(Qt::Key_Home), click(Qt::Key_Home),
                    click(Qt::Key_Right)},
                   {"key:h", "key:T", "click16", "key:T", "key:h"}},
        ReviewCase{"ctrl_with_home_or_end_says_nothing_but_the_edge",
                   {place(5, 3), click(Qt::Key_End, Qt::ControlModifier),
                    click(Qt::Key_End, Qt::ControlModifier), click(Qt::Key_End),
                    click(Qt::Key_Home, Qt::ControlModifier)},
                   {"click16", "click16", "click16"}}),
    [](const ::testing::TestParamInfo<ReviewCase>& param) { return param.param.name; });

// --- Words --------------------------------------------------------------------

TEST(VirtualScreenWords, CtrlWithAnArrowReadsTheWordAtTheCaretUpToADelimiter) {
    ScreenRig rig;
    std::vector<int> carets;
    TForm6* form = rig.form6.get();
    // Records where each Ctrl+arrow leaves the caret, rather than assuming the widget's word
    // stops.
    rig.steps.when([form] { return active(form); },
                   [form, &carets] {
                       perform(*form, place(1, 0));
                       for (int n = 0; n < 4; ++n) {
                           perform(*form, click(Qt::Key_Right, Qt::ControlModifier));
                           carets.push_back(form->virtualscrmemo.textCursor().positionInBlock());
                       }
                       // Further down the screen, and backwards.
                       perform(*form, place(5, 9));
                       // Starts on the comma after "down" in row 5 and moves back a word.
                       perform(*form, click(Qt::Key_Left, Qt::ControlModifier));
                       carets.push_back(form->virtualscrmemo.textCursor().positionInBlock());
                       QTest::keyClick(&form->virtualscrmemo, Qt::Key_Escape);
                   });
    form->showvirtualscreen();

    // Whatever word stop the caret reaches, the word read runs from it up
    // to the next comma, blank or line end; on a delimiter nothing is read.
    const std::string row1 = padded("north,south,east west");
    const std::string row5 = padded("Deep down, a lamp");
    std::vector<std::string> expected;
    // Rebuilds the expected speech from the recorded stops. Because the rows are padded, a blank
    // always follows the last word, so find_first_of finds a delimiter. A stop on a comma or blank
    // gives an empty word and adds nothing.
    for (std::size_t n = 0; n < carets.size(); ++n) {
        const std::string& row = n < 4 ? row1 : row5;
        const auto at = static_cast<std::size_t>(carets[n]);
        const std::string word = row.substr(at, row.find_first_of(" ,", at) - at);
        if (!word.empty()) expected.push_back("now:" + word);
    }
    EXPECT_EQ(rig.log.events, heard(expected));
    // The commas end the words: no word read holds one.
    ASSERT_GE(expected.size(), 3u);
    // Each word occurs once and is spelled without a comma, so reading stopped at the comma, for
    // example "south" and not "south,east".
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "now:south"), 1);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "now:east"), 1);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "now:down"), 1);
}

// --- Opening and closing --------------------------------------------------------

TEST(VirtualScreen, HoldsACopyOfTheScreenWithAnEmptyLineAfterTheLastRow) {
    ScreenRig rig;
    TForm6* form = rig.form6.get();
    // The dialog is expected to empty whatever key buffer the key handler left.
    rig.machine.keybuffer = "38";
    QString shown;
    int lines = -1;
    bool memofocused = false;
    rig.steps.when([form] { return active(form); },
                   [&, form] {
                       shown = form->virtualscrmemo.toPlainText();
                       lines = form->linecount();
                       memofocused = form->virtualscrmemo.hasFocus();
                       EXPECT_EQ(form->caretline(), 0);
                       EXPECT_EQ(form->caretcolumn(), 0);
                       // Changes to the screen meanwhile are not shown.
                       rig.machine.printmemo[0] = padded("changed");
                       EXPECT_EQ(form->virtualscrmemo.toPlainText(), shown);
                       // Closing by the button rather than Escape leaves the result Rejected.
                       form->closebitbtn.click();
                   });
    form->showvirtualscreen();

    QString expected;
    for (const std::string& row : screenrows()) expected += QString::fromStdString(row) + "\n";
    EXPECT_EQ(shown, expected);
    // Every row ends in a newline, which leaves one more empty block after the 24th row; linecount
    // leaves that block out.
    EXPECT_EQ(form->virtualscrmemo.document()->blockCount(), kScreenRows + 1);
    EXPECT_EQ(lines, kScreenRows) << "the empty last line is left out of the count";
    EXPECT_TRUE(memofocused);
    EXPECT_EQ(rig.machine.keybuffer, "");
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(rig.log.events, heard({})) << "the button closes with the same farewell";
}

// The captions follow the language base: 1000 gives Czech, 2000 English and 3000 Slovak. "&" marks
// the mnemonic letter.
TEST(VirtualScreen, TheComponentsAndCaptions) {
    const struct {
        int language;
        const char* title;
        const char* close;
    } cases[] = {{1000, "Obrazovka", "Za&vřít"},
                 {2000, "Screen", "&Close"},
                 {3000, "Obrazovka", "Za&vrieť"}};
    for (const auto& c : cases) {
        ScreenRig rig(c.language);
        TForm6& form = *rig.form6;
        EXPECT_EQ(form.windowTitle().toStdString(), c.title);
        EXPECT_EQ(form.closebitbtn.text().toStdString(), c.close);
        EXPECT_TRUE(form.virtualscrmemo.isReadOnly());
        EXPECT_EQ(form.virtualscrmemo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_TRUE(form.closebitbtn.isDefault());
        EXPECT_FALSE(form.closebitbtn.focusPolicy() & Qt::TabFocus) << "not a tab stop";
        EXPECT_FALSE(form.isVisible()) << "created hidden";
    }
}

TEST(VirtualScreen, TheMemoryImageCanDisableIt) {
    ScreenRig rig;
    // When this byte in the memory image is 1, showvirtualscreen returns without opening: nothing
    // is heard and the key buffer is untouched.
    rig.machine.ramimage[50730] = 1;
    rig.machine.keybuffer = "38";
    rig.form6->showvirtualscreen();
    EXPECT_TRUE(rig.log.events.empty());
    EXPECT_EQ(rig.machine.keybuffer, "38") << "left as the key handler set it";

    // Any other value lets it open.
    rig.machine.ramimage[50730] = 2;
    review(rig, {});
    EXPECT_EQ(rig.log.events, heard({}));
    EXPECT_EQ(rig.machine.keybuffer, "");
}

// The first opening ends on the top edge. In the second opening, the released Up already counts as
// at the edge, so it clicks before reading row 0.
TEST(VirtualScreen, TheEdgeIsRememberedFromOneOpeningToTheNext) {
    ScreenRig rig;
    review(rig, {release(Qt::Key_Up)});
    EXPECT_TRUE(rig.form6->screenedge);
    rig.log.events.clear();
    review(rig, {release(Qt::Key_Up)});
    EXPECT_EQ(rig.log.events, heard({"click16", kRow0}));
}

TEST(VirtualScreen, WithoutAVoiceTheKeysMoveSilentlyAndEscapeStillCloses) {
    ScreenRig rig;
    rig.voiceready = false;
    int line = -1;
    int column = -1;
    TForm6* form = rig.form6.get();
    rig.steps.when(
        [form] { return active(form); },
        [&, form] {
            for (const Act& act : {release(Qt::Key_Up), click(Qt::Key_Down), click(Qt::Key_Right),
                                   click(Qt::Key_F2), click(Qt::Key_Right, Qt::ControlModifier)})
                perform(*form, act);
            line = form->caretline();
            column = form->caretcolumn();
            QTest::keyClick(&form->virtualscrmemo, Qt::Key_Escape);
        });
    form->showvirtualscreen();
    EXPECT_EQ(rig.log.events, heard({})) << "only the opening and the closing";
    EXPECT_EQ(rig.log.stops, 0);
    EXPECT_EQ(line, 1);
    EXPECT_GT(column, 1);
    EXPECT_FALSE(form->isVisible());
}

TEST(VirtualScreen, EveryKeyPressCutsTheSpeechShort) {
    // Every key press stops speech, even A, which has no reading action, so three presses give
    // three stops.
    ScreenRig rig;
    review(rig, {click(Qt::Key_Down), click(Qt::Key_A)});
    EXPECT_EQ(rig.log.stops, 3) << "Down, A and Escape";
}

TEST(VirtualScreen, AWrappedRowIsReadAndCountedAsItsDisplayedLines) {
    ScreenRig rig;
    std::string row;
    // Each piece is 6 characters ("word", a digit and a blank). Adding only while 6 more fit keeps
    // the row inside the width: with 80 columns that is 13 pieces, 78 characters.
    for (int n = 0; row.size() + 6 <= kScreenColumns; ++n)
        row += "word" + std::to_string(n % 10) + " ";
    // A fresh screen in which only rows 0, 1 and 22 are written.
    rig.machine.printmemo = std::vector<std::string>(kScreenRows);
    rig.machine.printmemo[0] = padded(row);
    rig.machine.printmemo[1] = padded("second");
    // Far below what the dialog shows at first, too.
    rig.machine.printmemo[22] = padded(row);
    TForm6* form = rig.form6.get();
    int wrapped = 0;
    int lines = 0;
    std::string f2;
    std::string f2below;
    rig.steps.when([form] { return active(form); },
                   [&, form] {
                       // A third of the width: the first row takes several lines.
                       form->resize(form->width() / 3, form->height());
                       // Lets the memo lay out again at the new width before counting lines.
                       QApplication::processEvents();
                       lines = form->linecount();
                       // The other 22 rows take one line each, so the two long rows share the
                       // rest. For example, 28 lines gives (28 - 22) / 2 = 3 lines per long row.
                       wrapped = (lines - (kScreenRows - 2)) / 2;
                       // The release reads the first displayed line. Of the downs that follow, all
                       // but the last read the rest of row 0, and the last reads "second", which
                       // leaves the caret on displayed line wrapped (counted from 0).
                       perform(*form, release(Qt::Key_Down));
                       for (int n = 0; n < wrapped; ++n) perform(*form, click(Qt::Key_Down));
                       perform(*form, click(Qt::Key_F2));
                       // Takes the F2 announcement straight away, before further keys add events.
                       f2 = rig.log.events.back();
                       perform(*form, place(23, 0));
                       perform(*form, click(Qt::Key_F2));
                       f2below = rig.log.events.back();
                       QTest::keyClick(&form->virtualscrmemo, Qt::Key_Escape);
                   });
    form->showvirtualscreen();

    ASSERT_GE(wrapped, 2);
    EXPECT_EQ(lines, kScreenRows - 2 + 2 * wrapped) << "both long rows wrap alike";
    // The lines read, one per displayed line, make up the first row; then
    // comes the second row, on line wrapped + 1.
    std::string joined;
    // Events 0 and 1 are the opening tone and "Screen", so the lines read start at index 2.
    for (int n = 0; n < wrapped; ++n) {
        const std::string& said = rig.log.events[static_cast<std::size_t>(2 + n)];
        ASSERT_EQ(said.rfind("now:", 0), 0u) << said;
        EXPECT_LT(said.size() - 4, row.size()) << "line " << n << " is part of the row only";
        joined += said.substr(4);
    }
    EXPECT_EQ(joined, padded(row));
    EXPECT_EQ(rig.log.events[static_cast<std::size_t>(2 + wrapped)], "now:" + padded("second"));
    EXPECT_EQ(f2, "now:line " + std::to_string(wrapped + 1) + ", column 1");
    EXPECT_EQ(f2below, "now:line " + std::to_string(2 * wrapped + 22) + ", column 1");
}

// --- Inside the program's waits ---------------------------------------------------

TEST(VirtualScreenInTheDesktop, TheLineBeingTypedGoesOnWhereItWas) {
    Desktop d;
    // The voice always counts as ready. The main window is the dialog's parent.
    TForm6 form6(
        d.machine(), [] { return true; }, d.form1.get());
    TForm2& form2 = *d.form2;
    // The input dialog opens only once askLine below asks for a line. The screen is opened from
    // inside that wait, and its own Escape is queued first because showvirtualscreen blocks.
    d.steps.when(
        [&form2] { return form2.isVisible() && form2.isActiveWindow(); },
        [&] {
            QTest::keyClicks(&form2.inputedit, "ab");
            // Escape closes the screen; the dialog below keeps its line.
            d.steps.when([&form6] { return active(&form6); },
                         [&form6] { QTest::keyClick(&form6.virtualscrmemo, Qt::Key_Escape); });
            form6.showvirtualscreen();
            // The window comes back as the window system activates it.
            EXPECT_TRUE(
                QTest::qWaitFor([&form2] { return QApplication::activeWindow() == &form2; }));
            EXPECT_TRUE(form2.inputedit.hasFocus());
            QTest::keyClicks(&form2.inputedit, "c");
            QTest::keyClick(&form2.inputedit, Qt::Key_Return);
        });
    std::string line;
    ASSERT_TRUE(d.host.askLine(line));
    EXPECT_EQ(line, "abc");
}

TEST(VirtualScreenInTheDesktop, TheMainWindowTakesTheKeysAgainAfterClosing) {
    Desktop d;
    TForm6 form6(
        d.machine(), [] { return true; }, d.form1.get());
    d.steps.when([&form6] { return active(&form6); },
                 [&form6] { QTest::keyClick(&form6.virtualscrmemo, Qt::Key_Escape); });
    form6.showvirtualscreen();
    // Lets activation settle after the modal loop ends.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), d.form1.get());
    EXPECT_TRUE(d.form1->printmemo.hasFocus());
}

// --- Paging through the history of turns -----------------------------------------

// A run in which the player answered "down" and died: the death cleared the
// screen before the epitaph.
void playtodeath(Machine& m) {
    // After this, history holds two turns: before and after the answer "down". cls left only the
    // epitaph on the screen, while the second turn still holds the fall.
    m.voiceallowed = true;
    m.printmemo.assign(kScreenRows, std::string());
    m.resetrun();
    m.print("You are in the hall.", 0);
    m.print("What now?", 0);
    m.history.answered("down", m.cursor.column());
    m.print("You fall into the abyss.", 0);
    m.cls();
    m.print("Here lies the hero.", 0);
}

TEST(VirtualScreenPaging, AfterADeathPageUpShowsAndReadsTheTextThatKilledThePlayer) {
    ScreenRig rig;
    playtodeath(rig.machine);
    // Drops what the run said, so only the dialog's sounds remain.
    rig.log.events.clear();
    TForm6* form = rig.form6.get();
    std::u32string braille;
    QString pageshown;
    rig.steps.when([form] { return active(form); },
                   [&, form] {
                       perform(*form, click(Qt::Key_PageUp));
                       pageshown = form->virtualscrmemo.toPlainText();
                       braille = form->brailleline().text;
                       for (const Act& act :
                            {click(Qt::Key_Down), click(Qt::Key_F2), click(Qt::Key_Down),
                             click(Qt::Key_PageUp), click(Qt::Key_PageUp), click(Qt::Key_PageDown),
                             click(Qt::Key_PageDown), click(Qt::Key_PageDown)})
                           perform(*form, act);
                       QTest::keyClick(&form->virtualscrmemo, Qt::Key_Escape);
                   });
    form->showvirtualscreen();

    EXPECT_EQ(pageshown, "> down\nYou fall into the abyss.\nHere lies the hero.\n")
        << "the whole current turn, the wiped text included, laid out as rows";
    EXPECT_EQ(braille, U"You fall into the abyss.")
        << "the Braille display shows the line under the caret";
    const std::string death = "now:turn 2 of 2, > down, You fall into the abyss.";
    // In order: PageUp reads the turn, Down reads the epitaph, F2 gives the position, and Down
    // reaches the trailing empty line. PageUp reaches turn 1, and a second PageUp clicks at the
    // oldest turn. PageDown returns to turn 2, the next PageDown returns to the padded screen, and
    // the last one clicks because nothing is newer.
    EXPECT_EQ(rig.log.events,
              heard({death, "now:Here lies the hero.", "now:line 3, column 1", "now:empty line",
                     "now:turn 1 of 2, You are in the hall.", "click16", death,
                     "now:Screen, " + padded("Here lies the hero."), "click16"}));
    EXPECT_FALSE(form->page) << "closed on the screen";
}

TEST(VirtualScreenPaging, TheTurnIsSaidInTheInterfaceLanguageAndEachOpeningStartsOnTheScreen) {
    // SCOPED_TRACE labels each failure with the language under test.
    for (const auto& [language, said] :
         {std::pair{1000, "tah 2 z 2"}, std::pair{3000, "ťah 2 z 2"}}) {
        SCOPED_TRACE(language);
        ScreenRig rig(language);
        playtodeath(rig.machine);
        rig.log.events.clear();
        review(rig, {click(Qt::Key_PageUp)});
        ASSERT_GE(rig.log.events.size(), 3u);
        // Index 2 is the first event after the opening tone and "Screen".
        EXPECT_EQ(rig.log.events[2],
                  std::string("now:") + said + ", > down, You fall into the abyss.");
        // Opened again: the screen as it is, not the page left.
        QString shown;
        TForm6* form = rig.form6.get();
        rig.steps.when([form] { return active(form); },
                       [&shown, form] {
                           shown = form->virtualscrmemo.toPlainText();
                           QTest::keyClick(&form->virtualscrmemo, Qt::Key_Escape);
                       });
        form->showvirtualscreen();
        EXPECT_TRUE(shown.startsWith("Here lies the hero.")) << shown.toStdString();
    }
}

TEST(VirtualScreenPaging, TheKeypadsPageKeysAreLeftToTheTextBox) {
    ScreenRig rig;
    playtodeath(rig.machine);
    rig.log.events.clear();
    int line = -1;
    TForm6* form = rig.form6.get();
    rig.steps.when([form] { return active(form); },
                   [&line, form] {
                       // With the keypad modifier, PageDown is left to the memo's own paging, so
                       // the caret moves by a page, no turn is shown and nothing is heard.
                       perform(*form, click(Qt::Key_PageDown, Qt::KeypadModifier));
                       line = form->caretline();
                       QTest::keyClick(&form->virtualscrmemo, Qt::Key_Escape);
                   });
    form->showvirtualscreen();
    EXPECT_GT(line, 0) << "the text box moved the caret by a page";
    EXPECT_FALSE(form->page);
    EXPECT_EQ(rig.log.events, heard({}));
}

TEST(VirtualScreenPaging, WithNoHistoryEitherKeyOnlyClicks) {
    ScreenRig rig;
    // With no turns recorded, there is no page in either direction, so each key only clicks.
    review(rig, {click(Qt::Key_PageUp), click(Qt::Key_PageDown)});
    EXPECT_EQ(rig.log.events, heard({"click16", "click16"}));
}

}  // namespace
}  // namespace ulvora::testing
