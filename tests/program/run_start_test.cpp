// The start of a run: the daily check, the date record, the saved-position
// area, the object table from data.dta, the title and the instructions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "program/texts.h"
#include "program/world.h"
#include "routes.h"

namespace ulvora::testing {
namespace {

namespace text = program::text;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Builds the expected first view of the entrance hall: the hall text, the door-slam line, the
// object list, the exits and the command prompt. The slam line sits right after the hall text,
// where it appears on the first entry of a run.
std::string hallDescription() {
    return line(text::kEntranceHall) + line(text::kDoorSlammed) +
           "Je zde \nkniha, \n\nLze jít \nna sever,\nna východ,\nna západ,\n\nco teď?\n";
}

int countWave(const RecordingSoundDevice& sound, const std::string& wave) {
    int count = 0;
    // Each one-shot sound is recorded as a name and a volume. Only the name is compared, so the
    // same wave played at different volumes still counts.
    for (const auto& [name, volume] : sound.playedOnce) count += name == wave ? 1 : 0;
    return count;
}

TEST(RunStart, FirstStartShowsTheTitleClicksAndAsksForInstructions) {
    GameRig rig;
    rig.run(kNoInstructions + kQuitRun);

    EXPECT_THAT(rig.transcript(),
                StartsWith(line(text::kTitleAnnouncement) + line(text::kTitle) +
                           "chceš instrukce? Napiš ano nebo ne\n> ne\n" + hallDescription()));
    // The title start plays click0 exactly 81 times, so one click more or fewer fails the test.
    EXPECT_EQ(countWave(rig.sound, "click0"), 81);
    // This assert comes before the two indexed reads, so a short pitch list stops the test instead
    // of reading past the end of the vector.
    ASSERT_GE(rig.speech.pitches.size(), 2u);
    EXPECT_EQ(rig.speech.pitches[0], 70);
    EXPECT_EQ(rig.speech.pitches[1], 56);
    EXPECT_TRUE(rig.spoke(std::string(text::kTitle)));
}

TEST(RunStart, AnswerBeginningWithSmallAShowsTheInstructions) {
    GameRig rig;
    // "ano" answers the instructions question and "Karle" answers the name question that follows
    // it.
    rig.run(Script{"ano", "Karle"} + kQuitRun);

    const std::string expected =
        "chceš instrukce? Napiš ano nebo ne\n> ano\n"
        "vlož své jméno v pátém pádě\n> Karle\n"
        "Vítám tě ve hře, Karle" +
        line(text::kForgetYourName) + std::string(text::kSettingFirst) +
        line(text::kSettingSecond) + line(text::kHeadline) + line(text::kNewsFirst) +
        line(text::kNewsSecond) + line(text::kInstructions[0]) + line(text::kInstructions[1]) +
        line(text::kInstructions[2]) + line(text::kInstructions[3]) + "Hodně zdaru!\n" +
        hallDescription();
    EXPECT_THAT(rig.transcript(), HasSubstr(expected));
    // Title 70/56, headline 58/56, good luck 80/56.
    EXPECT_EQ(rig.speech.pitches, (std::vector<double>{70, 56, 58, 56, 80, 56}));
    ASSERT_EQ(rig.sound.started.size(), 1u);
    EXPECT_EQ(rig.sound.started[0].durationMs, 500);
    ASSERT_EQ(rig.sound.started[0].notes.size(), 1u);
    EXPECT_EQ(rig.sound.started[0].notes[0].wave, "snd12");
    // The one note of the good-luck sound is snd12 at a rate of 64 × 5000 = 320000.
    EXPECT_EQ(rig.sound.started[0].notes[0].rate, 64.0 * 5000);
}

TEST(RunStart, OnlyASmallAAsTheFirstCharacterMeansYes) {
    // Only an answer whose first character is a small "a" means yes. "Ano" and "A" start with
    // capitals, "" has no first character, and "ne" and "jo" start with other letters, so none of
    // them may lead to the name question.
    for (const std::string answer : {"Ano", "", "ne", "jo", "A"}) {
        GameRig rig;
        rig.run(Script{answer} + kQuitRun);
        EXPECT_THAT(rig.transcript(), Not(HasSubstr("vlož své jméno"))) << answer;
        EXPECT_THAT(rig.transcript(), HasSubstr(hallDescription())) << answer;
    }
}

TEST(RunStart, StoresTodaysDateAndClearsTheSavedPositionArea) {
    GameRig rig;
    // The year is stored split in two: 2031 gives 20 at 44072 and 31 at 44073, after the day 3 and
    // the month 4.
    rig.host.date = {3, 4, 2031};
    for (int a = 44099; a <= 44281; ++a) rig.machine.poke(a, 9);
    rig.run(kNoInstructions + kQuitRun);

    EXPECT_EQ(rig.peek(44070), 3);
    EXPECT_EQ(rig.peek(44071), 4);
    EXPECT_EQ(rig.peek(44072), 20);
    EXPECT_EQ(rig.peek(44073), 31);
    for (int a = 44100; a <= 44280; ++a) ASSERT_EQ(rig.peek(a), 0) << a;
    EXPECT_EQ(rig.peek(44099), 9);
    EXPECT_EQ(rig.peek(44281), 9);
}

TEST(RunStart, SecondStartOnTheSameDayIsRefusedWithTheImageOfTheFirst) {
    GameRig first;
    first.run(kNoInstructions + kQuitRun);
    // saveram writes ram.dat into the first rig's folder. Copying that file and calling loadram
    // gives the second rig the first run's memory, including today's date record.
    first.machine.saveram();

    GameRig second;
    std::filesystem::copy_file(first.folder / "ram.dat", second.folder / "ram.dat");
    second.machine.loadram();
    second.machine.poke(44000, 77);  // the object table must stay untouched
    second.run({});

    // Only the refusal is printed, and host.answered stays empty, so no question at all was asked.
    EXPECT_EQ(second.transcript(), "Dneska už sis zahrál dost a \n");
    EXPECT_EQ(second.peek(44000), 77);
    EXPECT_TRUE(second.host.answered.empty());
}

TEST(RunStart, ADifferentYearLetsTheProgramStartAgain) {
    GameRig rig;
    rig.run(kNoInstructions + kQuitRun);
    rig.forget();
    // Only the year differs here, so the year bytes alone must be enough to lift the refusal.
    rig.host.date.year = 2027;  // same day and month, other last two digits
    rig.run(kNoInstructions + kQuitRun);
    EXPECT_THAT(rig.transcript(), StartsWith(line(text::kTitleAnnouncement)));
}

// Splits data on commas, CR and LF. The appended "," flushes the last token, and empty tokens are
// skipped, so "1,2\r\n3" gives {1, 2, 3}. std::stoi throws on a token that is not a number.
std::vector<int> numbersOf(const std::string& data) {
    std::vector<int> numbers;
    std::string token;
    for (const char c : data + ",") {
        if (c == ',' || c == '\r' || c == '\n') {
            if (!token.empty()) numbers.push_back(std::stoi(token));
            token.clear();
        } else {
            token += c;
        }
    }
    return numbers;
}

TEST(RunStart, EveryGameLoadsTheObjectTableFromTheDataFile) {
    GameRig rig(kTestWorld);
    for (int a = 44000; a < 44070; ++a) rig.machine.poke(a, 200);
    // After "kon", the two "ano" answers lead into a second game, whose instructions question is
    // answered "ne".
    rig.run(kNoInstructions + Script{"ber klí", "kon", "ano", "ano", "ne"} + kQuitRun);

    const std::vector<int> numbers = numbersOf(kTestWorld);
    ASSERT_EQ(numbers.size(), 70u);
    // The second game reloaded the table: the key taken in the first lies
    // in the hall again.
    for (int a = 0; a < 70; ++a) EXPECT_EQ(rig.peek(44000 + a), numbers[a]) << 44000 + a;
    // The hall lists the key again, and its door slams only once per run.
    EXPECT_THAT(rig.transcript(),
                HasSubstr("> ano\nchceš instrukce? Napiš ano nebo ne\n> ne\n" +
                          line(text::kEntranceHall) + "Je zde \nkniha, \nklíč, \nmaska, \n"));
}

TEST(RunStart, ShippedDataFileMeetsWhatTheProgramRequires) {
    const std::vector<int> numbers = numbersOf(shippedData());
    ASSERT_EQ(numbers.size(), 70u);
    // Record k occupies numbers[k*5] to numbers[k*5+4], so field(13, 1) reads numbers[66].
    const auto field = [&](int record, int offset) { return numbers[record * 5 + offset]; };
    // These are the expected fifth-field values of the 14 records, in record order.
    const int kinds[14] = {1, 2, 1, 1, 1, 3, 4, 1, 1, 1, 1, 1, 1, 1};
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(field(k, 2), 0) << "record " << k << " must lie, not be carried";
        EXPECT_EQ(field(k, 3), k + 1) << "record " << k;
        EXPECT_EQ(field(k, 4), kinds[k]) << "record " << k;
    }
    // The board and the leaflet lie nowhere until their events place them.
    EXPECT_EQ(field(7, 0), 0);
    EXPECT_EQ(field(7, 1), 0);
    EXPECT_EQ(field(12, 0), 0);
    EXPECT_EQ(field(12, 1), 0);
    // Fixed places: the note, the spider, the wire.
    EXPECT_EQ(field(13, 0) * 10 + field(13, 1), 62);
    EXPECT_EQ(field(1, 0) * 10 + field(1, 1), 94);
    EXPECT_EQ(field(5, 0) * 10 + field(5, 1), 82);
    // The others lie in rooms a player can stand in.
    for (const int k : {0, 2, 3, 4, 6, 8, 9, 10, 11}) {
        // roomAt takes the row and the column from the record. The nullptr assert comes before the
        // dereferences on the next lines.
        const program::Room* room = program::roomAt(field(k, 0), field(k, 1));
        ASSERT_NE(room, nullptr) << "record " << k;
        EXPECT_EQ(room->row, field(k, 0)) << "record " << k;
        EXPECT_FALSE(room->kills) << "record " << k;
    }
}

TEST(RunStart, MissingDataFileIsReportedAndEndsTheProcess) {
    GameRig rig;
    std::filesystem::remove(rig.folder / "data.dta");
    // A missing file throws ProcessEnded. Exactly one message must name the file, and the title
    // must never be printed.
    EXPECT_THROW(rig.run({}), ProcessEnded);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_THAT(rig.host.messages[0], ::testing::EndsWith(" data.dta"));
    EXPECT_THAT(rig.transcript(), Not(HasSubstr(std::string(text::kTitle))));
}

}  // namespace
}  // namespace ulvora::testing
