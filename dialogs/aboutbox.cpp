/*
 * Draws the program's fallback icon and builds the About dialog from member widgets laid out in
 * nested layouts. FormCreate fills the texts from the machine's string table and the program's own
 * texts. shownlines gives those texts back for the announcer. On showing, the dialog is centred on
 * the primary screen.
 */
#include "dialogs/aboutbox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "l10n/owntexts.h"
#include "platform/accessiblenames.h"
#include "platform/qttext.h"

namespace ulvora {
namespace {

constexpr int kIconSize = 64;

}  // namespace

QIcon programicon() {
    QPixmap pixmap(kIconSize, kIconSize);
    // The transparent fill keeps the corners outside the rounded square clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x3a, 0x6b));
    painter.drawRoundedRect(QRectF(2, 2, kIconSize - 4, kIconSize - 4), 10, 10);
    // Dots 1 to 3 down the left column, 4 to 6 down the right; u is 1, 3, 6.
    constexpr std::array<bool, 6> kRaised = {true, false, true, false, false, true};
    const QColor raised(0xff, 0xd5, 0x4f);
    // Dots 0 to 2 go in the column at x 22 and dots 3 to 5 at x 42, with rows at y 16, 32 and 48.
    // For example, dot index 4 is drawn at (42, 32). Raised dots are filled; the others are
    // 2-pixel rings.
    for (int dot = 0; dot < 6; ++dot) {
        const double x = dot < 3 ? 22 : 42;
        const double y = 16 + (dot % 3) * 16;
        if (kRaised[static_cast<std::size_t>(dot)]) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(raised);
        } else {
            painter.setPen(QPen(raised, 2));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(QPointF(x, y), 6, 6);
    }
    painter.end();
    return QIcon(pixmap);
}

TAboutbox::TAboutbox(Machine& machine, QWidget* parent) : QDialog(parent), machine_(machine) {
    Panel.setObjectName("Panel");
    ProgramIcon.setObjectName("ProgramIcon");
    ProductName.setObjectName("ProductName");
    Version.setObjectName("Version");
    Aboutline.setObjectName("Aboutline");
    Comments.setObjectName("Comments");
    OKButton.setObjectName("OKButton");

    Panel.setFrameShape(QFrame::StyledPanel);
    Panel.setFrameShadow(QFrame::Sunken);
    // Uses the application's window icon when one is set, and the drawn icon otherwise.
    const QIcon icon =
        QApplication::windowIcon().isNull() ? programicon() : QApplication::windowIcon();
    ProgramIcon.setPixmap(icon.pixmap(kIconSize, kIconSize));
    ProgramIcon.setScaledContents(true);
    // The label is fixed to the icon size, so the scaled pixmap is never stretched.
    ProgramIcon.setFixedSize(kIconSize, kIconSize);
    Aboutline.setWordWrap(true);
    // With OK as the default button, Enter accepts the dialog.
    OKButton.setDefault(true);

    textlayout_.addWidget(&ProductName);
    textlayout_.addWidget(&Version);
    textlayout_.addWidget(&Aboutline);
    textlayout_.addWidget(&Comments);
    panellayout_.addWidget(&ProgramIcon, 0, Qt::AlignTop);
    panellayout_.addLayout(&textlayout_);
    Panel.setLayout(&panellayout_);
    buttons_.addStretch();
    buttons_.addWidget(&OKButton);
    buttons_.addStretch();
    layout_.addWidget(&Panel);
    layout_.addLayout(&buttons_);
    // A fixed dialog border: the box keeps the size of its contents.
    layout_.setSizeConstraint(QLayout::SetFixedSize);
    setLayout(&layout_);
    setModal(true);

    connect(&OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Called after the layout is built, so every label exists when its text is set.
    FormCreate();
}

void TAboutbox::FormCreate() {
    setWindowTitle(qtext(machine_.getstring(36)));
    ProductName.setText(qtext(machine_.getstring(1)));
    // Joins the machine's string 37 and kProgramVersion with a single space.
    Version.setText(qtext(machine_.getstring(37) + " " + kProgramVersion));
    Aboutline.setText(qtext(owntext(OwnText::AboutLine, machine_.languagebase)));
    OKButton.setText(qtext(machine_.getstring(7)));
    // The icon shows what the product is called.
    ProgramIcon.setAccessibleName(qtext(machine_.getstring(1)));
    nameaccessibly(*this);
}

// Follows the labels' order in the layout and skips empty ones, so Comments adds nothing while it
// stays empty. Each text is converted back to the machine's encoding.
std::vector<std::string> TAboutbox::shownlines() const {
    std::vector<std::string> lines;
    for (const QLabel* label : {&ProductName, &Version, &Aboutline, &Comments})
        if (!label->text().isEmpty()) lines.push_back(machinetext(label->text()));
    return lines;
}

void TAboutbox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, not on the window that opened it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace ulvora
