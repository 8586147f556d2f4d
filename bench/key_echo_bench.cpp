// Key echo latency in the input dialog: from a key event entering Qt's
// event path of the dialog's window (as the platform delivers it) to the
// speech layer's speakkey call, for a letter, and for the third key of a
// Braille chord (F, D, L: its echo is the chord "126"). Also the time from
// the chord's first release to the character standing in the line.
//
// Qt's platform is taken from QT_QPA_PLATFORM (offscreen when unset).
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "input/inputdialog.h"
#include "platform/qthost.h"

namespace {

using namespace ulvora;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 300;

// Notes when speakkey is called; says nothing.
class TimedSpeech final : public SpeechOutput {
  public:
    Clock::time_point lastkey;
    int keys = 0;
    void speakandwait(const std::string&) override {}
    void speaknowait(const std::string&) override {}
    void speakkey(const std::string&) override {
        lastkey = Clock::now();
        ++keys;
    }
    void stopspeech() override {}
    void setpitch(double) override {}
};

// Sends one press or release through QTest::simulateEvent into the window, so it takes Qt's event
// path as platform input would; the final false marks it as not an autorepeat.
void key(QWindow* window, bool press, int code, const char* text) {
    QTest::simulateEvent(window, press, code, Qt::NoModifier, QString::fromLatin1(text), false);
}

// Takes its own copy and sorts it, then picks percentiles by rounding the index down: with 300
// samples the median is index floor(0.5 × 299) = 149 and p90 is index floor(0.9 × 299) = 269. An
// empty vector must not reach here, which main checks first.
void report(const char* what, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    const auto at = [&](double q) {
        return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))];
    };
    std::printf("  %-46s median %7.1f us   p90 %7.1f us   max %7.1f us   (%zu rounds)\n", what,
                at(0.5), at(0.9), us.back(), us.size());
}

// Microseconds between two steady_clock points, kept as a fraction.
double since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::micro>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // A platform named in the environment wins; offscreen is only the fallback.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QtApplication application(argc, argv);

    // The folder name carries the process id, so two runs at once do not share files. copy_file
    // throws if any of the four files is absent from ULVORA_RUN_DIR.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("ulvora-echo-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"czech.ebt", "czech.eky", "english.eky", "slovak.eky"}) {
        std::filesystem::copy_file(std::filesystem::path(ULVORA_RUN_DIR) / name, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    QtHost host;
    TForm1Options options;
    options.executable = folder / "ulvora";
    options.folder = folder;
    options.opensounds = [](const std::filesystem::path&) {
        OpenedSounds opened;
        opened.device = std::make_unique<NoSoundDevice>();
        return opened;
    };
    TForm1 form1(host, std::move(options));
    form1.finishstart();
    TForm2 form2(form1.machine, form1.keyboard, &form1);
    TimedSpeech speech;
    // speech is declared after form1 and so is destroyed first, which is why the output is set
    // back to nullptr before returning.
    form1.speechoutput.set(&speech);
    form1.show();

    std::vector<double> letter;
    std::vector<double> chordecho;
    std::vector<double> chordinsert;
    // The zero timer fires only once ask below has started the dialog's event loop. ask blocks
    // until done(Accepted) ends the rounds.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitForWindowActive(&form2))
            std::printf("  the dialog did not become active\n");
        QWindow* window = form2.windowHandle();
        for (int round = 0; round < kRounds; ++round) {
            // With braillekeys off, A is typed as a plain letter.
            form1.braillekeys = false;
            const int before = speech.keys;
            const auto start = Clock::now();
            key(window, true, Qt::Key_A, "a");
            // A sample is kept only when exactly one speakkey came during the press. This requires
            // speakkey to run inside the delivery of the key, before simulateEvent returns.
            if (speech.keys == before + 1) letter.push_back(since(start, speech.lastkey));
            key(window, false, Qt::Key_A, "a");

            form1.braillekeys = true;
            // F and D are held so that L's press completes the chord whose echo is timed.
            key(window, true, Qt::Key_F, "f");
            key(window, true, Qt::Key_D, "d");
            const int chordbefore = speech.keys;
            const auto third = Clock::now();
            key(window, true, Qt::Key_L, "l");
            if (speech.keys == chordbefore + 1) chordecho.push_back(since(third, speech.lastkey));
            // The length is taken before L is released, so one extra character afterwards shows
            // that the chord was inserted on that release.
            const qsizetype length = form2.inputedit.text().size();
            const auto release = Clock::now();
            key(window, false, Qt::Key_L, "l");
            if (form2.inputedit.text().size() == length + 1)
                chordinsert.push_back(since(release, Clock::now()));
            key(window, false, Qt::Key_D, "d");
            key(window, false, Qt::Key_F, "f");
            // Clearing past 200 characters keeps the line short, so later rounds do not edit an
            // ever longer text.
            if (form2.inputedit.text().size() > 200) form2.inputedit.clear();
        }
        form2.done(QDialog::Accepted);
    });
    std::string line;
    form2.ask(line);

    std::printf(
        "input dialog key echo (platform %s; each figure includes Qt's delivery of the "
        "key event to the dialog)\n",
        qPrintable(QGuiApplication::platformName()));
    // Returns 1 if any list is empty, which also keeps report from indexing an empty vector.
    if (letter.empty() || chordecho.empty() || chordinsert.empty()) {
        std::printf("  no echo measured: the keys did not reach the dialog\n");
        return 1;
    }
    report("letter press to speakkey", letter);
    report("third key of a chord to its speakkey", chordecho);
    report("chord's first release to the text in the line", chordinsert);
    form1.speechoutput.set(nullptr);
    std::filesystem::remove_all(folder);
    return 0;
}
