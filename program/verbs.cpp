/*
 * Runs one command turn of the game: prints the prompt, reads a line, splits it into a
 * three-character verb part and a noun, then tries the four moves before the verb table. Each verb
 * handler reads and changes the shared State and the object records through Game. It returns the
 * Step that tells the caller what comes next, such as another prompt, a room description or the
 * exit list. commandTurn resets the per-turn flags (verb, invlisted, heresaid, flying) before
 * anything else, so handlers that print a header once per turn rely on that order.
 */
#include "program/verbs.h"

#include <optional>
#include <string_view>

#include "program/deaths.h"
#include "program/events.h"
#include "program/examinetable.h"
#include "program/texts.h"
#include "program/world.h"

namespace ulvora::program {
namespace {

// Verb numbers are stored in State::verb. None comes first, so its value is zero, the same value
// commandTurn resets verb to.
enum class Verb {
    None,
    Take,
    Put,
    Inventory,
    Room,
    Commands,
    Examine,
    Memory,
    Teleport,
    Break,
    Press,
    Drink,
    Quit,
    Exits,
};

struct VerbRow {
    std::string_view text;
    Verb verb;
};

// Matched in order by lookupVerb. verbwords reports the same texts, so a word added here is
// reported there too.
constexpr VerbRow kVerbs[] = {
    {"ber", Verb::Take},   {"pol", Verb::Put},      {"inv", Verb::Inventory},
    {"mís", Verb::Room},   {"pří", Verb::Commands}, {"pro", Verb::Examine},
    {"ram", Verb::Memory}, {"tel", Verb::Teleport}, {"roz", Verb::Break},
    {"sti", Verb::Press},  {"pij", Verb::Drink},    {"kon", Verb::Quit},
    {"smě", Verb::Exits},
};

// exit points at the State member holding that direction's exit flag, so one loop serves all four
// directions. rowStep and colStep are added to the player's position when that exit is open.
struct MoveRow {
    std::string_view text;
    int State::*exit;
    int rowStep;
    int colStep;
};

// North lowers the row and east raises the column: from row 9, column 4, the north move lands on
// row 8, column 4.
constexpr MoveRow kMoves[] = {
    {"s", &State::exitnorth, -1, 0},
    {"j", &State::exitsouth, 1, 0},
    {"v", &State::exiteast, 0, 1},
    {"z", &State::exitwest, 0, -1},
};

// take refuses once this many objects are carried, so at most three are held at a time.
constexpr int kHandsFullAt = 3;

// Returns nothing when the verb part is none of the move words, and obey then looks up the verbs.
// Only an exit flag of exactly 1 lets the player through; any other value blocks.
std::optional<Step> move(Game& game) {
    State& s = game.s;
    for (const MoveRow& move : kMoves) {
        if (!game.cmdIs(move.text)) continue;
        if (s.*move.exit == 1) {
            s.row += move.rowStep;
            s.col += move.colStep;
            return Step::Describe;
        }
        // In the dark a blocked move is fatal instead of a message.
        if (s.dark == 1) return die(game, Death::Wall);
        game.say(text::kBlocked);
        return Step::Exits;
    }
    return std::nullopt;
}

Step takeRecord(Game& game, int record) {
    State& s = game.s;
    if (s.carried >= kHandsFullAt) {
        game.say(text::kHandsFull);
        return Step::Prompt;
    }
    // The count rises and the record is marked carried before its kind is checked. So the spider
    // and the wire kill with the object already in hand, and a broken cube stays taken after its
    // warning.
    ++s.carried;
    game.say(text::kTaken);
    game.setField(record, Field::State, kCarried);
    switch (game.field(record, Field::Kind)) {
        case kKindSpider:
            return die(game, Death::Spider);
        case kKindWire:
            return die(game, Death::Wire);
        case kKindBrokenCube:
            game.say(text::kWouldCutYourself);
            break;
        default:
            break;
    }
    return Step::Prompt;
}

// Only objects lying in the player's place with a kind below kKindNeverTaken can be taken.
// lookupName fills the name that nameMatchesNoun compares with the noun.
Step take(Game& game) {
    State& s = game.s;
    for (int k = 0; k < kObjectCount; ++k) {
        const bool takeable =
            game.field(k, Field::Row) == s.row && game.field(k, Field::Col) == s.col &&
            game.field(k, Field::State) == kLying && game.field(k, Field::Kind) < kKindNeverTaken;
        if (takeable) {
            game.lookupName(game.field(k, Field::NameIndex));
            // Tested as soon as any takeable object is found, before that object's name is
            // compared, whether or not it is the cube itself.
            if (game.field(Obj::Cube, Field::Kind) == kKindBrokenCube && game.nounIs("kry")) {
                game.say(text::kWouldCutYourself);
                return Step::Prompt;
            }
            if (game.nameMatchesNoun()) return takeRecord(game, k);
        }
        // Inside the loop, so an empty noun ends the search after the first record with the
        // take-what text.
        if (s.noun.empty()) {
            game.say(text::kTakeWhat);
            return Step::Prompt;
        }
    }
    // No object matched, so the scenery refusals get a chance before the generic refusal.
    if (const SceneryRow* refusal = findScenery(game, takeRefusals())) {
        return applyScenery(game, *refusal);
    }
    game.say(text::kCannotTake);
    return Step::Prompt;
}

// Any carried object can be put down wherever the player stands: its record gets the player's row
// and column and becomes lying again.
Step put(Game& game) {
    State& s = game.s;
    for (int k = 0; k < kObjectCount; ++k) {
        game.lookupName(game.field(k, Field::NameIndex));
        if (game.nameMatchesNoun() && game.field(k, Field::State) == kCarried) {
            game.setField(k, Field::Row, s.row);
            game.setField(k, Field::Col, s.col);
            game.setField(k, Field::State, kLying);
            --s.carried;
            game.say(text::kPutDown);
            // Putting something down at the computer's place reruns the room check, so a diskette
            // dropped there starts its event at once. The check's result is not used, and the turn
            // still ends at the prompt.
            if (isAt(game, kComputerPlace)) computerRoomCheck(game);
            return Step::Prompt;
        }
        if (s.noun.empty()) {
            game.say(text::kPutWhat);
            return Step::Prompt;
        }
    }
    // Reached when no carried object matched. With nothing carried the message says so; otherwise
    // it says the named object is not held.
    game.say(s.carried < 1 ? text::kCarryingNothingToPut : text::kNotCarried);
    return Step::Prompt;
}

Step inventory(Game& game) {
    State& s = game.s;
    for (int k = 0; k < kObjectCount; ++k) {
        if (game.field(k, Field::State) != kCarried) continue;
        // commandTurn clears invlisted each turn, so the header comes once, before the first
        // carried object. invlisted stays zero when nothing is carried.
        if (s.invlisted == 0) {
            game.say(text::kInventoryHeader, 1);
            game.say("");
            s.invlisted = 1;
        }
        game.lookupName(game.field(k, Field::NameIndex));
        game.m.print(s.objname, 1);
        game.say(text::kListSeparator, 1);
    }
    if (s.invlisted == 0) game.say(text::kCarryingNothing);
    return Step::Prompt;
}

Step examineSpacesuit(Game& game) {
    State& s = game.s;
    game.say(text::kSpacesuitDescription);
    // leafletout makes the leaflet fall out only the first time. The leaflet's record is moved to
    // the player's place, and its state field is left as it is.
    if (s.leafletout == 0) {
        s.leafletout = 1;
        game.say(text::kSomethingFellOut);
        game.setField(Obj::Leaflet, Field::Row, s.row);
        game.setField(Obj::Leaflet, Field::Col, s.col);
    }
    return Step::Prompt;
}

// A carried object, by its entry in the name table.
Step examineCarried(Game& game, int nameindex) {
    const auto describe = [&game](std::string_view description) {
        game.say(description);
        return Step::Prompt;
    };
    // The case numbers follow kNameTable's order counted from 1, so 1 is its first name and 14 its
    // last, which ends the game through win. Entries 2 and 6 have no case and get the
    // cannot-examine text.
    switch (nameindex) {
        case 1:
            return readBook(game);
        case 3:
            return describe(text::kKeyDescription);
        case 4:
            return describe(text::kDeciphererDescription);
        case 5:
            return describe(text::kDisketteDescription);
        case 7:
            // The cube's kind field tells the intact cube from the broken one.
            return describe(game.field(Obj::Cube, Field::Kind) == kKindIntactCube
                                ? text::kIntactCubeDescription
                                : text::kBrokenCubeDescription);
        case 8:
            return describe(text::kBoardDescription);
        case 9:
            return describe(text::kHammerDescription);
        case 10:
            return examineSpacesuit(game);
        case 11:
            return describe(text::kRopeDescription);
        case 12:
            return describe(text::kMaskDescription);
        case 13:
            return describe(text::kLeafletDescription);
        case 14:
            return win(game);
        default:
            return describe(text::kCannotExamine);
    }
}

// Scenery rows are looked up before carried objects, so a scenery word shadows a carried object's
// name. Objects lying on the floor are not examined here.
Step examine(Game& game) {
    if (game.s.noun.empty()) {
        game.say(text::kExamineWhat);
        return Step::Prompt;
    }
    if (const SceneryRow* row = findScenery(game, examineTable())) return applyScenery(game, *row);
    for (int k = 0; k < kObjectCount; ++k) {
        if (game.field(k, Field::State) != kCarried) continue;
        game.lookupName(game.field(k, Field::NameIndex));
        if (game.nameMatchesNoun()) return examineCarried(game, game.field(k, Field::NameIndex));
    }
    game.say(text::kCannotExamine);
    return Step::Prompt;
}

Step press(Game& game) {
    // The tests run in order and the first match decides. The regulator's lever switches the
    // lights off in the light and on in the dark.
    const bool dark = game.s.dark == 1;
    if (game.nounIs("kno") && isAt(game, kHelicopterPlace)) return burningDoor(game);
    if (game.nounIs("pák") && isAt(game, kSupportPlace)) return die(game, Death::Ceiling);
    if (game.nounIs("pák") && isAt(game, kRegulatorPlace) && !dark) return lightsOff(game);
    if (game.nounIs("pák") && isAt(game, kRegulatorPlace) && dark) return lightsOn(game);
    if ((game.nounIs("kno") || game.nounIs("páč")) && isAt(game, kComputerPlace)) {
        return die(game, Death::ElectricShock);
    }
    game.say(game.s.noun.empty() ? text::kPressWhat : text::kCannotPress);
    return Step::Prompt;
}

// Break, first matching step wins; the last step hands over to press.
Step breakVerb(Game& game) {
    const State& s = game.s;
    const bool cube = game.nounIs("kry");
    const bool hammer = game.carrying(Obj::Hammer);
    const int cubeState = game.field(Obj::Cube, Field::State);
    const int cubeKind = game.field(Obj::Cube, Field::Kind);
    const bool cubeHere = game.liesHere(Obj::Cube);
    // Carrying both the hammer and the cube: the cube must lie on the floor first.
    if (cube && hammer && cubeState == kCarried) {
        game.say(text::kPutItDownFirst);
        return Step::Prompt;
    }
    if (cube && hammer && cubeState == kLying && cubeHere && cubeKind == kKindIntactCube) {
        return breakCube(game);
    }
    // A hammer lying anywhere, rather than carried, ends every attempt that got this far with the
    // no-tool text.
    if (game.field(Obj::Hammer, Field::State) == kLying) {
        game.say(text::kNoTool);
        return Step::Prompt;
    }
    // The cube's row must match the player's. Its column must match only when the noun is not the
    // cube's word, so with that noun a cube elsewhere in the same row passes this test.
    if (game.field(Obj::Cube, Field::Row) != s.row ||
        (game.field(Obj::Cube, Field::Col) != s.col && !cube)) {
        game.say(text::kNothingToBreak);
        return Step::Prompt;
    }
    // Striking the cube that is already broken kills.
    if (cube && hammer && cubeHere && cubeKind == kKindBrokenCube) {
        return die(game, Death::Splinters);
    }
    if (!cube && hammer && cubeHere) {
        game.say(text::kCannotBreak);
        return Step::Prompt;
    }
    // Every other case reaches press, whose own tests and messages follow.
    return press(game);
}

Step drink(Game& game) {
    if (game.nounIs("naf") && isAt(game, kHelicopterPlace)) return die(game, Death::Diesel);
    game.say(game.s.noun.empty() ? text::kDrinkWhat : text::kCannotDrink);
    return Step::Prompt;
}

Step quit(Game& game) {
    // At the second entrance quitting is refused outright. Otherwise the answer is read into
    // cmdline, which commandTurn clears next turn, and an answer starting with 'a' starts a new
    // game.
    if (isAt(game, kSecondEntrancePlace)) {
        game.say(text::kDoNotQuitHere);
        return Step::Prompt;
    }
    game.say(text::kQuitQuestion);
    game.askAnswer(game.s.cmdline);
    return Game::firstIs(game.s.cmdline, 'a') ? Step::PlayAgain : Step::Prompt;
}

// Returns the first row whose text cmdIs accepts, or None.
Verb lookupVerb(const Game& game) {
    for (const VerbRow& row : kVerbs) {
        if (game.cmdIs(row.text)) return row.verb;
    }
    return Verb::None;
}

Step obey(Game& game) {
    const Verb verb = lookupVerb(game);
    // The verb's number is stored in State before the handler runs, so handlers and the code they
    // call can read it.
    game.s.verb = static_cast<int>(verb);
    switch (verb) {
        case Verb::None:
            game.say(text::kUnknownCommand);
            return Step::Prompt;
        case Verb::Take:
            return take(game);
        case Verb::Put:
            return put(game);
        case Verb::Inventory:
            return inventory(game);
        case Verb::Room:
            return Step::Describe;
        case Verb::Commands:
            game.sayLines(text::kCommandsList);
            return Step::Prompt;
        case Verb::Examine:
            return examine(game);
        case Verb::Memory:
            return memoryCommand(game);
        case Verb::Teleport:
            return teleport(game);
        case Verb::Break:
            return breakVerb(game);
        case Verb::Press:
            return press(game);
        case Verb::Drink:
            return drink(game);
        case Verb::Quit:
            return quit(game);
        case Verb::Exits:
            return Step::Exits;
    }
    // Only reached with a value that matches none of the enumerators.
    return Step::Prompt;
}

}  // namespace

// p is the one-based position of the character tested, so the noun starts at p + 1, just after the
// blank. Example: for "ber kniha" the blank is at p = 4, the noun becomes the three characters
// from position 5, "kni", and cmdline becomes "ber". The loop then stops because cmdline has only
// three characters left.
void splitLine(State& s) {
    // No trimming and no case change: a blank within the first three
    // characters stays in the verb part, and a second blank after the verb
    // starts the noun.
    for (std::size_t p = 1; p <= s.cmdline.size(); ++p) {
        if (s.cmdline[p - 1] == ' ') {
            s.noun = Machine::midstr(s.cmdline, static_cast<double>(p + 1), 3);
            s.cmdline = Machine::leftstr(s.cmdline, 3);
        }
    }
}

// The per-turn state is reset before anything else. Handlers rely on invlisted and heresaid being
// zero and on verb holding Verb::None's number.
Step commandTurn(Game& game) {
    State& s = game.s;
    s.cmdline.clear();
    s.noun.clear();
    s.verb = 0;
    s.invlisted = 0;
    s.heresaid = 0;
    s.flying = 0;
    // In the dark the print-silent setting is 0 while the prompt is shown and the line read, and
    // it is set to 1 again once the line is read.
    if (s.dark == 1) game.m.setprintsilent(0);
    // A player who put the mask or the spacesuit down where it is needed.
    if (isAt(game, kGasPlace) && game.field(Obj::Mask, Field::State) == kLying) {
        return die(game, Death::Gas);
    }
    if (isAt(game, kBurningPlace) && game.field(Obj::Spacesuit, Field::State) == kLying) {
        return die(game, Death::Heat);
    }
    game.say("");
    game.say(text::kPrompt);
    game.m.inputstr(s.cmdline, 0);
    if (s.dark == 1) game.m.setprintsilent(1);
    // countHotTurn may end the turn before the line is split. Splitting comes before the moves, so
    // the move words are matched against the verb part, at most three characters long.
    if (auto burnt = countHotTurn(game)) return *burnt;
    splitLine(s);
    // Moves come before the verb table, so a move word never reaches obey.
    if (auto moved = move(game)) return *moved;
    return obey(game);
}

// The verb words come first, then the four move words, each in table order.
std::vector<std::string_view> verbwords() {
    std::vector<std::string_view> words;
    for (const VerbRow& row : kVerbs) words.push_back(row.text);
    for (const MoveRow& row : kMoves) words.push_back(row.text);
    return words;
}

}  // namespace ulvora::program
