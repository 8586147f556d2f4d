// The main window at the largest text size: the font, the window's size
// against the desktop's, how many of the screen's 80 columns the window
// shows, and a picture of it for a person to look at.
//
// Run it on an X server as wide as the widest screen the sizes are made for:
//   Xvfb :7 -screen 0 1920x1080x24 &
//   DISPLAY=:7 QT_QPA_PLATFORM=xcb ./largest_text_bench largest.png
// (offscreen when QT_QPA_PLATFORM is unset, on a smaller desktop; without
// a file name it only prints the figures).
#include <unistd.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/mainwindow.h"
#include "platform/qthost.h"

int main(int argc, char** argv) {
    using namespace ulvora;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QtApplication application(argc, argv);
    // The picture only when asked for: the bench command runs it without.
    const std::string picture = argc > 1 ? argv[1] : "";

    const auto folder = std::filesystem::temp_directory_path() /
                        ("ulvora-largest-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"czech.ebt", "czech.eky", "english.eky", "slovak.eky"}) {
        const auto file = std::filesystem::path(ULVORA_RUN_DIR) / name;
        if (std::filesystem::exists(file))
            std::filesystem::copy_file(file, folder / name,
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
    options.createvoice5 = [](Host&) -> std::unique_ptr<SpeechVoice> { return nullptr; };
    {
        TForm1 window(host, std::move(options));
        window.finishstart();
        window.show();
        window.activateWindow();
        static_cast<void>(QTest::qWaitForWindowExposed(&window));

        // A full screen: every row 80 columns wide, its last column marked.
        for (int row = 0; row < kScreenRows; ++row) {
            std::string text = "Row " + std::to_string(row + 1) + " ";
            while (text.size() < kScreenColumns - 1)
                text += static_cast<char>('a' + text.size() % 26);
            window.machine.printmemo[static_cast<std::size_t>(row)] = text + "|";
        }
        if (host.onscreenchanged) host.onscreenchanged();

        window.textlook.setstep(static_cast<int>(window.textlook.steps().size()) - 1);
        QTest::qWait(300);

        const QFont font = window.printmemo.font();
        const QFontMetrics metrics(font);
        const QRect room = window.screen()->availableGeometry();
        const int column = metrics.horizontalAdvance(QChar('M'));
        const int shown = window.printmemo.viewport()->width() / column;
        std::printf("desktop (available)       %d x %d\n", room.width(), room.height());
        std::printf("largest size              %d %% (%.2f pt, %s)\n", window.textlook.percent(),
                    font.pointSizeF(), font.family().toStdString().c_str());
        std::printf("80 columns of the font    %d px (limit 1920)\n",
                    metrics.horizontalAdvance(QString(kScreenColumns, QChar('M'))));
        std::printf("window                    %d x %d (frame %d x %d)\n", window.width(),
                    window.height(), window.frameGeometry().width(),
                    window.frameGeometry().height());
        std::printf("columns in view           %d of %d, rows %d of %d\n", shown, kScreenColumns,
                    window.printmemo.viewport()->height() / metrics.lineSpacing(), kScreenRows);
        if (!picture.empty()) {
            const bool saved = window.grab().save(QString::fromStdString(picture), "PNG");
            std::printf("picture                   %s%s\n", picture.c_str(),
                        saved ? "" : " (not saved)");
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
