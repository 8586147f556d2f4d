// A menu item that switches something on or off, as a screen reader should
// meet it: a check item whose state is said ("checked", "not checked").
//
// The toolkit reports a checkable menu item as a plain menu item with a
// "checkable" state, which screen readers announce as "checked" when it is
// and with nothing when it is not: the user cannot hear that a switch is
// off. Such an item is reported as a check box inside its menu instead.
#pragma once

class QAction;

namespace ulvora {

// From now on `item` (checkable, in a menu) is reported as a switch, and a
// change of its state is announced.
void exposeasswitch(QAction& item);

}  // namespace ulvora
