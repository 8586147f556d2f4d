// Which voice says a message box once the main window exists: the machine's
// own while it can be heard, the system voice while it cannot (only the
// silent sound output, no voice engine), none with a screen reader.
#include "app/boxvoice.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "dialogs/voicedialog.h"
#include "speech/speechvoice.h"
#include "support/fakettsengine.h"

namespace ulvora::testing {
namespace {

// The system voice, keeping what it is asked to say.
class KeptSystemVoice final : public SpeechVoice {
  public:
    explicit KeptSystemVoice(std::vector<std::string>& said) : said_(said) {}
    void Speak(const std::string& text, int flags) override {
        if ((flags & SVSFPurgeBeforeSpeak) == 0) said_.push_back(text);
    }

  private:
    std::vector<std::string>& said_;
};

bool holds(const std::vector<std::string>& said, const std::string& text) {
    return std::find(said.begin(), said.end(), text) != said.end();
}

// The box said whole: something (its title) before its text, something (its
// button, announced once it has the focus) after.
bool saidwhole(const std::vector<std::string>& said, const std::string& text) {
    const auto at = std::find(said.begin(), said.end(), text);
    return at != said.end() && at != said.begin() && at + 1 != said.end();
}

enum class Heard { Engine, System, Neither };

struct BoxCase {
    const char* name;
    bool engine;
    bool silentoutput;
    bool screenreader;
    Heard heard;
};

void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << c.name;
}

class BoxVoice : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxVoice, SaysTheBoxWithTheVoiceThatCanBeHeard) {
    const BoxCase& c = GetParam();
    std::unique_ptr<FakeTTSEngine> engine;
    std::vector<std::string> system;
    DesktopSetup setup;
    setup.createengine = [&engine, &c](Host& host,
                                       std::function<Mixer*()>) -> std::unique_ptr<ITTSEnum> {
        if (!c.engine) return nullptr;
        engine = std::make_unique<FakeTTSEngine>(host, std::vector<std::string>{"Jakub"});
        return engine->makeenum();
    };
    setup.createvoice5 = [&system](Host&) -> std::unique_ptr<SpeechVoice> {
        return std::make_unique<KeptSystemVoice>(system);
    };
    setup.opensounds = [&c](const std::filesystem::path& bank) {
        OpenedSounds opened = silentsounds(bank);
        opened.silent = c.silentoutput;
        return opened;
    };
    setup.prepare = [&c](const std::filesystem::path&, SettingsFile& settings) {
        savesettings(settings, true, true, 0, false);
        writescreenreader(settings, c.screenreader);
    };
    // Start-up's own box about the missing voice or sound is not what this
    // looks at: closed at once.
    std::optional<MessageBoxes> startup(std::in_place);
    Desktop d(std::move(setup));
    startup.reset();
    TForm1& f = *d.form1;
    // As the program entry does it: the voice dialog connects the system
    // voice and chooses the voice the boxes speak with.
    TForm4 form4(f.machine, f.speechengines, f.settingssaver(), &f);
    form4.speakfromstart();
    const MessageBoxAnnouncer boxes([&f] { return windowboxvoice(f); });

    const std::string text = "Something to say";
    const auto engineSaid = [&] { return engine ? engine->spoken() : std::vector<std::string>(); };
    bool closed = false;
    bool handed = false;
    d.steps.when(
        [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
        [&] {
            // What a voice was handed comes within the box's first events;
            // the silence that is expected is waited for as long.
            handed = QTest::qWaitFor(
                [&] { return saidwhole(engineSaid(), text) || saidwhole(system, text); }, 5000);
            closed = true;
            QApplication::activeModalWidget()->close();
        });
    d.host.showMessage(text);
    ASSERT_TRUE(closed);
    EXPECT_EQ(handed, c.heard != Heard::Neither);
    EXPECT_EQ(holds(engineSaid(), text), c.heard == Heard::Engine);
    EXPECT_EQ(holds(system, text), c.heard == Heard::System);
}

INSTANTIATE_TEST_SUITE_P(
    MessageBoxes, BoxVoice,
    ::testing::Values(BoxCase{"the machine's voice heard", true, false, false, Heard::Engine},
                      BoxCase{"only the silent sound output", true, true, false, Heard::System},
                      BoxCase{"no voice engine", false, false, false, Heard::System},
                      BoxCase{"a screen reader beside it", true, true, true, Heard::Neither}),
    [](const ::testing::TestParamInfo<BoxCase>& tested) {
        std::string name = tested.param.name;
        std::replace_if(
            name.begin(), name.end(),
            [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

}  // namespace
}  // namespace ulvora::testing
