// The keys of the machine's sounds: the volume a step at a time within its
// range, the switch, what each says and what the user hears.
#include "app/soundsteps.h"

#include <gtest/gtest.h>

#include "l10n/cp1250.h"
#include "support/scriptedhost.h"

namespace ulvora::testing {
namespace {

// One volume case: the starting state, the direction, and the expected volume, change and edge
// flags and spoken text.
struct VolumeCase {
    const char* what;
    SoundsState before;
    int direction;
    int after;
    bool changed;
    bool atedge;
    const char* said;
};

TEST(SoundSteps, TheVolumeStepsWithinItsRangeAndSaysTheSlidersValue) {
    // Steps are 500 within -10000..0, and the spoken value is 100 plus the volume divided by 100:
    // -2000 - 500 = -2500 says 75. Overshoots clamp: -300 + 500 reaches 0 and -9800 - 500 stops at
    // -10000, both still counted as changes, while only a step from an end itself sets atedge.
    // With the sounds off nothing changes and the text tells how to turn them on.
    const VolumeCase cases[] = {
        {"quieter", {true, -2000}, -1, -2500, true, false, "Sound volume 75"},
        {"louder", {true, -2000}, +1, -1500, true, false, "Sound volume 85"},
        {"louder up to full", {true, -300}, +1, 0, true, false, "Sound volume 100"},
        {"quieter down to silence", {true, -9800}, -1, -10000, true, false, "Sound volume 0"},
        {"at full already", {true, 0}, +1, 0, false, true, "Sound volume 100"},
        {"at silence already", {true, -10000}, -1, -10000, false, true, "Sound volume 0"},
        {"sounds off: nothing changes",
         {false, -2000},
         +1,
         -2000,
         false,
         false,
         "The sounds are off, Shift+F9 turns them on."},
    };
    for (const VolumeCase& c : cases) {
        const SoundsStep step = stepsoundvolume(c.before, c.direction, 2000);
        EXPECT_EQ(step.now.sndvolume, c.after) << c.what;
        EXPECT_EQ(step.now.ulvorasounds, c.before.ulvorasounds) << c.what;
        EXPECT_EQ(step.changed, c.changed) << c.what;
        EXPECT_EQ(step.atedge, c.atedge) << c.what;
        EXPECT_EQ(toUtf8(step.said), c.said) << c.what;
    }
}

TEST(SoundSteps, TheSwitchTurnsTheSoundsOverAndSaysWhich) {
    // The switch flips ulvorasounds and keeps the volume; its text depends on the language base
    // passed.
    const SoundsStep off = switchsounds({true, -1200}, 1000);
    EXPECT_FALSE(off.now.ulvorasounds);
    EXPECT_EQ(off.now.sndvolume, -1200);
    EXPECT_TRUE(off.changed);
    EXPECT_EQ(toUtf8(off.said), "Zvuky vypnuty.");
    const SoundsStep on = switchsounds({false, -1200}, 3000);
    EXPECT_TRUE(on.now.ulvorasounds);
    EXPECT_EQ(toUtf8(on.said), "Zvuky zapnuté.");
}

// The rate of the wave a note plays at: 64 times the note.
double rateof(const RecordingSoundDevice::Started& started) {
    return started.notes.at(0).rate;
}

// soundvolumekey applies the step to the machine, plays one tone at the new volume and speaks the
// value after cutting earlier speech; at the edge no tone plays, only click16 at the unchanged
// volume.
TEST(SoundSteps, AVolumeKeyIsHeardAtTheNewVolumeOrAsTheEdgeClick) {
    TestMachine t;
    t.machine.languagebase = 2000;
    t.machine.sndvolume = -2000;
    const SoundsStep step = soundvolumekey(t.machine, -1);
    EXPECT_TRUE(step.changed);
    EXPECT_EQ(t.machine.sndvolume, -2500);
    ASSERT_EQ(t.sound.started.size(), 1u) << "one tone";
    EXPECT_EQ(t.sound.started[0].volume, -2500) << "at the new volume";
    EXPECT_EQ(t.speech.spoken, (std::vector<std::string>{"Sound volume 75"}));
    EXPECT_GE(t.speech.stops, 1) << "the last step's words are cut";

    t.machine.sndvolume = 0;
    const SoundsStep edge = soundvolumekey(t.machine, +1);
    EXPECT_TRUE(edge.atedge);
    EXPECT_FALSE(edge.changed);
    EXPECT_EQ(t.sound.started.size(), 1u) << "no tone at the edge";
    using Played = std::pair<std::string, int>;
    EXPECT_EQ(t.sound.playedOnce, (std::vector<Played>{{"click16", 0}}));
}

// Turning off plays its two notes before the sounds go off, since nothing plays once they are off,
// and turning on plays them after; rateof compares the first note of each tone to tell falling
// from rising.
TEST(SoundSteps, TheSwitchKeyPlaysAFallingPairGoingOffAndARisingPairComingOn) {
    TestMachine t;
    t.machine.languagebase = 2000;
    t.machine.ulvorasounds = true;
    soundsswitchkey(t.machine);
    EXPECT_FALSE(t.machine.ulvorasounds);
    ASSERT_EQ(t.sound.started.size(), 2u) << "heard before the sounds went off";
    EXPECT_GT(rateof(t.sound.started[0]), rateof(t.sound.started[1])) << "falling";

    soundsswitchkey(t.machine);
    EXPECT_TRUE(t.machine.ulvorasounds);
    ASSERT_EQ(t.sound.started.size(), 4u) << "heard once the sounds are on";
    EXPECT_LT(rateof(t.sound.started[2]), rateof(t.sound.started[3])) << "rising";
    EXPECT_EQ(t.speech.spoken, (std::vector<std::string>{"Sounds off.", "Sounds on."}));
}

}  // namespace
}  // namespace ulvora::testing
