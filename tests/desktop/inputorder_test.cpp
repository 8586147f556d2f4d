// The order and the dates of keys, whatever sends them: the window system,
// the copies the accessibility bridge posts while a screen reader listens,
// the Braille display; during start-up; and a close while a key's handler
// waits.
#include <qpa/qwindowsysteminterface.h>
#include <unistd.h>

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "braille/brailleoutput.h"
#include "desktop/desktop.h"
#include "desktop/keys.h"
#include "desktop/queuedkeys.h"
#include "dialogs/soundsdialog.h"

namespace ulvora::testing {
namespace {

// Stands in for the toolkit's accessibility bridge with a screen reader
// listening: it takes every key the window system delivers and, once the
// reader has answered (a timer here; a bus message there, which is
// delivered in any wait), posts a copy as the bridge makes it: the same key,
// modifiers, native codes and text, no date, not from the window system.
// Installed after the program's own filters, it sees keys before them.
class BridgeStandIn final : public QObject {
  public:
    explicit BridgeStandIn(int answerms) : answerms_(answerms) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~BridgeStandIn() override { QCoreApplication::instance()->removeEventFilter(this); }
    BridgeStandIn(const BridgeStandIn&) = delete;
    BridgeStandIn& operator=(const BridgeStandIn&) = delete;

    bool taking = true;  // false: lets keys pass as if the reader did not listen
    std::size_t taken() const { return taken_.size(); }

