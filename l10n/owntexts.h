// The program's own texts that the string table does not hold (it keeps
// the original machine's strings only), in the three languages.
#pragma once

#include <initializer_list>
#include <string>

namespace ulvora {

enum class OwnText {
    SoundsOff,          // no sound output: the machine's sounds will not be heard
    NoVoiceEngine,      // speech is wanted, but the voice engine cannot start
    SystemVoiceFailed,  // the system voice stopped answering; the engine speaks on
    AboutLine,          // the About box's line about the product
    SystemVoiceOn,      // said instead of the switch's tones when sounds are off
    SystemVoiceOff,
    BrailleKeysOn,
    BrailleKeysOff,
    // Words a dialog says after a control's name: its role, then its state.
    RoleButton,
    RoleCheckBox,
    RoleRadioButton,
    RoleSlider,
    StateChecked,  // of a check box
    StateNotChecked,
    StateSelected,  // of a radio button
    StateNotSelected,
    // The text size: the menu's items, then what each change says (%1 the
    // size in percent, %2 the step, %3 the number of steps).
    LargerText,
    SmallerText,
    DefaultTextSize,
    TextSizeNow,
    TextSizeLargest,
    TextSizeSmallest,
    TextSizeDefault,
    // The environment dialog's choice of colours.
    ContrastGroup,
    ContrastDesktop,
    ContrastLightOnBlack,
    ContrastBlackOnWhite,
    ScreenReader,  // the sounds dialog's box: a screen reader says the interface
    // The player's memory: the screen review's page of a past turn (%1 the
    // turn, %2 the number of turns kept), the environment dialog's box.
    TurnOf,
    TranscriptBox,
    // The first meeting and the keys of each place: the hint said at start,
    // the Help menu's item, and what F1 says in each window.
    StartHint,
    KeysItem,
    KeysMainWindow,
    KeysInputDialog,
    KeysScreenReview,
    KeysSoundsDialog,
    KeysEnvironmentDialog,
    KeysVoiceDialog,
    // The echo of typed keys: the sounds dialog's group and its choices, in
    // the order of EchoMode.
    EchoGroup,
    EchoCharacters,
    EchoWords,
    EchoCharactersAndWords,
    EchoNone,
    // The speed and volume keys: what each says (%1 the new value).
    VoiceSpeedWords,  // the Ulvora voice, in words a minute
    VoiceSpeed,       // the system voice, -100 to 100
    VoiceVolume,
    // The About box's keys, said by F1 in it.
    KeysAboutBox,
    // What a menu says: a menu's role, a submenu item's, an item that cannot
    // be chosen now, and an item's place (%1 its number, %2 the items').
    RoleMenu,
    RoleSubmenu,
    StateUnavailable,
    PlaceOf,
    // The keys of the machine's sounds: the switch, and the volume (%1 the
    // sounds dialog's slider position, 0 to 100).
    MachineSoundsOn,
    MachineSoundsOff,
    SoundVolume,
    SoundVolumeWhileOff,
};

// The text in the language of `languagebase` (Windows-1250); English for a
// language the table does not have.
std::string owntext(OwnText which, int languagebase);
// The same with %1, %2, ... replaced by `values` in order.
std::string owntext(OwnText which, int languagebase, std::initializer_list<std::string> values);

}  // namespace ulvora
