// The desktop as the program entry builds it (host, main window, input
// dialog), in a fresh folder of its own, for tests on the real widgets.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "app/settings.h"
#include "app/settingsfile.h"
#include "input/inputdialog.h"
#include "l10n/cp1250.h"
#include "platform/qthost.h"

namespace ulvora::testing {

inline std::filesystem::path freshfolder() {
    static std::atomic<int> counter{0};
    auto path = std::filesystem::temp_directory_path() /
                ("ulvora-desktop-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

inline void writefile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::optional<std::string> readfile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Steps that act from the event loop while the program waits (in a modal
// dialog, for a sound, for a key). Each step tests its condition every few
// milliseconds and runs once, its timer stopped first, since a step may
// itself block in a modal loop.
class Steps {
  public:
    void when(std::function<bool()> ready, std::function<void()> step) {
        auto timer = std::make_unique<QTimer>();
        QTimer* raw = timer.get();
        timer->setInterval(2);
        QObject::connect(raw, &QTimer::timeout,
                         [raw, ready = std::move(ready), step = std::move(step)] {
                             if (!ready()) return;
                             raw->stop();
                             step();
                         });
        raw->start();
        timers_.push_back(std::move(timer));
    }

    // When a message box is open: its text is kept and the box is closed.
    void acceptmessage(std::vector<std::string>& texts) {
        when(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
            [&texts] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                texts.push_back(box->text().toStdString());
                box->accept();
            });
    }

  private:
    std::vector<std::unique_ptr<QTimer>> timers_;
};

// Every message box, closed as soon as it is open, its text kept: for
// tests where a box may come more than once.
class MessageBoxes {
  public:
    MessageBoxes() {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            texts.push_back(box->text().toStdString());
            box->accept();
        });
        timer_.start();
    }

    std::vector<std::string> texts;

  private:
    QTimer timer_;
};

// Makes a settings file impossible to write, for root too: its folder is
// replaced by a plain file. Reading it then gives the defaults.
inline void blocksettings(const std::filesystem::path& settingsfile) {
    std::filesystem::remove_all(settingsfile.parent_path());
    writefile(settingsfile.parent_path(), "not a folder");
}

// Lets what the handlers have handed over so far be done: the event loop runs
// until a marker posted behind it has come, and a second one behind what
// that work posted in turn (an announcement is said from an event of its
// own after the key's or the focus change's handling). Bounded generously,
// so that a loaded machine only makes it slower.
inline void settle() {
    for (int turn = 0; turn < 2; ++turn) {
        bool reached = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(QTest::qWaitFor([&reached] { return reached; }, 10000)) << "the loop is stuck";
    }
}

// Sounds for tests: a device that plays nothing, as if the bank were loaded.
inline OpenedSounds silentsounds(const std::filesystem::path&) {
    OpenedSounds opened;
    opened.device = std::make_unique<NoSoundDevice>();
    return opened;
}

struct DesktopSetup {
    // The folder to work in; a fresh one when empty. Removed with the desktop.
    std::optional<std::filesystem::path> folder;
    std::optional<int> language;  // written as [environment] language before start-up
    std::function<void(Machine&)> program = [](Machine&) {};
    std::filesystem::path executable = "my.dir/game.exe";  // relative to the folder
    std::function<OpenedSounds(const std::filesystem::path&)> opensounds = silentsounds;
    // The voice engine; empty: the real one (espeak-ng).
    std::function<std::unique_ptr<ITTSEnum>(Host&, std::function<Mixer*()>)> createengine;
    // The system voice; by default none, so that no test reaches the
    // machine's own speech server.
    std::function<std::unique_ptr<SpeechVoice>(Host&)> createvoice5 =
        [](Host&) -> std::unique_ptr<SpeechVoice> { return nullptr; };
    // Runs before start-up: files of the folder, the settings file.
    std::function<void(const std::filesystem::path& folder, SettingsFile& settings)> prepare;
    // The Braille table and the keyboard maps of the run folder are copied
    // into the folder first, as the program finds them beside it.
    bool keyboardfiles = true;
};

class Desktop {
  public:
    explicit Desktop(DesktopSetup setup = {})
        : folder(setup.folder ? *setup.folder : freshfolder()) {
        const std::filesystem::path executable = folder / setup.executable;
        std::filesystem::create_directories(executable.parent_path());
        if (setup.keyboardfiles) {
            for (const char* name :
                 {"czech.ebt", "slovak.ebt", "czech.eky", "english.eky", "slovak.eky"}) {
                std::filesystem::copy_file(std::filesystem::path(ULVORA_RUN_DIR) / name,
                                           folder / name,
                                           std::filesystem::copy_options::skip_existing);
            }
        }
        SettingsFile settings(settingsPathFor(executable));
        if (setup.language) writelanguage(settings, *setup.language);
        if (setup.prepare) setup.prepare(folder, settings);
        // A test that hangs in a nested wait fails instead of blocking the run.
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            ADD_FAILURE() << "the desktop test hung";
            std::fflush(nullptr);
            std::_Exit(2);
        });
        watchdog_.start(60000);

        TForm1Options options;
        options.executable = executable;
        options.folder = folder;
        options.program = std::move(setup.program);
        options.opensounds = std::move(setup.opensounds);
        options.createengine = std::move(setup.createengine);
        options.createvoice5 = std::move(setup.createvoice5);
        form1 = std::make_unique<TForm1>(host, std::move(options));
        form1->finishstart();
        form2 = std::make_unique<TForm2>(form1->machine, form1->keyboard, form1.get());
        host.asklinein = [d = form2.get()](std::string& line) { return d->ask(line); };
        form1->brailleoutput.attach(*form2, *form2);
        form1->show();
        form1->activateWindow();
        // As a user finds it: the window shown and taking the keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form1.get()));
    }

    ~Desktop() {
        host.asklinein = nullptr;
        form2.reset();
        form1.reset();
        std::filesystem::remove_all(folder);
    }

    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    Machine& machine() { return form1->machine; }

    // Row n of printmemo as shown (UTF-8), trailing blanks removed.
    std::string row(int n) const {
        std::string text = form1->printmemo.document()->findBlockByNumber(n).text().toStdString();
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    std::filesystem::path folder;
    QtHost host;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    Steps steps;

  private:
    QTimer watchdog_;
};

}  // namespace ulvora::testing
