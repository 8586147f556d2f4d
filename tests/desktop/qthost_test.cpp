// The desktop host: waits that block in the event loop, its timer, message
// boxes, the end of the process and the errors of event handlers.
#include <unistd.h>

#include <QDate>
#include <QMetaObject>
#include <QTimer>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "desktop/desktop.h"
#include "desktop/keys.h"
#include "desktop/queuedkeys.h"

namespace ulvora::testing {
namespace {

TEST(QtHost, AWaitEndsWhenAnotherThreadSetsItsFlagAndWakesIt) {
    QtHost host;
    QObject receiver;
    bool done = false;
    std::thread worker([&] {
        // As the speech and audio threads do: post to the user-interface
        // thread, which changes the flag and wakes the wait.
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
                done = true;
                QtHost::wakeDispatcher();
            },
            Qt::QueuedConnection);
    });
    host.waitUntil([&] { return done; });
    worker.join();
    EXPECT_TRUE(done);
}

TEST(QtHost, ADoneWaitDoesNotHandleEvents) {
    QtHost host;
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    host.waitUntil([] { return true; });
    EXPECT_FALSE(handled);
    host.processPendingEvents();
    EXPECT_TRUE(handled);
}

TEST(QtHost, TheTimerCallsBackOnceAndANewStartReplacesIt) {
    QtHost host;
    int first = 0;
    int second = 0;
    host.startTimer(200, [&] { ++first; });
    host.startTimer(5, [&] { ++second; });
    bool later = false;
    QTimer::singleShot(400, [&] { later = true; });
    host.waitUntil([&] { return later; });
    EXPECT_EQ(first, 0) << "replaced before it was due";
    EXPECT_EQ(second, 1);
}

TEST(QtHost, AStoppedTimerDoesNotCallBack) {
    QtHost host;
    bool called = false;
    host.startTimer(5, [&] { called = true; });
    host.stopTimer();
    bool later = false;
    QTimer::singleShot(100, [&] { later = true; });
    host.waitUntil([&] { return later; });
    EXPECT_FALSE(called);
}

TEST(QtHost, MessagesShowTheMachinesTextConverted) {
    QtHost host;
    Steps steps;
    std::vector<std::string> texts;
    steps.acceptmessage(texts);
    host.showMessage(fromUtf8("Nelze nalézt soubor sounds.dat"));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Nelze nalézt soubor sounds.dat");
}

// Start-up's messages wait until a voice can say them: held, they show
// nothing and return at once; then they come in their order, each of its
// kind, and a message after them is shown at once.
TEST(QtHost, HeldMessagesComeInOrderOnceShown) {
    QtHost host;
    std::vector<std::string> shown;
    QTimer closer;
    closer.setInterval(2);
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        shown.push_back((box->icon() == QMessageBox::Critical ? "error: " : "") +
                        box->text().toStdString());
        box->accept();
    });
    closer.start();
    host.holdmessages();
    host.showMessage("ram.dat cannot be read");
    host.showerror("czech.ebt: a faulty line");
    EXPECT_EQ(shown, std::vector<std::string>{}) << "held";
    host.showheldmessages();
    EXPECT_EQ(shown, (std::vector<std::string>{"ram.dat cannot be read",
                                               "error: czech.ebt: a faulty line"}));
    host.showMessage("the next one");
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back(), "the next one");
}

TEST(QtHost, TheDateIsToday) {
    QtHost host;
    const QDate now = QDate::currentDate();
    const Date today = host.today();
    // Around midnight the two reads may straddle the change of day.
    const QDate read(today.year, today.month, today.day);
    EXPECT_TRUE(read == now || read == now.addDays(1)) << read.toString().toStdString();
}

