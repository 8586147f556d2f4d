/*
 * Holds the fixed map of rooms and turns the player's row and column into a room description. The
 * room's exits are copied into State, code runs before and after the room's text, and then the
 * objects lying there and the open exits are listed. A Step returned from the before or after code
 * ends the description early, so deaths, the teleport's throw and the computer room's event skip
 * the object and exit lists. The object table is loaded from the machine's data into its memory,
 * and kNameTable holds the objects' names.
 */
#include "program/world.h"

#include <algorithm>
#include <iterator>

#include "l10n/cp1250.h"
#include "program/deaths.h"
#include "program/events.h"
#include "program/texts.h"

namespace ulvora::program {
namespace {

// Marks an exit whose value comes from State: setExits copies s.secretdoor in its place, so the
// computer room's north exit opens and closes with the game state.
constexpr int S = kSecretDoor;
// A room whose words are said by its code below (or that kills at once).
constexpr std::string_view kInCode{};

// Rows run from 6 to 9 and columns from 1 to 9, and row 6 holds only columns 1 and 2. An exit of 1
// is open and 0 is closed. Rooms that kill on entry have all their exits at 0, and describeRoom
// never copies them into State.
constexpr Room kMap[] = {
    // row, col, room, N, S, E, W, kills on entry, the room's text
    {6, 1, RoomId::Abyss, 0, 0, 0, 0, true, kInCode},
    {6, 2, RoomId::SecondEntrance, 0, 0, 0, 0, false, text::kSecondEntrance},
    {7, 1, RoomId::CrumblingEdge, 1, 0, 1, 0, false, text::kCrumblingEdge},
    {7, 2, RoomId::BrokenStairs, 0, 1, 0, 1, false, text::kBrokenStairs},
    {7, 3, RoomId::HelicopterRoom, 0, 1, 0, 0, false, text::kHelicopterRoom},
    {7, 4, RoomId::BurningRoom, 0, 0, 1, 0, false, text::kBurningRoom},
    {7, 5, RoomId::DebrisRoom, 0, 0, 1, 1, false, text::kDebrisRoom},
    {7, 6, RoomId::NewLaboratory, 0, 0, 1, 1, false, kInCode},
    {7, 7, RoomId::NorthStore, 0, 1, 1, 1, false, text::kNorthStore},
    {7, 8, RoomId::SupportRoom, 0, 0, 1, 1, false, text::kSupportRoom},
    {7, 9, RoomId::GasRoom, 0, 1, 0, 1, false, text::kGasRoom},
    {8, 1, RoomId::GeneratorRoom, 0, 1, 1, 0, false, text::kGeneratorRoom},
    {8, 2, RoomId::WirePassage, 1, 1, 1, 1, false, kInCode},
    {8, 3, RoomId::ComputerRoom, S, 1, 0, 1, false, text::kComputerRoom},
    {8, 4, RoomId::MonsterRoom, 0, 0, 1, 0, false, text::kMonsterRoom},
    {8, 5, RoomId::ArrowRoom, 0, 1, 1, 1, false, text::kArrowRoom},
    {8, 6, RoomId::WindowCorridor, 0, 0, 1, 1, false, text::kWindowCorridor},
    {8, 7, RoomId::ScientistsStore, 1, 0, 1, 1, false, text::kScientistsStore},
    {8, 8, RoomId::SpiderStore, 0, 0, 0, 0, true, kInCode},
    {8, 9, RoomId::RegulatorRoom, 1, 1, 0, 0, false, text::kRegulatorRoom},
    {9, 1, RoomId::TeleportRoom1, 1, 0, 0, 0, false, text::kTeleportRoom1},
    {9, 2, RoomId::CableRoom, 0, 0, 0, 0, true, kInCode},
    {9, 3, RoomId::TortureChamber, 0, 0, 1, 0, false, text::kTortureChamber},
    {9, 4, RoomId::TortureCorridor, 1, 0, 1, 1, false, text::kTortureCorridor},
    {9, 5, RoomId::EntranceHall, 1, 0, 1, 1, false, text::kEntranceHall},
    {9, 6, RoomId::JewelCorridor1, 0, 0, 1, 1, false, text::kJewelCorridor1},
    {9, 7, RoomId::JewelCorridor2, 0, 0, 1, 1, false, text::kJewelCorridor2},
    {9, 8, RoomId::CrocodileCliff, 0, 0, 0, 0, true, kInCode},
    {9, 9, RoomId::TeleportRoom2, 1, 0, 0, 0, false, kInCode},
};

// Only the north exit can be the secret door; the other directions are copied as they are.
void setExits(Game& game, const Room& room) {
    game.s.exitnorth = room.north == kSecretDoor ? game.s.secretdoor : room.north;
    game.s.exitsouth = room.south;
    game.s.exiteast = room.east;
    game.s.exitwest = room.west;
}

// What happens in a room before its text: deaths on entry, the ledges that
// give way, the fire. A Step means the description ends there.
std::optional<Step> beforeText(Game& game, const Room& room) {
    State& s = game.s;
    switch (room.id) {
        case RoomId::Abyss:
            return die(game, Death::Abyss);
        case RoomId::SpiderStore:
            return die(game, Death::Spiders);
        case RoomId::CableRoom:
            return die(game, Death::Electrocution);
        case RoomId::CrocodileCliff:
            return die(game, Death::Crocodiles);
        case RoomId::CrumblingEdge:
            // The ledge is checked only when the turn's verb part starts with 'z', as the west
            // move does. The 'v' below is the east move's letter.
            if (Game::firstIs(s.cmdline, 'z')) return ledgeCheck(game);
            break;
        case RoomId::BrokenStairs:
            if (Game::firstIs(s.cmdline, 'v')) return ledgeCheck(game);
            break;
        case RoomId::BurningRoom:
            // The fire's event runs when the spacesuit's record is lying rather than carried.
            if (game.field(Obj::Spacesuit, Field::State) == kLying) return unprotectedFire(game);
            break;
        case RoomId::MonsterRoom:
            // entrymark is 9 after the torture corridor on row 9. So going north from there, from
            // row 9, column 4 to row 8, column 4, kills. The arrow room clears the mark, and the
            // crumbling edge sets it to 1.
            if (s.entrymark == 9) return die(game, Death::MonsterMouth);
            break;
        case RoomId::ArrowRoom:
            s.entrymark = 0;
            break;
        case RoomId::TeleportRoom2:
            // In the light the room throws the player out into the regulator
            // room, whose description then starts from the beginning.
            if (s.dark == 0) {
                game.say(text::kBlindingLight);
                s.row = kRegulatorPlace.row;
                s.col = kRegulatorPlace.col;
                return Step::Describe;
            }
            // In the dark nothing happens here, and the room's empty text leaves only the object
            // and exit lists.
            break;
        default:
            break;
    }
    return std::nullopt;
}

// What follows a room's text: further texts, the events of the room and
// the marks it leaves. A Step means the description ends there.
std::optional<Step> afterText(Game& game, const Room& room) {
    State& s = game.s;
    switch (room.id) {
        case RoomId::CrumblingEdge:
            s.entrymark = 1;
            break;
        case RoomId::HelicopterRoom:
            game.say(text::kHelicopterDoor);
            break;
        case RoomId::DebrisRoom:
            game.say(text::kDebrisNothingElse);
            break;
        case RoomId::NewLaboratory:
            game.say(text::kNewLaboratoryFirst, 1);
            game.say(text::kNewLaboratorySecond);
            break;
        case RoomId::GasRoom:
            if (game.field(Obj::Mask, Field::State) == kLying) return die(game, Death::GasOnEntry);
            game.say(text::kMaskPraise);
            break;
        case RoomId::WirePassage:
            game.say(text::kWirePassageFirst, 1);
            game.say(text::kWirePassageSecond);
            break;
        case RoomId::ComputerRoom:
            // A diskette event ends the description at the prompt, without the object and exit
            // lists.
            if (computerRoomCheck(game)) return Step::Prompt;
            break;
        case RoomId::MonsterRoom:
            // warned decides the monster room: without it the scream kills, and with it the player
            // is told to stay quiet.
            if (s.warned == 0) return die(game, Death::Scream);
            game.say(text::kStayQuiet);
            break;
        case RoomId::TortureChamber:
            tortureChamber(game);
            break;
        case RoomId::TortureCorridor:
            // Records the row the corridor was entered on, which the monster room's test before
            // its text reads.
            s.entrymark = s.row;
            break;
        case RoomId::EntranceHall:
            // The door slams only on the first visit, because hallclosed stays 1 afterwards.
            if (s.hallclosed != 1) {
                s.hallclosed = 1;
                game.say(text::kDoorSlammed);
            }
            break;
        default:
            break;
    }
    return std::nullopt;
}

// A room described: what comes before its text, the text, what follows.
// Nothing returned means the objects and exits follow.
std::optional<Step> enterRoom(Game& game, const Room& room) {
    if (auto step = beforeText(game, room)) return step;
    // Rooms whose text is kInCode print nothing here.
    if (!room.description.empty()) game.say(room.description);
    return afterText(game, room);
}

// heresaid, cleared by commandTurn, makes the header appear once before the first object lying in
// the player's place. The header does not appear at all when nothing lies there.
void listObjects(Game& game) {
    State& s = game.s;
    for (int k = 0; k < kObjectCount; ++k) {
        if (game.field(k, Field::Row) != s.row || game.field(k, Field::Col) != s.col ||
            game.field(k, Field::State) != kLying) {
            continue;
        }
        if (s.heresaid == 0) {
            game.say(text::kHereHeader, 1);
            game.say("");
            s.heresaid = 1;
        }
        game.lookupName(game.field(k, Field::NameIndex));
        game.m.print(s.objname, 1);
        game.say(text::kListSeparator, 1);
        game.say("");
    }
}

}  // namespace

// Object names in the machine's order. examineCarried's case numbers count this list from 1.
const std::string_view kNameTable[kObjectCount] = {
    "kniha",
    "pavouk",
    "klíč",
    "dešifrátor",
    "disketa 7 a půl palce",
    "drát",
    "krychle",
    "deska s písmenem té",
    "kladivo",
    "skafandr",
    "lano",
    "maska",
    "letáček",
    "lístek",
};

std::span<const Room> map() {
    return kMap;
}

// Any row other than 6, 7 or 8 is looked up as row 9, so row 12, column 3 finds the torture
// chamber. A column outside 1 to 9, or a column past 2 on row 6, finds no room and returns
// nullptr.
const Room* roomAt(int row, int col) {
    const int mapRow = (row == 6 || row == 7 || row == 8) ? row : 9;
    const auto* found = std::find_if(std::begin(kMap), std::end(kMap), [&](const Room& room) {
        return room.row == mapRow && room.col == col;
    });
    return found == std::end(kMap) ? nullptr : found;
}

// The data is restored before the reads and the table is cleared. Then each of its kObjectCount
// times kRecordSize bytes gets the next number read.
void loadObjectTable(Game& game) {
    constexpr int kTableBytes = kObjectCount * kRecordSize;
    game.m.restoredata();
    for (int a = 0; a < kTableBytes; ++a) game.m.poke(kObjectTable + a, 0);
    for (int a = 0; a < kTableBytes; ++a) {
        double number = 0;
        game.m.readnum(number);
        game.m.poke(kObjectTable + a, number);
    }
}

// A room that kills skips setExits, which leaves the previous exits in State. With no room at all,
// the objects and the previous exits are listed without any room text.
Step describeRoom(Game& game) {
    if (const Room* room = roomAt(game.s.row, game.s.col)) {
        if (!room->kills) setExits(game, *room);
        if (auto next = enterRoom(game, *room)) return *next;
    }
    listObjects(game);
    return listExits(game);
}

// The no-exit text needs all four flags at zero. After that, only flags equal to 1 are listed.
Step listExits(Game& game) {
    const State& s = game.s;
    game.say("");
    if (s.exitnorth == 0 && s.exitsouth == 0 && s.exiteast == 0 && s.exitwest == 0) {
        game.say(text::kNoExit);
        return Step::Prompt;
    }
    game.say(text::kExitsHeader, 1);
    game.say("");
    if (s.exitnorth == 1) game.say(text::kExitNorth);
    if (s.exitsouth == 1) game.say(text::kExitSouth);
    if (s.exiteast == 1) game.say(text::kExitEast);
    if (s.exitwest == 1) game.say(text::kExitWest);
    return Step::Prompt;
}

// Sets the computer room's exits, the same as its map row, so put can also call it at the
// computer's place. Returns true only when the diskette lies there with the ordinary kind, after
// running its event.
bool computerRoomCheck(Game& game) {
    State& s = game.s;
    s.exitnorth = s.secretdoor;
    s.exitsouth = 1;
    s.exiteast = 0;
    s.exitwest = 1;
    if (game.field(Obj::Diskette, Field::Row) == kComputerPlace.row &&
        game.field(Obj::Diskette, Field::Col) == kComputerPlace.col &&
        game.field(Obj::Diskette, Field::State) == kLying &&
        game.field(Obj::Diskette, Field::Kind) == kKindOrdinary) {
        disketteEvent(game);
        return true;
    }
    return false;
}

}  // namespace ulvora::program
