#include "braille/brailleoutput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <algorithm>
#include <array>
#include <variant>

#include "braille/keyboardkey.h"
#include "input/qtkeys.h"
#include "platform/qthost.h"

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

struct ReviewKey {
    BrailleKey::Kind kind;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The reading keys in a view that reads its own lines: its arrow keys.
// clang-format off
constexpr std::array<ReviewKey, 4> kReviewKeys = {{
    {BrailleKey::Kind::lineup,   Qt::Key_Up,   Qt::NoModifier},
    {BrailleKey::Kind::linedown, Qt::Key_Down, Qt::NoModifier},
    {BrailleKey::Kind::top,      Qt::Key_Home, Qt::ControlModifier},
    {BrailleKey::Kind::bottom,   Qt::Key_End,  Qt::ControlModifier},
}};
// clang-format on

// The event type of the display's keys, registered once for the process.
QEvent::Type displaykeytype() {
    static const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kType;
}

// The event type of the display's size. Not user input: it is never held
// back behind the keys, which it comes before.
QEvent::Type displaycellstype() {
    static const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kType;
}

// A key of the display on its way to the user-interface thread.
class DisplayKeyEvent final : public QEvent {
  public:
    explicit DisplayKeyEvent(const BrailleKey& key) : QEvent(displaykeytype()), key_(key) {}
    const BrailleKey& key() const { return key_; }
    DisplayKeyEvent* clone() const override { return new DisplayKeyEvent(*this); }

  private:
    BrailleKey key_;
};

// The size of a display just taken.
class DisplayCellsEvent final : public QEvent {
  public:
    explicit DisplayCellsEvent(BrailleCells cells) : QEvent(displaycellstype()), cells_(cells) {}
    int cells() const { return cells_.count; }
    DisplayCellsEvent* clone() const override { return new DisplayCellsEvent(*this); }

  private:
    BrailleCells cells_;
};

}  // namespace

BrailleOutput::BrailleOutput()
    : display_([this](const BrailleDisplayEvent& event) { post(event); }) {
    // A dialog opening or closing moves the focus: its line is shown.
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });
    qApp->installEventFilter(this);
    // The display's keys wait their turn among the keyboard's.
    if (InputOrder* order = QtApplication::inputorder()) order->addinputtype(displaykeytype());
}

BrailleOutput::~BrailleOutput() {
    qApp->removeEventFilter(this);
    for (const Attached& attached : views_) attached.view->setbraillelistener(nullptr);
}

bool BrailleOutput::eventFilter(QObject* watched, QEvent* event) {
    // A key that is a shortcut (F1, F3, a menu's) comes only as its
    // override, before its action: a message is ended there, so that the
    // action's own message is the one shown.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (key && !ismodifierkey(static_cast<QKeyEvent*>(event)->key())) {
        if (event->type() == QEvent::KeyPress) {
            backtoline();
        } else if (viewport_.endmessage()) {
            write();
        }
    }
    return QObject::eventFilter(watched, event);
}

void BrailleOutput::backtoline() {
    // Both, in this order: the message goes, then the reading under it.
    const bool ended = viewport_.endmessage();
    if (viewport_.bottom() || ended) refresh();
}

void BrailleOutput::showmessage(std::u32string_view text) {
    if (leave_) return;
    viewport_.showmessage(text);
    write();
}

void BrailleOutput::attach(QWidget& window, BrailleView& view) {
    detach(view);
    views_.push_back({&window, &view});
    view.setbraillelistener(this);
    refresh();
}

void BrailleOutput::detach(BrailleView& view) {
    std::erase_if(views_, [&view](const Attached& attached) { return attached.view == &view; });
    view.setbraillelistener(nullptr);
    if (shown_ == &view) shown_ = nullptr;
    if (fromturnstart_ == &view) fromturnstart_ = nullptr;
}

void BrailleOutput::braillelinechanged(BrailleView& view) {
    changed(view);
}

void BrailleOutput::brailleturnstartwanted(BrailleView& view) {
    fromturnstart_ = &view;
    // Shown again even if it never lost the attention.
    if (shown_ == &view) shown_ = nullptr;
}

void BrailleOutput::brailleviewgone(BrailleView& view) {
    detach(view);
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
    if (view != shown_) {
        // Reading keys read the window that has the attention: another
        // window starts at its own line, or at its turn's first line.
        shown_ = view;
        // A message belonged to the window left.
        viewport_.endmessage();
        viewport_.bottom();
        if (fromturnstart_ == view) {
            fromturnstart_ = nullptr;
            if (view->braillereadsprinted())
                viewport_.top([view] { return view->brailleprinted(); });
        }
    }
    BrailleLine line = view->brailleline();
    viewport_.setownline(std::move(line.text), line.cursor);
    write();
}