    // Posts the copies taken so far at once (answerms < 0: only so).
    void answer() {
        while (!taken_.empty()) {
            auto [target, copy] = std::move(taken_.front());
            taken_.pop_front();
            if (target != nullptr) QCoreApplication::postEvent(target, copy.release());
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!taking || !event->spontaneous() ||
            (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        taken_.emplace_back(QPointer<QObject>(watched),
                            std::make_unique<QKeyEvent>(
                                key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                key->isAutoRepeat(), key->count()));
        if (answerms_ >= 0) QTimer::singleShot(answerms_, this, [this] { answerone(); });
        return true;
    }

  private:
    void answerone() {
        if (taken_.empty()) return;
        auto [target, copy] = std::move(taken_.front());
        taken_.pop_front();
        if (target != nullptr) QCoreApplication::postEvent(target, copy.release());
    }

    int answerms_;
    std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> taken_;
};

// A window whose key handler waits in the host, as a handler that speaks
// or sounds and waits does; it logs when each key's handling begins and
// ends. It shows a Braille line, so that the display's keys reach it.
class WaitingWindow final : public QWidget, public BrailleView {
  public:
    WaitingWindow(QtHost& host, std::vector<std::string>& log) : host_(host), log_(log) {
        setFocusPolicy(Qt::StrongFocus);
    }
    BrailleLine brailleline() const override { return {}; }
    std::function<void()> whilewaiting;  // runs once, in the first key's wait

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const std::string key = event->text().toStdString();
        log_.push_back("begin " + key);
        bool spoken = false;
        QTimer::singleShot(40, [&spoken] {
            spoken = true;
            QtHost::wakeDispatcher();
        });
        if (auto step = std::exchange(whilewaiting, nullptr)) QTimer::singleShot(5, step);
        host_.waitUntil([&spoken] { return spoken; });
        log_.push_back("end " + key);
    }

  private:
    QtHost& host_;
    std::vector<std::string>& log_;
};

std::vector<std::string> inorder(std::initializer_list<const char*> keys) {
    std::vector<std::string> log;
    for (const char* key : keys) {
        log.push_back(std::string("begin ") + key);
        log.push_back(std::string("end ") + key);
    }
    return log;
}

struct Shown {
    Shown(QtHost& host, std::vector<std::string>& log) : window(host, log) {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        window.setFocus();
    }
    WaitingWindow window;
};

// --- One order for every key ------------------------------------------------------

TEST(KeyOrder, TheBridgesCopiesKeepTheirOrderWhileAHandlerWaits) {
    for (const int answerms : {0, 5, 25}) {
        SCOPED_TRACE("the reader answers in " + std::to_string(answerms) + " ms");
        QtHost host;
        std::vector<std::string> log;
        Shown shown(host, log);
        const BridgeStandIn bridge(answerms);
        QueuedKeys(shown.window.windowHandle(), 0).keys("a b c").start();
        EXPECT_TRUE(QTest::qWaitFor([&log] { return log.size() == 6; }, 5000));
        EXPECT_EQ(log, inorder({"a", "b", "c"}));
    }
}

TEST(KeyOrder, AKeyOfTheWindowSystemComesAfterTheCopiesBeforeIt) {
    // Copies of a and b come while a's handler waits; c, pressed meanwhile,
    // is still in the window system's queue and must not pass them.
    QtHost host;
    std::vector<std::string> log;
    Shown shown(host, log);
    auto bridge = std::make_unique<BridgeStandIn>(-1);
    QueuedKeys(shown.window.windowHandle(), 0).keys("a b").start();
    ASSERT_TRUE(QTest::qWaitFor([&bridge] { return bridge->taken() == 4; }, 5000));
    shown.window.whilewaiting = [&bridge, &shown] {
        bridge.reset();  // the reader stops listening: c comes as it is
        QueuedKeys(shown.window.windowHandle(), 0).keys("c").start();
    };
    bridge->answer();
    EXPECT_TRUE(QTest::qWaitFor([&log] { return log.size() == 6; }, 5000));
    EXPECT_EQ(log, inorder({"a", "b", "c"}));
}

TEST(KeyOrder, TheBrailleDisplaysKeysTakeTheirTurn) {
    QtHost host;
    std::vector<std::string> log;
    Shown shown(host, log);
    BrailleOutput output;
    output.attach(shown.window, shown.window);
    // Keys of the display pressed while the keyboard's a is handled: one
    // the display types itself, one it sends as a keyboard's key.
    shown.window.whilewaiting = [&output] {
        output.postkey({BrailleKey::Kind::character, 'x'});
        output.postkey({BrailleKey::Kind::enter, 0});
    };
    QueuedKeys(shown.window.windowHandle(), 0).keys("a").start();
    EXPECT_TRUE(QTest::qWaitFor([&log] { return log.size() == 6; }, 5000));
    EXPECT_EQ(log, inorder({"a", "x", "\r"}));
}

TEST(KeyOrder, HoldingTheVolumeKeyBuildsNoBacklogOfSteps) {
    // The keyboard repeats a held key every 30 ms; each step of the slider
    // sounds a tone of 100 ms, and its handler waits for it.
    Desktop d;
    TForm5 form5(d.machine(), d.form1.get());
    std::vector<int> steps;
    QObject::connect(&form5.sndvoltrackbar, &QSlider::valueChanged,
                     [&steps](int value) { steps.push_back(value); });
    // When the key went down and came up, by the events' own times: a
    // loaded machine may send the release later than its pace.
    struct Released final : QObject {
        bool seen = false;
        std::optional<ulong> pressedAt;
        ulong releasedAt = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
                return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat() && !pressedAt)
                pressedAt = key->timestamp();
            if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) {
                seen = true;
                releasedAt = key->timestamp();
            }
            return false;
        }
    } released;
    constexpr int kRepeats = 20;
    constexpr int kPace = 30;  // ms
    d.steps.when([&form5] { return form5.isVisible() && form5.isActiveWindow(); },
                 [&form5, &released] {
                     form5.sndvoltrackbar.setFocus();
                     form5.sndvoltrackbar.installEventFilter(&released);
                     std::string keys = "+left";
                     for (int i = 0; i < kRepeats; ++i) keys += " *left";
                     keys += " -left";
                     QueuedKeys queued(form5.windowHandle(), kPace);
                     queued.keys(keys).start();
                     EXPECT_TRUE(QTest::qWaitFor([&released] { return released.seen; }, 20000));
                     settle();
                     form5.reject();
                 });
    form5.soundssubmenuClick();
    // Held for 21 paces (or longer, when the release came late): a step can
    // come no oftener than its tone lasts.
    ASSERT_TRUE(released.pressedAt);
    const ulong held =
        std::max<ulong>((kRepeats + 1) * kPace, released.releasedAt - *released.pressedAt);
    const std::size_t most = held / 100 + 1;
    EXPECT_LE(steps.size(), most) << "the repeats made during a tone are dropped";
    EXPECT_GE(steps.size(), 2u) << "the held key still moves the slider";
}

// --- Dates ------------------------------------------------------------------------

void sendkey(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             const QString& text, ulong date) {
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, date, type, key, modifiers, text);
}

