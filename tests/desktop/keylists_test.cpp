// F1 in each window a user reaches from the main window before a run: the
// window's own key list is said, in the program's own voice, also with the
// screen-reader setting on (the reader cannot know these keys), and the key
// changes nothing in the window.
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settingsfile.h"
#include "desktop/desktop.h"
#include "desktop/keys.h"
#include "desktop/speechtrace.h"
#include "dialogs/aboutbox.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/soundsdialog.h"
#include "dialogs/voicedialog.h"
#include "l10n/owntexts.h"
#include "support/fakettsengine.h"

namespace ulvora::testing {
namespace {

// The desktop with the settings dialogs wired as the program entry wires
// them, a voice engine with two voices, and the machine's speech traced.
struct KeyListRig {
    explicit KeyListRig(bool screenreader) {
        DesktopSetup setup;
        setup.language = 2000;
        setup.createengine = [this](Host& host, std::function<Mixer*()>) {
            engine = std::make_unique<FakeTTSEngine>(host, std::vector<std::string>{"Adam", "Eva"});
            return engine->makeenum();
        };
        setup.prepare = [screenreader](const std::filesystem::path&, SettingsFile& settings) {
            savesettings(settings, true, true, 0, false);
            if (screenreader) writescreenreader(settings, true);
        };
        desktop = std::make_unique<Desktop>(std::move(setup));
        TForm1& f = *desktop->form1;
        form3 = std::make_unique<TForm3>(f.machine, f.settingssaver(), &f);
        form4 = std::make_unique<TForm4>(f.machine, f.speechengines, f.settingssaver(), &f);
        form5 = std::make_unique<TForm5>(f.machine, &f);
        aboutbox = std::make_unique<TAboutbox>(f.machine, &f);
        f.environmentdialog = form3.get();
        f.soundsdialog = form5.get();
        f.aboutbox = aboutbox.get();
        f.showvoicedialog = [this, &f] { form4->VoicesubmenuClick(f); };
        f.speechoutput.set(&trace);
    }

    ~KeyListRig() {
        TForm1& f = *desktop->form1;
        f.speechoutput.set(nullptr);
        f.showvoicedialog = nullptr;
        f.environmentdialog = nullptr;
        f.soundsdialog = nullptr;
        f.aboutbox = nullptr;
    }

    KeyListRig(const KeyListRig&) = delete;
    KeyListRig& operator=(const KeyListRig&) = delete;

    std::vector<std::string> events;
    SpeechTrace trace{events};
    std::unique_ptr<FakeTTSEngine> engine;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm5> form5;
    std::unique_ptr<TAboutbox> aboutbox;
};

// The words a user hears (speech handed over), without the stops and tones.
std::vector<std::string> spoken(const std::vector<std::string>& events, std::size_t from = 0) {
    std::vector<std::string> words;
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].starts_with("now:") || events[i].starts_with("say:") ||
            events[i].starts_with("key:"))
            words.push_back(events[i]);
    return words;
}

struct KeyListCase {
    const char* place;
    // The menu item that opens the window; nullptr: the main window itself.
    QAction TForm1::*item;
    std::function<QWidget*(KeyListRig&)> window;
    OwnText keys;
};

const KeyListCase kKeyLists[] = {
    {"main window", nullptr, [](KeyListRig& r) { return r.desktop->form1.get(); },
     OwnText::KeysMainWindow},
    {"sounds dialog", &TForm1::soundssubmenu, [](KeyListRig& r) { return r.form5.get(); },
     OwnText::KeysSoundsDialog},
    {"environment dialog", &TForm1::environmentsubmenu, [](KeyListRig& r) { return r.form3.get(); },
     OwnText::KeysEnvironmentDialog},
    {"voice dialog", &TForm1::Voicesubmenu, [](KeyListRig& r) { return r.form4.get(); },
     OwnText::KeysVoiceDialog},
    {"About box", &TForm1::aboutsubmenu, [](KeyListRig& r) { return r.aboutbox.get(); },
     OwnText::KeysAboutBox},
};

// What the window said on opening, what F1 brought, and whether the key left
// the window as it was.
struct F1Heard {
    std::vector<std::string> opening;
    std::vector<std::string> events;
    bool stillopen = false;
    bool samefocus = false;
};

F1Heard pressF1(KeyListRig& rig, const KeyListCase& c) {
    F1Heard heard;
    const auto listen = [&rig, &heard](QWidget& window) {
        settle();
        heard.opening = spoken(rig.events);
        const std::size_t mark = rig.events.size();
        QWidget* const focus = window.focusWidget();
        KeyTyper(window.windowHandle()).type("f1");
        settle();
        heard.events.assign(rig.events.begin() + static_cast<std::ptrdiff_t>(mark),
                            rig.events.end());
        heard.stillopen = window.isVisible();
        heard.samefocus = window.focusWidget() == focus;
    };
    QWidget* const window = c.window(rig);
    rig.events.clear();
    if (c.item == nullptr) {
        listen(*window);
        return heard;
    }
    bool opened = false;
    rig.desktop->steps.when([window] { return window->isVisible() && window->isActiveWindow(); },
                            [&, window] {
                                opened = true;
                                listen(*window);
                                if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
                            });
    (rig.desktop->form1.get()->*c.item).trigger();
    EXPECT_TRUE(opened) << "the menu item opened the window";
    return heard;
}

TEST(KeyLists, F1SaysTheKeysOfTheWindowItIsPressedIn) {
    for (const bool screenreader : {false, true}) {
        for (const KeyListCase& c : kKeyLists) {
            SCOPED_TRACE(std::string(c.place) + (screenreader ? ", screen reader on" : ""));
            KeyListRig rig(screenreader);
            const F1Heard heard = pressF1(rig, c);
            // Said whole in the program's own voice, after what was being
            // said is cut: the screen reader cannot know these keys.
            EXPECT_EQ(spoken(heard.events),
                      std::vector<std::string>{"now:" + toUtf8(owntext(c.keys, 2000))});
            ASSERT_FALSE(heard.events.empty());
            EXPECT_EQ(heard.events.front(), "stop");
            EXPECT_TRUE(heard.stillopen) << "F1 closes nothing";
            EXPECT_TRUE(heard.samefocus) << "F1 moves nothing";
            // The setting is in force: the dialogs' own words are the reader's.
            if (screenreader) {
                EXPECT_EQ(heard.opening, std::vector<std::string>{});
            }
        }
    }
}

}  // namespace
}  // namespace ulvora::testing
