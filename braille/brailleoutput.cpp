#include "braille/brailleoutput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <algorithm>
#include <array>

#include "platform/inputorder.h"

namespace ulvora {
namespace {

struct PostedKey {
    BrailleKey::Kind kind;
    Qt::Key key;
    const char* text;  // what the keyboard's key types
};

// clang-format off
constexpr std::array<PostedKey, 9> kPostedKeys = {{
    {BrailleKey::Kind::enter,     Qt::Key_Return,    "\r"},
    {BrailleKey::Kind::backspace, Qt::Key_Backspace, "\b"},
    {BrailleKey::Kind::del,       Qt::Key_Delete,    ""},
    {BrailleKey::Kind::left,      Qt::Key_Left,      ""},
    {BrailleKey::Kind::right,     Qt::Key_Right,     ""},
    {BrailleKey::Kind::up,        Qt::Key_Up,        ""},
    {BrailleKey::Kind::down,      Qt::Key_Down,      ""},
    {BrailleKey::Kind::home,      Qt::Key_Home,      ""},
    {BrailleKey::Kind::end,       Qt::Key_End,       ""},
}};
// clang-format on

QWidget* keytarget() {
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// A press and a release, handled now: the display's key has its turn.
void sendkey(int key, const QString& text) {
    const QPointer<QWidget> target = keytarget();
    if (target == nullptr) return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have closed the window (Enter in a dialog).
    if (target == nullptr) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// A key of the display on its way to the user-interface thread.
class DisplayKeyEvent final : public QEvent {
  public:
    explicit DisplayKeyEvent(const BrailleKey& key)
        : QEvent(InputOrder::displaykeytype()), key_(key) {}
    const BrailleKey& key() const { return key_; }
    DisplayKeyEvent* clone() const override { return new DisplayKeyEvent(*this); }

  private:
    BrailleKey key_;
};

}  // namespace

BrailleView::~BrailleView() {
    if (output_) output_->detach(*this);
}

void BrailleView::brailleroute(int) {}

void BrailleView::brailledots(const std::string&) {}

void BrailleView::braillecharacter(char32_t c) {
    const QString text = QString::fromUcs4(&c, 1);
    const QString upper = text.toUpper();
    const int key = upper.size() == 1 ? upper.at(0).unicode() : static_cast<int>(Qt::Key_unknown);
    sendkey(key, text);
}

void BrailleView::braillechanged() {
    if (output_) output_->changed(*this);
}

BrailleOutput::BrailleOutput() : display_([this](const BrailleKey& key) { postkey(key); }) {
    // A dialog opening or closing moves the focus: its line is shown.
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });
}

BrailleOutput::~BrailleOutput() {
    for (const Attached& attached : views_) attached.view->output_ = nullptr;
}

void BrailleOutput::attach(QWidget& window, BrailleView& view) {
    detach(view);
    views_.push_back({&window, &view});
    view.output_ = this;
    refresh();
}

void BrailleOutput::detach(BrailleView& view) {
    std::erase_if(views_, [&view](const Attached& attached) { return attached.view == &view; });
    view.output_ = nullptr;
}

BrailleView* BrailleOutput::current() const {
    if (views_.empty()) return nullptr;
    for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (window == nullptr) continue;
        const auto found = std::find_if(views_.begin(), views_.end(),
                                        [window](const Attached& a) { return a.window == window; });
        if (found != views_.end()) return found->view;
    }
    return views_.front().view;
}

void BrailleOutput::changed(BrailleView& view) {
    if (current() == &view) refresh();
}

void BrailleOutput::refresh() {
    BrailleView* view = current();
    if (view == nullptr) return;
    BrailleLine line = view->brailleline();
    display_.show(std::move(line.text), line.cursor);
}

void BrailleOutput::setleavetoscreenreader(bool leave) {
    leave_ = leave;
    display_.setreleased(leave);
    if (!leave) refresh();
}

void BrailleOutput::postkey(const BrailleKey& key) {
    QCoreApplication::postEvent(this, new DisplayKeyEvent(key));
}

bool BrailleOutput::event(QEvent* event) {
    if (event->type() != InputOrder::displaykeytype()) return QObject::event(event);
    takekey(static_cast<DisplayKeyEvent*>(event)->key());
    return true;
}

void BrailleOutput::takekey(const BrailleKey& key) {
    // A key that was on its way when the display was given away is dropped.
    if (leave_) return;
    BrailleView* view = current();
    switch (key.kind) {
        case BrailleKey::Kind::dots:
            if (view != nullptr) view->brailledots(chordofdots(key.value));
            return;
        case BrailleKey::Kind::character:
            if (view != nullptr) view->braillecharacter(static_cast<char32_t>(key.value));
            return;
        case BrailleKey::Kind::route:
            if (view != nullptr) view->brailleroute(key.value);
            return;
        default:
            break;
    }
    const auto posted = std::find_if(kPostedKeys.begin(), kPostedKeys.end(),
                                     [&key](const PostedKey& row) { return row.kind == key.kind; });
    if (posted != kPostedKeys.end()) sendkey(posted->key, QString::fromLatin1(posted->text));
}

}  // namespace ulvora