TEST(KeyDates, ABridgesCopyIsDatedByItsOriginal) {
    LoggedDesktop logged;
    TForm1& f1 = *logged.d.form1;
    QWindow* window = f1.windowHandle();
    BridgeStandIn bridge(-1);
    // The Ctrl of Ctrl+S, taken by the bridge until the reader answers; the
    // S (its release here) is dated after it, and the run's speech by that.
    sendkey(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, "", 50000);
    bridge.taking = false;
    sendkey(window, QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier, "\x13", 50010);
    bridge.taking = true;
    f1.speechoutput.speaknowait("The cellar is dark.");
    logged.log.clear();
    bridge.answer();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(logged.log.stops, 0) << "the Ctrl pressed before the speech leaves it alone";

    const struct {
        const char* name;
        bool original;  // the window system delivered it first
        ulong date;
        int stops;
    } cases[] = {
        {"a copy of a key pressed after the speech began", true, 50500, 1},
        {"a key posted without an original (a display's)", false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f1.speechoutput.speaknowait("The cellar is dark.");
        logged.log.clear();
        if (c.original) {
            sendkey(window, QEvent::KeyPress, Qt::Key_A, {}, "a", c.date);
            bridge.answer();
        } else {
            QCoreApplication::postEvent(&f1.printmemo,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, "a"));
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(logged.log.stops, c.stops);
    }
}

TEST(KeyDates, DatedBeforeIsTheEarlierOfTwoOnTheClocksCircle) {
    EXPECT_TRUE(datedbefore(1, 2));
    EXPECT_FALSE(datedbefore(2, 1));
    EXPECT_FALSE(datedbefore(7, 7));
    EXPECT_TRUE(datedbefore(0xFFFFFFFF, 0));
    EXPECT_FALSE(datedbefore(0, 0xFFFFFFFF));
    EXPECT_TRUE(datedbefore(0xF0000000, 0x10000000));
}

// --- Start-up ---------------------------------------------------------------------

TEST(KeyOrder, KeysPressedDuringStartUpActAfterItInOrderAndNotInItsMessageBox) {
    QtHost host;
    std::vector<std::string> log;
    InputOrder& order = *QtApplication::inputorder();
    order.startupbegins();
    Shown shown(host, log);
    // Pressed as the window shows, before start-up says anything: Enter
    // would close a box that has not been heard.
    QueuedKeys(shown.window.windowHandle(), 0).keys("a enter").start();
    Steps steps;
    std::vector<std::string> texts;
    steps.when(
        [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
        [&texts, &log] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            texts.push_back(box->text().toStdString());
            log.push_back("box closed");
            box->accept();
        });
    host.showerror("The keyboard table has a fault.");
    shown.window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    log.push_back("start-up ends");
    QTimer::singleShot(0, [&order] { order.startupdone(); });
    EXPECT_TRUE(QTest::qWaitFor([&log] { return log.size() == 6; }, 5000));
    EXPECT_EQ(texts, std::vector<std::string>{"The keyboard table has a fault."});
    EXPECT_EQ(log, (std::vector<std::string>{"box closed", "start-up ends", "begin a", "end a",
                                             "begin \r", "end \r"}));
    order.startupdone();  // a failure above leaves no hold behind
}

// A window with menu-like shortcuts, as the main window has: what each key
// and each shortcut did is logged.
class ShortcutWindow final : public QWidget {
  public:
    explicit ShortcutWindow(std::vector<std::string>& log) : log_(log) {
        setFocusPolicy(Qt::StrongFocus);
    }
    // Shown and taking the keys, as a user finds it.
    bool showactive() {
        show();
        activateWindow();
        if (!QTest::qWaitForWindowActive(this)) return false;
        setFocus();
        return true;
    }
    void shortcut(const char* keys, std::function<void()> action) {
        auto& item = *items_.emplace_back(std::make_unique<QAction>());
        item.setShortcut(QKeySequence(QString::fromLatin1(keys)));
        addAction(&item);
        QObject::connect(&item, &QAction::triggered, this, std::move(action));
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->text().isEmpty() && event->text().at(0).isLetter())
            log_.push_back("key " + event->text().toStdString());
    }

  private:
    std::vector<std::string>& log_;
    std::vector<std::unique_ptr<QAction>> items_;
};

void queuekey(QWindow* window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window, type, key, modifiers, text);
}

// Start-up as the program runs it: begun before the window shows, ended
// from the event loop; a failure in between leaves no hold behind.
struct StartUp {
    StartUp() { order.startupbegins(); }
    ~StartUp() {
        if (order.startingup()) order.startupdone();
    }
    void endsoon() {
        QTimer::singleShot(0, [this] { order.startupdone(); });
    }
    InputOrder& order = *QtApplication::inputorder();
};