TEST(QtHost, TextConvertsBetweenTheMachineAndQt) {
    const std::string machine = fromUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy");
    EXPECT_EQ(machine.size(), 38u) << "one byte per letter inside the machine";
    EXPECT_EQ(qtext(machine), QString::fromUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy"));
    EXPECT_EQ(machinetext(qtext(machine)), machine);
}

TEST(QtHostDeathTest, EndingTheProcessFlushesOutputAndGivesTheExitCode) {
    QtHost host;
    EXPECT_EXIT(
        {
            static char buffer[256];
            std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
            std::fputs("still buffered", stderr);
            host.endProcess(3);
        },
        ::testing::ExitedWithCode(3), "still buffered");
}

// speech-dispatcher's client library reads its connection through a stream
// on a thread of its own, holding that stream's lock while it waits for the
// server. Ending the process must not wait for that lock.
TEST(QtHostDeathTest, EndingTheProcessDoesNotWaitForAStreamAnotherThreadReads) {
    QtHost host;
    EXPECT_EXIT(
        {
            ::alarm(10);  // a hang ends by the signal, not with the exit code
            int fds[2];
            if (::pipe(fds) != 0) std::_Exit(10);
            FILE* connection = ::fdopen(fds[0], "r");
            std::thread reader([connection] {
                char* line = nullptr;
                std::size_t size = 0;
                ::getline(&line, &size, connection);  // nothing ever comes
            });
            reader.detach();
            // Until the reader holds the stream's lock.
            while (::ftrylockfile(connection) == 0) {
                ::funlockfile(connection);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            host.endProcess(4);
        },
        ::testing::ExitedWithCode(4), "");
}

TEST(QtApplication, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn) {
    Steps steps;
    std::vector<std::string> texts;
    steps.acceptmessage(texts);
    QtHost host;
    bool after = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("Wave 'snd99' not found"); });
    QTimer::singleShot(1, [&] { after = true; });
    host.waitUntil([&] { return after && !texts.empty(); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Wave 'snd99' not found");
}

// A window whose key handler waits in the host, as a handler that speaks
// and waits does; it records when each key's handling begins and ends.
class WaitingWindow final : public QWidget {
  public:
    WaitingWindow(QtHost& host, std::vector<std::string>& log) : host_(host), log_(log) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const std::string key = event->text().toStdString();
        log_.push_back("begin " + key);
        bool spoken = false;
        QTimer::singleShot(30, [&spoken] {
            spoken = true;
            QtHost::wakeDispatcher();
        });
        host_.waitUntil([&spoken] { return spoken; });
        log_.push_back("end " + key);
    }

  private:
    QtHost& host_;
    std::vector<std::string>& log_;
};

TEST(QtHost, AWaitInsideAKeysHandlerLeavesTheNextKeysQueuedInOrder) {
    QtHost host;
    std::vector<std::string> log;
    WaitingWindow window(host, log);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QueuedKeys(window.windowHandle(), 0).keys("a b c").start();
    EXPECT_TRUE(QTest::qWaitFor([&log] { return log.size() == 6; }));
    EXPECT_EQ(log, (std::vector<std::string>{"begin a", "end a", "begin b", "end b", "begin c",
                                             "end c"}));
}

TEST(QtHost, AWaitOfTheRunTakesKeysThoughTheRunStartedInAKeysHandler) {
    // The machine's run goes on long after the key that started it: marked
    // detached inside that key's handler, its waits take the keys pressed
    // meanwhile, which are what end them.
    QtHost host;
    struct RunWindow final : QWidget {
        explicit RunWindow(QtHost& h) : host(h) {}
        void keyPressEvent(QKeyEvent* event) override {
            keys.push_back(event->text().toStdString());
            if (event->text() != "a") return;
            const InputOrder::Detached detached(QtApplication::inputorder());
            QTimer::singleShot(20, this,
                               [this] { QueuedKeys(windowHandle(), 0).keys("b").start(); });
            bool late = false;
            QTimer::singleShot(5000, [&late] { late = true; });
            host.waitUntil([this, &late] { return keys.size() == 2 || late; });
            keys.push_back("the run ends");
        }
        QtHost& host;
        std::vector<std::string> keys;
    } window(host);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    KeyTyper(window.windowHandle()).type("+a");  // handled before it returns
    EXPECT_EQ(window.keys, (std::vector<std::string>{"a", "b", "the run ends"}));
}

}  // namespace
}  // namespace ulvora::testing