void BrailleOutput::write() {
    display_.write(viewport_.visible(), viewport_.visiblecursor());
}

void BrailleOutput::setcells(int cells) {
    viewport_.setcells(cells);
    write();
}

bool BrailleOutput::readingkey(BrailleView* view, const BrailleKey& key) {
    using Kind = BrailleKey::Kind;
    const bool panning = key.kind == Kind::panleft || key.kind == Kind::panright;
    if (panning && (key.kind == Kind::panleft ? viewport_.panleft() : viewport_.panright())) {
        write();
        return true;
    }
    const auto review = std::find_if(kReviewKeys.begin(), kReviewKeys.end(),
                                     [&key](const ReviewKey& row) { return row.kind == key.kind; });
    if (review == kReviewKeys.end() && !panning) return false;
    // A message is read over its own lines, in every window.
    if (viewport_.message()) {
        if (movereading(key.kind, [] { return PrintedLines{}; })) write();
        return true;
    }
    if (view == nullptr) return true;
    if (!view->braillereadsprinted()) {
        // The review moves its own caret, and the display follows it.
        if (review != kReviewKeys.end()) sendkeyboardkey(review->key, QString(), review->modifiers);
        return true;
    }
    if (movereading(key.kind, [view] { return view->brailleprinted(); })) refresh();
    return true;
}

bool BrailleOutput::movereading(BrailleKey::Kind kind, const BrailleViewport::Source& printed) {
    using Kind = BrailleKey::Kind;
    switch (kind) {
        case Kind::lineup:
            return viewport_.lineup(printed);
        case Kind::linedown:
            return viewport_.linedown();
        case Kind::top:
            return viewport_.top(printed);
        case Kind::bottom:
            return viewport_.bottom();
        // Past an end of the line the display goes on to the line before
        // or after it, as BRLTTY does over a screen.
        case Kind::panleft:
            return viewport_.panbefore(printed);
        case Kind::panright:
            return viewport_.panafter();
        default:
            return false;
    }
}

void BrailleOutput::route(BrailleView* view, int cell) {
    if (view == nullptr) return;
    const BrailleRoute route = viewport_.route(cell);
    if (route.printed) {
        // Over a printed line: the review opens there, where it can.
        if (route.row >= 0) view->braillereview(route.row, route.position);
        return;
    }
    view->brailleroute(route.position);
}

void BrailleOutput::setleavetoscreenreader(bool leave) {
    leave_ = leave;
    // The screen reader shows its own; a message is not shown again later.
    if (leave) viewport_.endmessage();
    display_.setreleased(leave);
    if (!leave) refresh();
}

void BrailleOutput::post(const BrailleDisplayEvent& event) {
    if (const auto* key = std::get_if<BrailleKey>(&event)) {
        postkey(*key);
    } else {
        QCoreApplication::postEvent(this, new DisplayCellsEvent(std::get<BrailleCells>(event)));
    }
}

void BrailleOutput::postkey(const BrailleKey& key) {
    QCoreApplication::postEvent(this, new DisplayKeyEvent(key));
}

bool BrailleOutput::event(QEvent* event) {
    if (event->type() == displaycellstype()) {
        setcells(static_cast<DisplayCellsEvent*>(event)->cells());
        return true;
    }
    if (event->type() != displaykeytype()) return QObject::event(event);
    takekey(static_cast<DisplayKeyEvent*>(event)->key());
    return true;
}

void BrailleOutput::takekey(const BrailleKey& key) {
    // A key that was on its way when the display was given away is dropped.
    if (leave_) return;
    BrailleView* view = current();
    if (readingkey(view, key)) return;
    // A routing key over a message only ends it: the cell it touched is not
    // one of the line that comes back, which is shown as it was left.
    if (key.kind == BrailleKey::Kind::route && viewport_.endmessage()) {
        write();
        return;
    }
    if (key.kind == BrailleKey::Kind::route && viewport_.reading()) {
        route(view, key.value);
        return;
    }
    // Any other key is typed where the view's own line is.
    backtoline();
    switch (key.kind) {
        case BrailleKey::Kind::dots:
            if (view != nullptr) view->brailledots(chordofdots(key.value));
            return;
        case BrailleKey::Kind::character:
            if (view != nullptr) view->braillecharacter(static_cast<char32_t>(key.value));
            return;
        case BrailleKey::Kind::route:
            route(view, key.value);
            return;
        default:
            break;
    }
    const auto posted = std::find_if(kPostedKeys.begin(), kPostedKeys.end(),
                                     [&key](const PostedKey& row) { return row.kind == key.kind; });
    if (posted != kPostedKeys.end())
        sendkeyboardkey(posted->key, QString::fromLatin1(posted->text));
}

}  // namespace ulvora