TEST(KeyOrder, AStartUpKeyThatStartsTheRunHandsTheKeysAfterItToTheRun) {
    // Ctrl+S, then a and b, pressed while the program starts: the run that
    // Ctrl+S starts takes a and b as keys pressed during it, not once it
    // has ended.
    QtHost host;
    std::vector<std::string> log;
    StartUp startup;
    ShortcutWindow window(log);
    ASSERT_TRUE(window.showactive());
    window.shortcut("Ctrl+S", [&host, &log] {
        const InputOrder::Detached run(QtApplication::inputorder());
        log.push_back("run begins");
        bool gaveup = false;
        QTimer::singleShot(10000, [&gaveup] {
            gaveup = true;
            QtHost::wakeDispatcher();
        });
        host.waitUntil([&log, &gaveup] { return gaveup || log.back() == "key b"; });
        log.push_back("run ends");
    });
    queuekey(window.windowHandle(), Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    QueuedKeys(window.windowHandle(), 0).keys("a b").start();
    settle();
    EXPECT_TRUE(log.empty()) << "nothing acts before start-up has ended";
    startup.endsoon();
    EXPECT_TRUE(
        QTest::qWaitFor([&log] { return !log.empty() && log.back() == "run ends"; }, 15000));
    EXPECT_EQ(log, (std::vector<std::string>{"run begins", "key a", "key b", "run ends"}));
}

TEST(KeyOrder, AStartUpKeyThatOpensADialogHandsTheKeysAfterItToTheDialog) {
    QtHost host;
    std::vector<std::string> log;
    StartUp startup;
    ShortcutWindow window(log);
    ASSERT_TRUE(window.showactive());
    QString typed;
    window.shortcut("Ctrl+D", [&window, &typed] {
        QDialog dialog(&window);
        QLineEdit line(&dialog);
        line.setFocus();
        QObject::connect(&line, &QLineEdit::textChanged, &dialog, [&dialog](const QString& text) {
            if (text.size() == 2) dialog.accept();
        });
        QTimer::singleShot(10000, &dialog, &QDialog::reject);  // never for good
        dialog.exec();
        typed = line.text();
    });
    queuekey(window.windowHandle(), Qt::Key_D, Qt::ControlModifier, QStringLiteral("\x04"));
    QueuedKeys(window.windowHandle(), 0).keys("a b").start();
    settle();
    startup.endsoon();
    EXPECT_TRUE(QTest::qWaitFor([&typed] { return !typed.isEmpty(); }, 15000));
    EXPECT_EQ(typed.toStdString(), "ab");
    EXPECT_TRUE(log.empty()) << "the keys after Ctrl+D went to the window behind the dialog";
}

TEST(KeyOrder, AShortcutPressedBeforeTheWindowWasActiveActsOnceStartUpEnds) {
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "after a start-up message" : "without a message");
        StartUp startup;
        bool started = false;
        DesktopSetup setup;
        setup.program = [&started](Machine&) { started = true; };
        Desktop d(std::move(setup));
        // Another window has the keyboard as Ctrl+S reaches the program's:
        // the window manager has not given it to the new window yet.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        queuekey(d.form1->windowHandle(), Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
        settle();
        std::vector<std::string> texts;
        if (box) {
            d.steps.acceptmessage(texts);
            d.host.showerror("The keyboard table has a fault.");
        }
        d.form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.form1.get()));
        EXPECT_FALSE(started) << "nothing acts before start-up has ended";
        startup.endsoon();
        EXPECT_TRUE(QTest::qWaitFor([&started] { return started; }, 10000));
        EXPECT_EQ(texts.size(), box ? 1u : 0u);
    }
}

TEST(KeyOrder, AScreenReaderHearsTheKeysTypedDuringStartUp) {
    // The bridge listens from before the keys come, as a screen reader
    // running when the program starts does.
    QtHost host;
    std::vector<std::string> log;
    StartUp startup;
    ShortcutWindow window(log);
    ASSERT_TRUE(window.showactive());
    BridgeStandIn bridge(-1);
    QueuedKeys(window.windowHandle(), 0).keys("a b").start();
    EXPECT_TRUE(QTest::qWaitFor([&bridge] { return bridge.taken() == 4; }, 5000))
        << "the bridge saw " << bridge.taken() << " of the 4 key events";
    bridge.answer();
    settle();
    EXPECT_TRUE(log.empty()) << "nothing acts before start-up has ended";
    startup.endsoon();
    EXPECT_TRUE(QTest::qWaitFor([&log] { return log.size() == 2; }, 5000));
    EXPECT_EQ(log, (std::vector<std::string>{"key a", "key b"}));
}

// --- A close while a key's handler waits ------------------------------------------

TEST(KeyOrderDeathTest, ACloseWhileAKeysHandlerWaitsEndsTheProgramWithTheMemorySaved) {
    const std::filesystem::path folder = freshfolder();
    EXPECT_EXIT(
        {
            ::alarm(10);  // a hang ends by the signal, not with the exit code
            DesktopSetup setup;
            setup.folder = folder;
            Desktop d(std::move(setup));
            // A key's handler that waits for good, as one waiting for a
            // sound whose output is freed by the close would.
            const InputOrder::Delivery delivery(*QtApplication::inputorder());
            QTimer::singleShot(50, [&d] { d.form1->close(); });
            d.host.waitUntil([] { return false; });
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::exists(folder / "ram.dat"));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ulvora::testing
