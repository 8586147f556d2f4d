// ulvora: the desktop program. The windows are created in their fixed order,
// the main window first (its creation and finishstart run the start-up
// sequence), the dialogs hidden; then the event loop runs until the main
// window closes. The main window is shown as soon as it has what its first
// frame needs; what follows runs before any key is handled: the keys pressed
// meanwhile are held and handled in order once the event loop runs.
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "app/boxvoice.h"
#include "app/layout.h"
#include "app/mainwindow.h"
#include "app/settings.h"
#include "audio/audiodevice.h"
#include "dialogs/aboutbox.h"
#include "dialogs/announcer.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/soundsdialog.h"
#include "dialogs/voicedialog.h"
#include "input/inputdialog.h"
#include "l10n/cp1250.h"
#include "l10n/strings.h"
#include "platform/firstframe.h"
#include "platform/qthost.h"
#include "platform/terminationsignals.h"
#include "review/virtualscreen.h"
#include "speech/espeakengine.h"

namespace {

// How long the start-up waits for the main window's first frame before it
// goes on without it.
constexpr std::chrono::milliseconds kFirstFrameLimit{200};

// A data file the program cannot start without: said by a voice started for
// the box alone, since no window, and so no voice, exists yet.
void showfatal(ulvora::QtHost& host, const ulvora::Layout& layout, const std::string& file) {
    using namespace ulvora;
    const SettingsFile settings(layout.settingsfile);
    StartupBoxVoice voice(host, settings);
    const MessageBoxAnnouncer boxes([&voice] { return voice.dialogvoice(); });
    host.showMessage(TResourceLocalizer::getstring(readlanguage(settings), 42) + " " + file);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ulvora;
    QtApplication application(argc, argv);
    QApplication::setWindowIcon(programicon());
    QtHost host;
    // Installed first: start-up may already wait in a message box. Until the
    // main window exists there is nothing to save.
    TForm1* mainwindow = nullptr;
    TerminationSignals terminationsignals([&mainwindow, &host] {
        if (mainwindow != nullptr) mainwindow->endsaving();
        host.endProcess(0);
    });
    TForm1Options options;
    options.executable = QCoreApplication::applicationFilePath().toStdString();
    const Layout layout =
        chooselayout(options.executable, processenvironment(), ULVORA_INSTALLED_DATA_DIR);
    // An installed program without its data cannot start; said before
    // anything is created in the user's folders.
    if (const auto missing = missingdatafile(layout, {"sounds.dat", "data.dta"})) {
        showfatal(host, layout, fromUtf8(missing->string()));
        return 1;
    }
    // Without its wave bank the program cannot start; it says so before its
    // window is shown.
    if (layout.portable && !std::filesystem::is_regular_file(layout.datafolder / "sounds.dat")) {
        showfatal(host, layout, "sounds.dat");
        return 1;
    }
    // A folder that cannot be made shows as the failed write of a file in it.
    createuserfolders(layout);
    options.folder = layout.datafolder;
    options.ramfolder = layout.ramfolder;
    options.settingsfile = layout.settingsfile;
    TForm1 Form1(host, std::move(options));
    // Made before the start-up's message boxes (an unreadable memory image,
    // no sound output, a faulty keyboard table, a voice that cannot start),
    // so that they are spoken: by the system voice when the machine's own
    // cannot be heard.
    MessageBoxAnnouncer messageboxes([&Form1] { return windowboxvoice(Form1); });
    // Those boxes wait until a voice is chosen, below: shown at once, they
    // would be read by no voice.
    host.holdmessages();
    // From the window's showing to the end of start-up, keys and menu
    // shortcuts are held, and act in order once the program is ready; a
    // message box shown meanwhile takes only the keys pressed once it is
    // there.
    InputOrder* inputorder = QtApplication::inputorder();
    inputorder->startupbegins();
    // The sound system and the voice engine start on threads of their own
    // once the window is shown: they overlap its first frame, and do not
    // take the processor from the way to it.
    showfirstframe(Form1, kFirstFrameLimit, [] {
        warmupAudio();
        warmupEspeakEngine();
    });
    Form1.finishstart();
    mainwindow = &Form1;
    TForm2 Form2(Form1.machine, Form1.keyboard, &Form1);
    TForm3 Form3(Form1.machine, Form1.settingssaver(), &Form1);
    TForm4 Form4(Form1.machine, Form1.speechengines, Form1.settingssaver(), &Form1);
    TForm5 Form5(Form1.machine, &Form1);
    TForm6 Form6(
        Form1.machine, [&Form1] { return Form1.speechengines.voiceready; }, &Form1);
    TAboutbox Aboutbox(Form1.machine, &Form1);

    host.asklinein = [d = &Form2](std::string& line) { return d->ask(line); };
    Form1.environmentdialog = &Form3;
    Form1.soundsdialog = &Form5;
    Form1.aboutbox = &Aboutbox;
    Form1.readvoicesettings = [d = &Form4] { d->readvoicesettings(); };
    Form1.writevoicesettings = [d = &Form4] { d->writevoicesettings(); };
    Form1.keptvoice = [d = &Form4] { return d->keptvoice(); };
    Form1.showvoicedialog = [d = &Form4, w = &Form1] { d->VoicesubmenuClick(*w); };
    Form1.stepenginevoice = [d = &Form4](VoiceValue value, int direction) {
        return d->stepvalue(value, direction);
    };
    // The voice dialog's creation connected the system voice.
    Form1.applysystemvoice();
    // Turning speech on in the sounds dialog goes through the voice dialog
    // (list the voices, select, save); without a voice engine it cannot.
    Form5.turnvoiceon = [&Form4] { return Form4.turnvoiceon(); };
    Form1.showvirtualscreen = [&Form6] { Form6.showvirtualscreen(); };
    Form1.brailleoutput.attach(Form2, Form2);
    Form1.brailleoutput.attach(Form6, Form6);
    Form2.showvirtualscreen = [&Form6] { Form6.showvirtualscreen(); };
    Form1.showvirtualscreenat = [&Form6](int row, int column) {
        Form6.showvirtualscreen(row, column);
    };
    Form2.showvirtualscreenat = Form1.showvirtualscreenat;
    Form1.followtext(Form2, Form6);
    Form3.textlook = &Form1.textlook;
    // A window closed while it started ends the program here.
    if (!Form1.isVisible()) return 0;
    // The voice is chosen once the window is on the screen: the dialogs
    // speak before the first run, and the first frame does not wait for it.
    QTimer::singleShot(0, &Form4, [&Form4] { Form4.speakfromstart(); });
    // Then start-up's messages, said by that voice. Each box's loop would
    // run the steps posted after it, so the rest follows once they are
    // closed: the keys held since the window showed, from inside the event
    // loop (whatever comes before this is held behind them), and the
    // program's name and what to press, unless a key held meanwhile has
    // started the run.
    QTimer::singleShot(0, &Form1, [&host, inputorder, &Form1] {
        host.showheldmessages();
        QTimer::singleShot(0, &Form1, [inputorder] { inputorder->startupdone(); });
        QTimer::singleShot(0, &Form1, [&Form1] { Form1.greet(); });
    });
    return QApplication::exec();
}
