// The input dialog on the real widgets: its controls, OK, the close box,
// Escape, and the exit button that ends the whole program.
#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include "desktop/desktop.h"

namespace ulvora::testing {
namespace {

struct DialogCaptions {
    int language;
    const char* title;
    const char* ok;
    const char* exit;
};

void PrintTo(const DialogCaptions& c, std::ostream* out) {
    *out << "language " << c.language;
}

class InputDialogCaptions : public ::testing::TestWithParam<DialogCaptions> {};

TEST_P(InputDialogCaptions, ComeFromTheStringTableAtCreation) {
    const DialogCaptions& c = GetParam();
    DesktopSetup setup;
    setup.language = c.language;
    Desktop d(std::move(setup));
    EXPECT_EQ(d.form2->windowTitle().toStdString(), c.title);
    EXPECT_EQ(d.form2->Enterbitbtn.text().toStdString(), c.ok);
    EXPECT_EQ(d.form2->exitprogrambtn.text().toStdString(), c.exit);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, InputDialogCaptions,
    ::testing::Values(DialogCaptions{1000, "Vlož data", "&Ok", "U&končit program"},
                      DialogCaptions{2000, "Enter data", "&OK", "E&xit program"},
                      DialogCaptions{3000, "Vlož data", "&Ok", "U&končiť program"}),
    [](const ::testing::TestParamInfo<DialogCaptions>& param) {
        return std::to_string(param.param.language);
    });

// The dialog starts hidden, and OK is its default button, so Enter in the line confirms. With
// exactly two push buttons, there can be no Cancel button. The focus chain runs from the line to
// OK and then to the exit button.
TEST(InputDialog, HasTheLineOkAndExitInTabOrderAndNoCancelButton) {
    Desktop d;
    TForm2& f = *d.form2;
    EXPECT_FALSE(f.isVisible()) << "created hidden";
    EXPECT_TRUE(f.Enterbitbtn.isDefault());
    EXPECT_FALSE(f.exitprogrambtn.isDefault());
    EXPECT_EQ(f.findChildren<QPushButton*>().size(), 2);
    EXPECT_EQ(f.inputedit.nextInFocusChain(), &f.Enterbitbtn);
    EXPECT_EQ(f.Enterbitbtn.nextInFocusChain(), &f.exitprogrambtn);
}

// Asks one line through the host, as INPUT does, with `steps` acting in the
// dialog; gives whether it was confirmed and the line (Windows-1250).
std::pair<bool, std::string> askwith(Desktop& d, std::function<void(TForm2&)> act) {
    // Acting once the dialog has become the active window, as a user finds it.
    d.steps.when([&d] { return d.form2->isVisible() && d.form2->isActiveWindow(); },
                 [&d, act] { act(*d.form2); });
    // This marker shows whether askLine wrote to the line at all. The close-box test expects it to
    // come back unchanged when the line was not confirmed.
    std::string line = "untouched";
    // The step registered above acts in the dialog while askLine is asking. The pair is built only
    // after askLine has returned.
    const bool confirmed = d.host.askLine(line);
    return {confirmed, line};
}

// Each character is a press and release with Qt::Key_unknown and the character as its text.
// QLineEdit inserts the text, so letters such as Ž arrive without any keyboard layout.
void typetext(QWidget& widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, QString(c), {});
}

TEST(InputDialog, EnterConfirmsTheTypedLine) {
    Desktop d;
    const auto [confirmed, line] = askwith(d, [](TForm2& f) {
        EXPECT_TRUE(f.inputedit.hasFocus()) << "the line is the active control";
        typetext(f.inputedit, QString::fromUtf8("Žluťoučký kůň"));
        QTest::keyClick(&f.inputedit, Qt::Key_Return);
    });
    EXPECT_TRUE(confirmed);
    // The expected line goes through fromUtf8, so both sides are in the encoding askLine returns.
    EXPECT_EQ(line, fromUtf8("Žluťoučký kůň"));
    EXPECT_FALSE(d.form2->isVisible());
}

TEST(InputDialog, EnterOnAnEmptyLineConfirmsAnEmptyLine) {
    Desktop d;
    const auto [confirmed, line] =
        askwith(d, [](TForm2& f) { QTest::keyClick(&f.inputedit, Qt::Key_Enter); });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(line, "");
}

// The same dialog is asked twice. The second step reads the line before typing anything, so a
// leftover "first" would show up in `shown`.
TEST(InputDialog, EachQuestionStartsWithAnEmptyLine) {
    Desktop d;
    askwith(d, [](TForm2& f) {
        typetext(f.inputedit, "first");
        QTest::mouseClick(&f.Enterbitbtn, Qt::LeftButton);
    });
    QString shown = "not asked";
    const auto [confirmed, line] = askwith(d, [&shown](TForm2& f) {
        shown = f.inputedit.text();
        QTest::mouseClick(&f.Enterbitbtn, Qt::LeftButton);
    });
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(line, "");
}

TEST(InputDialog, EscapeDoesNotCloseIt) {
    Desktop d;
    bool openAfterEscape = false;
    const auto [confirmed, line] = askwith(d, [&](TForm2& f) {
        typetext(f.inputedit, "ab");
        QTest::keyClick(&f.inputedit, Qt::Key_Escape);
        // Visibility is read straight after Escape and before Return confirms, so it records the
        // state that Escape left.
        openAfterEscape = f.isVisible();
        QTest::keyClick(&f.inputedit, Qt::Key_Return);
    });
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(line, "ab");
}

TEST(InputDialog, TheCloseBoxGivesAResultOtherThanOk) {
    Desktop d;
    const auto [confirmed, line] = askwith(d, [](TForm2& f) {
        typetext(f.inputedit, "ignored");
        // close() goes through the same close event as the window's close box.
        f.close();
    });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(line, "untouched");
}

TEST(InputDialog, ShowsTheQuestionAndGivesItToTheLineForAScreenReader) {
    // The question is what the program printed before it asked: on the
    // cursor's row, or the last row above it with text.
    struct Case {
        const char* name;
        std::function<void(Machine&)> print;
        const char* question;  // UTF-8
    } cases[] = {
        {"OnTheCursorsRow", [](Machine& m) { m.print(fromUtf8("Co chceš dělat? "), 1); },
         "Co chceš dělat?"},
        {"OnTheRowAbove", [](Machine& m) { m.print(fromUtf8("Chceš instrukce?"), 0); },
         "Chceš instrukce?"},
        {"NothingPrinted", [](Machine&) {}, ""},
    };
    // Each case builds a fresh Desktop, so nothing printed in an earlier case can become the next
    // question.
    for (const Case& c : cases) {
        std::string answer;
        DesktopSetup setup;
        setup.program = [&c, &answer](Machine& m) {
            c.print(m);
            m.inputstr(answer, 0);
        };
        Desktop d(std::move(setup));
        std::string shown;
        std::string described;
        d.steps.when([&] { return d.form2->isVisible(); },
                     [&] {
                         shown = d.form2->questionlabel.text().toStdString();
                         // This can give null. Then `described` stays empty, and only a case whose
                         // expected question is empty can match it.
                         QAccessibleInterface* line =
                             QAccessible::queryAccessibleInterface(&d.form2->inputedit);
                         if (line != nullptr)
                             described = line->text(QAccessible::Description).toStdString();
                         QTest::keyClick(&d.form2->inputedit, Qt::Key_Return);
                     });
        // Triggering the start item runs the program. Its inputstr opens the dialog, and the step
        // answers with Return.
        d.form1->Startsubmenu.trigger();
        EXPECT_EQ(shown, c.question) << c.name;
        EXPECT_EQ(described, c.question) << c.name;
    }
}

TEST(InputDialog, TheProgramsInputTakesTheConfirmedLine) {
    std::string name;
    double number = 0;
    DesktopSetup setup;
    setup.program = [&](Machine& m) {
        m.inputstr(name, 0);
        m.inputnum(number, 0);
    };
    Desktop d(std::move(setup));
    d.steps.when([&] { return d.form2->isVisible(); },
                 [&] {
                     // The expected name "Šárka" shows that inputstr dropped the leading spaces
                     // and everything from the comma on.
                     typetext(d.form2->inputedit, QString::fromUtf8("  Šárka, 7 "));
                     QTest::keyClick(&d.form2->inputedit, Qt::Key_Return);
                     // This step is registered only once the first answer is sent. It therefore
                     // waits for the dialog to show again for inputnum, not for the showing that
                     // is already visible.
                     d.steps.when([&] { return d.form2->isVisible(); },
                                  [&] {
                                      typetext(d.form2->inputedit, "42");
                                      QTest::keyClick(&d.form2->inputedit, Qt::Key_Return);
                                  });
                 });
    d.form1->Startsubmenu.trigger();
    EXPECT_EQ(name, fromUtf8("Šárka"));
    EXPECT_EQ(number, 42);
}

// EXPECT_EXIT runs the block in a child process. The exit button must end it with code 0, and the
// memory image is checked afterwards from the parent.
TEST(InputDialogDeathTest, TheExitButtonSavesTheMemoryImageAndEndsTheRunningProgram) {
    DesktopSetup setup;
    setup.program = [](Machine& m) {
        m.poke(2, 5);
        std::string answer;
        m.inputstr(answer, 0);
        m.poke(2, 6);  // never reached
    };
    Desktop d(std::move(setup));
    EXPECT_EXIT(
        {
            d.steps.when([&] { return d.form2->isVisible(); },
                         [&] { QTest::mouseClick(&d.form2->exitprogrambtn, Qt::LeftButton); });
            d.form1->Startsubmenu.trigger();
        },
        ::testing::ExitedWithCode(0), "");
    // The image holds kRamSize zero bytes with only byte 2 set to 5. The second poke would have
    // made it 6, but the exit ends the run inside inputstr.
    std::string expected(kRamSize, '\0');
    expected[2] = 5;
    // The file was written by the child into the folder this Desktop was given. The parent reads
    // it after the child has exited.
    EXPECT_EQ(readfile(d.folder / "ram.dat"), expected);
}

}  // namespace
}  // namespace ulvora::testing
