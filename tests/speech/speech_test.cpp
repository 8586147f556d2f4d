// The speech operations on the real espeak-ng engine, heard on a recording
// output, and on a system voice that logs its calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

#include "speechrig.h"

namespace ulvora::testing {
namespace {

constexpr int kRate = 48000;  // the recording output's rate

// Returns the first sample, starting at from, whose magnitude exceeds 1e-4, so near-silence counts
// as silence. Returns std::nullopt when no sample is louder.
std::optional<std::size_t> firstSounding(const std::vector<float>& samples, std::size_t from = 0) {
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > 1e-4f) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> lastSounding(const std::vector<float>& samples) {
    // i-- > 0 counts an unsigned index down to 0 without wrapping, and an empty vector never
    // enters the loop.
    for (std::size_t i = samples.size(); i-- > 0;) {
        if (std::fabs(samples[i]) > 1e-4f) return i;
    }
    return std::nullopt;
}

std::vector<std::string> only(const std::vector<std::string>& events,
                              std::initializer_list<std::string_view> kinds) {
    std::vector<std::string> kept;
    for (const auto& event : events) {
        for (const auto kind : kinds) {
            // rfind at position 0 tests whether the event starts with the prefix. The break keeps
            // an event once even if several prefixes match, and kept events stay in their logged
            // order.
            if (event.rfind(kind, 0) == 0) {
                kept.push_back(event);
                break;
            }
        }
    }
    return kept;
}

TEST(EngineSpeech, ACzechSentenceIsHeardWholeAndTheWaitEndsAfterIt) {
    SpeechRig rig;
    rig.selectfirst();
    rig.speech.speakandwait(fromUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy."));
    // Frames rendered when speakandwait returned. They are counted on the same 48000-per-second
    // scale as the sample indices of the recording.
    const std::int64_t returnedAt = rig.framesRendered();

    EXPECT_FALSE(rig.speech.sapi4speaking);
    EXPECT_EQ(only(rig.log.events, {"TextData", "AudioStart", "AudioStop"}),
              (std::vector<std::string>{"TextData Příliš žluťoučký kůň úpěl ďábelské ódy.",
                                        "AudioStart", "AudioStop"}));
    const auto heard = rig.heard();
    const auto first = firstSounding(heard);
    const auto last = lastSounding(heard);
    ASSERT_TRUE(first && last);
    // For example, sound from sample 24000 to sample 120000 gives 96000 / 48000 = 2 seconds.
    const double seconds = static_cast<double>(*last - *first) / kRate;
    // Eight words at espeak-ng's normal rate: a few seconds, not a syllable.
    EXPECT_GT(seconds, 1.5);
    EXPECT_LT(seconds, 6.0);
    // The wait ended only once the last sample had been mixed.
    EXPECT_GE(returnedAt, static_cast<std::int64_t>(*last));
}

TEST(EngineSpeech, StopspeechCutsTheSentenceAtOnceAndEndsTheWait) {
    SpeechRig rig;
    rig.selectfirst();
    std::int64_t cutAt = -1;
    rig.host.onWaitStep = [&] {
        // Half a second into the speech, a key is pressed.
        if (cutAt < 0 && rig.speech.sapi4speaking) {
            const auto heard = rig.heard();
            const auto first = firstSounding(heard);
            // kRate / 2 is 24000 samples, half a second past the first sound. The cut happens only
            // once, because cutAt is set on the first match.
            if (first && heard.size() > *first + kRate / 2) {
                cutAt = rig.framesRendered();
                rig.speech.stopspeech();
            }
        }
    };
    rig.speech.speakandwait(
        fromUtf8("Tahle věta je dlouhá, aby ji klávesa mohla přerušit dávno před jejím koncem, "
                 "a pak ještě pokračuje dalšími slovy."));
    rig.host.onWaitStep = nullptr;
    ASSERT_GE(cutAt, 0);
    EXPECT_FALSE(rig.speech.sapi4speaking);
    EXPECT_FALSE(rig.speech.ttscentral->Busy());
    const auto heard = rig.heard();
    const auto last = lastSounding(heard);
    ASSERT_TRUE(last);
    // Nothing after the buffer that was being mixed when the key came.
    EXPECT_LE(static_cast<std::int64_t>(*last), cutAt + 2 * 480);
    EXPECT_EQ(only(rig.log.events, {"AudioReset", "AudioStop"}),
              (std::vector<std::string>{"AudioReset", "AudioStop"}));
}

TEST(EngineSpeech, TextsQueuedWithoutWaitingFollowEachOtherAndEndOnce) {
    SpeechRig rig;
    rig.selectfirst();
    // The first text is queued without waiting and the second waits. A single AudioStart and
    // AudioStop pair shows the two played as one stretch.
    rig.speech.speaknowait(fromUtf8("Obrazovka"));
    rig.speech.speakandwait(fromUtf8("první řádek"));
    EXPECT_FALSE(rig.speech.ttscentral->Busy());
    EXPECT_EQ(only(rig.log.events, {"AudioStart", "AudioStop"}),
              (std::vector<std::string>{"AudioStart", "AudioStop"}));
}

TEST(EngineSpeech, AResetRacingATextsStartNeverLeavesItSpeakingForEver) {
    // A key held on a slider: each repeat resets the audio a moment after
    // the last value was queued, while the engine is changing its voice.
    SpeechRig rig;
    // The two voices are used in turn, so each reset can meet a voice change in progress.
    std::shared_ptr<ITTSCentral> voices[] = {rig.speech.ttsenum->Select("zlw/cs"),
                                             rig.speech.ttsenum->Select("zlw/sk+f2")};
    int stuck = 0;
    for (int i = 0; i < 300; ++i) {
        ITTSCentral& voice = *voices[i % 2];
        voice.TextData(fromUtf8("Ahoj světe, tohle je zkouška."));
        // The delay varies from 0 to 2999 microseconds. For i = 10 it is 3790 % 3000 = 790 µs. It
        // is spun rather than slept, because a sleep could not place the reset this finely.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::microseconds((i * 379) % 3000);
        while (std::chrono::steady_clock::now() < until) {
        }
        voice.AudioReset();
        // Its end must come of itself: a second reset would hide a lost one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Pending host events are processed while polling, for up to 3 seconds.
        while (voice.Busy() && std::chrono::steady_clock::now() < deadline) {
            rig.host.processPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A voice still busy counts as stuck. It is then reset again and waited out, so the next
        // iteration starts idle.
        if (voice.Busy()) {
            ++stuck;
            voice.AudioReset();
            rig.host.waitUntil([&voice] { return !voice.Busy(); });
        }
    }
    EXPECT_EQ(stuck, 0);
}

TEST(EngineSpeech, SpeakkeySaysTheMapsNameAfterTheCapitalTone) {
    struct Case {
        const char* name;
        std::string text;  // UTF-8
        bool tone;
        const char* said;  // UTF-8; nullptr: nothing
    };
    const Case cases[] = {
        {"capital letter", "A", true, "A"},
        {"small letter", "a", false, "a"},
        {"Czech capital", "Č", true, "Č"},
        {"a named character", ",", false, "čárka"},
        {"two characters: the first one's name", ",x", false, "čárka"},
        {"a name that is empty", "=", false, nullptr},
        {"a lone NUL", std::string(1, '\0'), false, nullptr},
        {"empty", "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeechRig rig;
        // Only the first character of the text is looked up, so ",x" says the name of ",". The "="
        // entry has an empty name and says nothing.
        rig.machine.keymap[0] = {static_cast<std::uint8_t>(','), fromUtf8("čárka")};
        rig.machine.keymap[1] = {static_cast<std::uint8_t>('='), ""};
        rig.selectfirst();
        rig.log.events.clear();
        rig.speech.speakkey(fromUtf8(c.text));
        std::vector<std::string> expected;
        if (c.tone) expected.emplace_back("sound");
        if (c.said != nullptr) expected.push_back(std::string("TextData ") + c.said);
        EXPECT_EQ(only(rig.log.events, {"sound", "TextData"}), expected);
        // The capital tone is a 20 ms snd11 sound, started once before the letter is said.
        if (c.tone) {
            ASSERT_EQ(rig.recordedsound.started.size(), 1u);
            EXPECT_EQ(rig.recordedsound.started[0].durationMs, 20);
            EXPECT_EQ(rig.recordedsound.started[0].notes.at(0).wave, "snd11");
        }
    }
}

TEST(EngineSpeech, WhatEachOperationSaysDependsOnTheSwitches) {
    struct Case {
        const char* name;
        bool voiceallowed;
        bool selected;
        std::vector<std::string> texts;  // TextData calls
    };
    const Case cases[] = {
        {"speech allowed", true, true, {"TextData věta", "TextData slovo", "TextData k"}},
        {"speech not allowed: only keys", false, true, {"TextData k"}},
        {"no voice selected yet", true, false, {}},
    };
    // With speech not allowed, only speakkey reaches the engine. Empty texts never produce a
    // TextData call, and without a selected voice nothing is sent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeechRig rig;
        rig.machine.voiceallowed = c.voiceallowed;
        if (c.selected) rig.selectfirst();
        rig.speech.speakandwait(fromUtf8("věta"));
        rig.speech.speakandwait("");
        rig.speech.speaknowait("");
        rig.speech.speaknowait(fromUtf8("slovo"));
        rig.speech.speakkey("k");
        rig.speech.stopspeech();
        EXPECT_EQ(only(rig.log.events, {"TextData"}), c.texts);
    }
}

TEST(EngineSpeech, SetpitchSendsOneHundredMinusTheWholeValue) {
    struct Case {
        double value;
        const char* tag;  // nullptr: nothing sent
        bool sapi5;
    };
    // The tag carries 100 minus the value's whole part: 56.9 gives 56, and so 44. Results below 0
    // become 0, as 150 gives 0, while -20 gives 120. With the system voice in use, nothing is
    // sent.
    const Case cases[] = {
        {56, "\\Pit=44\\", false}, {56.9, "\\Pit=44\\", false}, {70, "\\Pit=30\\", false},
        {100, "\\Pit=0\\", false}, {150, "\\Pit=0\\", false},   {-20, "\\Pit=120\\", false},
        {56, nullptr, true},
    };
    SpeechRig rig;
    rig.selectfirst();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        rig.speech.sapi5inuse = c.sapi5;
        rig.log.events.clear();
        rig.speech.setpitch(c.value);
        std::vector<std::string> expected;
        // Every tag sent is preceded by an AudioReset.
        if (c.tag != nullptr) expected = {"AudioReset", std::string("Inject ") + c.tag};
        EXPECT_EQ(only(rig.log.events, {"AudioReset", "Inject"}), expected);
    }
    rig.speech.sapi5inuse = false;
    rig.speech.voiceready = false;
    rig.log.events.clear();
    rig.speech.setpitch(56);
    EXPECT_TRUE(rig.log.events.empty()) << "no voice ready, nothing sent";
}

TEST(EngineSpeech, TagsChangeTheEngineValuesWithinItsRanges) {
    SpeechRig rig;
    rig.selectfirst();
    ITTSAttributes& attributes = *rig.speech.ttsattributes;
    struct Case {
        const char* tag;
        std::uint32_t speed, pitch, volume;
    };
    // The values persist from case to case on the same rig: after Spd=15, the later cases keep
    // speed 15. Pitch 120 is held at 99, speed 2 is raised to 4 and speed 99999 is lowered to 50.
    const Case cases[] = {
        {"\\Spd=15\\", 15, 50, 255 * 256}, {"\\Pit=20\\", 15, 20, 255 * 256},
        {"\\Vol=32768\\", 15, 20, 32768},  {"\\Pit=120\\", 15, 99, 32768},
        {"\\Spd=2\\", 4, 99, 32768},       {"\\Spd=99999\\", 50, 99, 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        rig.speech.sendtag(c.tag);
        std::uint32_t speed = 0;
        std::uint16_t pitch = 0;
        std::uint32_t volume = 0;
        attributes.SpeedGet(speed);
        attributes.PitchGet(pitch);
        attributes.VolumeGet(volume);
        EXPECT_EQ(speed, c.speed);
        EXPECT_EQ(pitch, c.pitch);
        EXPECT_EQ(volume, c.volume);
    }
    // An unknown tag name or an empty value throws SpeechError.
    EXPECT_THROW(rig.speech.sendtag("\\Rate=3\\"), SpeechError);
    EXPECT_THROW(rig.speech.sendtag("\\Pit=\\"), SpeechError);
}

TEST(EngineSpeech, TheVolumeIsAGainOnTheSamples) {
    // Each call builds its own rig, so one volume cannot carry over into the next measurement.
    const auto peak = [](std::uint32_t volume) {
        SpeechRig rig;
        rig.selectfirst();
        rig.speech.sendtag("\\Vol=" + std::to_string(volume) + "\\");
        rig.speech.speakandwait("a");
        float loudest = 0.0f;
        for (const float sample : rig.heard()) loudest = std::max(loudest, std::fabs(sample));
        return loudest;
    };
    const float full = peak(255 * 256);
    const float half = peak(128 * 256);
    ASSERT_GT(full, 0.05f);
    // espeak-ng's samples differ a little from run to run: a loose ratio.
    EXPECT_NEAR(half / full, 0.5, 0.1);
    // Volume 0 must give exact silence, not merely a quiet peak.
    EXPECT_EQ(peak(0), 0.0f);
}

TEST(EngineSpeech, SelectingAVoiceReadsItsRangesBack) {
    SpeechRig rig;
    bool told = false;
    rig.speech.onvoiceselected = [&] { told = true; };
    rig.selectfirst();
    EXPECT_TRUE(told);
    EXPECT_TRUE(rig.speech.voiceready);
    const auto expect = [](const AttributeRange& range, std::uint32_t current,
                           std::uint32_t minimum, std::uint32_t maximum) {
        EXPECT_TRUE(range.supported);
        EXPECT_EQ(range.current, current);
        EXPECT_EQ(range.minimum, minimum);
        EXPECT_EQ(range.maximum, maximum);
    };
    // The speed in steps of 20 words a minute: 180, 80 and 1000.
    expect(rig.speech.speedrange, 9, 4, 50);
    EXPECT_EQ(rig.speech.ttsattributes->SpeedWordsPerMinute(9), 180u);
    expect(rig.speech.pitchrange, 50, 0, 99);
    expect(rig.speech.volumerange, 255 * 256, 0, 0xFFFF);
    // Probing leaves the current values in place.
    std::uint32_t speed = 0;
    rig.speech.ttsattributes->SpeedGet(speed);
    EXPECT_EQ(speed, 9u);
}

TEST(EngineSpeech, TheSpeedSliderCrossesItsRangeInStepsAListenerHears) {
    // The voice dialog's speed slider moves one attribute value a press.
    SpeechRig rig;
    rig.selectfirst();
    const AttributeRange& range = rig.speech.speedrange;
    const ITTSAttributes& attributes = *rig.speech.ttsattributes;
    std::uint32_t presses = 0;
    while (attributes.SpeedWordsPerMinute(range.current + presses) < 500) ++presses;
    // This is printed for a reader of the test output and is not checked.
    std::cout << "speed slider: " << presses << " presses from the default ("
              << attributes.SpeedWordsPerMinute(range.current) << " words a minute) to 500, "
              << range.maximum - range.minimum << " over the whole range ("
              << attributes.SpeedWordsPerMinute(range.minimum) << " to "
              << attributes.SpeedWordsPerMinute(range.maximum) << ")\n";
    EXPECT_LE(presses, 30u);
    EXPECT_LE(range.maximum - range.minimum, 100u);
    EXPECT_EQ(attributes.SpeedWordsPerMinute(range.minimum), 80u);
    EXPECT_EQ(attributes.SpeedWordsPerMinute(range.maximum), 1000u);
}

TEST(EngineSpeech, ModesComeInAStableOrderCzechSlovakEnglishFirst) {
    SpeechRig rig;
    const auto first = rig.speech.modes();
    const auto second = rig.speech.modes();
    ASSERT_GT(first.size(), 100u);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].gModeID, second[i].gModeID);
        EXPECT_EQ(first[i].szModeName, second[i].szModeName);
    }
    // Returns the position of id in the first listing. A missing id is reported, and its position
    // is then first.size().
    const auto index = [&first](const std::string& id) {
        const auto found = std::find_if(first.begin(), first.end(),
                                        [&](const TTSMODEINFO& m) { return m.gModeID == id; });
        EXPECT_NE(found, first.end()) << id;
        return found - first.begin();
    };
    EXPECT_EQ(index("zlw/cs"), 0);
    EXPECT_LT(index("zlw/cs+f2"), index("zlw/sk"));
    EXPECT_LT(index("zlw/sk+f4"), index("gmw/en"));
    EXPECT_LT(index("gmw/en-US+m3"), index("gmw/af"));
    // Every name tells its voice apart.
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Every pair of the more than 100 modes is compared once.
        for (std::size_t j = i + 1; j < first.size(); ++j)
            EXPECT_NE(first[i].szModeName, first[j].szModeName);
    }
}

TEST(EngineSpeech, NoEngineLeavesTheEnumeratorEmptyAndSaysWhy) {
    // The rig is built without an engine. Every later speech call must then reach nothing, so the
    // log stays empty.
    SpeechRig rig(false);
    EXPECT_EQ(rig.speech.ttsenum, nullptr);
    EXPECT_FALSE(rig.speech.enginefailure.empty());
    rig.speech.selectvoice();  // nothing to select from: no call into a missing engine
    EXPECT_FALSE(rig.speech.voiceready);
    rig.speech.speakandwait("a");
    rig.speech.speakkey("a");
    rig.speech.stopspeech();
    EXPECT_TRUE(rig.log.events.empty());
}

TEST(EngineSpeech, AnEngineWhoseLibraryCannotBeOpenedFailsWithTheLoadersReason) {
    ScriptedHost host;
    const auto failure = [&host]() -> std::string {
        try {
            // The library name cannot be opened, and the mixer factory returns nullptr. The
            // failure text is taken from what() of the SpeechError.
            openEspeakEngine(
                host, []() -> Mixer* { return nullptr; }, "libespeak-ng-missing.so.1");
        } catch (const SpeechError& error) {
            return error.what();
        }
        return "(no failure)";
    };
    const std::string first = failure();
    EXPECT_NE(first.find("could not start: cannot open libespeak-ng-missing.so.1 ("),
              std::string::npos)
        << first;
    // The same failure is attempted twice and must give the same message both times.
    EXPECT_EQ(failure(), first) << "a failure is tried again, and says the same";
    // The process's own engine is another's: it still starts and lists its voices.
    SpeechRig rig;
    ASSERT_NE(rig.speech.ttsenum, nullptr) << rig.speech.enginefailure;
    EXPECT_FALSE(rig.speech.modes().empty());
}

TEST(SystemVoiceSpeech, TheOperationsCallTheVoiceWithTheirFlags) {
    SpeechRig rig;
    rig.speech.connectvoice5();
    rig.speech.sapi5inuse = true;
    rig.speech.voiceready = true;
    rig.machine.voiceallowed = false;  // the system voice does not ask
    rig.machine.keymap[0] = {static_cast<std::uint8_t>('<'), fromUtf8("menší než")};
    rig.speech.speakandwait(fromUtf8("věta"));
    rig.speech.speakandwait("");
    rig.speech.speaknowait("");
    rig.speech.speakkey("<");
    rig.speech.stopspeech();
    rig.speech.stopspeech();
    rig.speech.setpitch(56);
    // Each call is logged as a flag followed by the text: 1 for speakandwait, 9 for speakkey and 2
    // for stopspeech. Both stop calls reach the voice, the empty speaknowait makes no call, and
    // setpitch sends nothing to the system voice.
    EXPECT_EQ(rig.voicecalls,
              (std::vector<std::string>{"1 věta", "1 ", "9 menší než", "2 ", "2 "}));
    EXPECT_FALSE(rig.speech.sapi5speaking);
    EXPECT_TRUE(rig.log.events.empty()) << "nothing reached the engine";
}

TEST(SystemVoiceSpeech, AWaitEndsWithTheStreamThatIsSpokenThen) {
    SpeechRig rig;
    rig.speech.connectvoice5();
    rig.speech.sapi5inuse = true;
    auto& voice = static_cast<FakeSystemVoice&>(*rig.speech.voice5);
    // With instant off, the stream starts and ends only when the wait steps fire them, at steps 2
    // and 5, so the wait must last exactly five steps.
    voice.instant = false;
    int steps = 0;
    rig.host.onWaitStep = [&] {
        // The stream begins, and a few steps later ends.
        if (++steps == 2) voice.StartStream();
        if (steps == 5) voice.EndStream();
    };
    rig.speech.speakandwait("a");
    EXPECT_EQ(steps, 5);
    EXPECT_FALSE(rig.speech.sapi5speaking);
}

TEST(SystemVoiceSpeech, AFailingVoiceHandsTheSpeechToTheEngineAndSaysSoOnce) {
    SpeechRig rig;
    rig.speech.connectvoice5();
    rig.speech.sapi5inuse = true;
    rig.speech.voiceready = true;
    rig.speech.voicemode = rig.speech.modes().at(0);
    int pathchanges = 0;
    rig.speech.onpathchanged = [&] { ++pathchanges; };
    // The same failure is reported twice but changes the path only once. Speech falls back to the
    // engine with voicemode, and the announcement is spoken one time.
    rig.speech.voice5->onfailure("the server stopped answering");
    rig.speech.voice5->onfailure("the server stopped answering");
    EXPECT_EQ(pathchanges, 1);
    EXPECT_FALSE(rig.speech.sapi5inuse);
    EXPECT_TRUE(rig.speech.voiceready);
    EXPECT_EQ(rig.speech.voice5failure, "the server stopped answering");
    EXPECT_EQ(
        only(rig.log.events, {"TextData"}),
        (std::vector<std::string>{"TextData Hlas systému neodpovídá. Mluvím hlasem Ulvory."}));
}

TEST(SystemVoiceSpeech, SwitchingBackToAFailedVoiceSaysSoAgainAndKeepsTheEngine) {
    SpeechRig rig;
    rig.speech.connectvoice5();
    rig.selectfirst();
    rig.speech.voice5->onfailure("no server");
    // Switching back to the system voice after its failure leaves the engine in use and the voice
    // ready.
    rig.speech.switchpath(true);  // the user tries the system voice once more
    EXPECT_FALSE(rig.speech.sapi5inuse);
    EXPECT_TRUE(rig.speech.voiceready);
    EXPECT_EQ(
        only(rig.log.events, {"TextData"}),
        (std::vector<std::string>{"TextData Hlas systému neodpovídá. Mluvím hlasem Ulvory."}));
}

TEST(SystemVoiceSpeech, AFailureWithNoEngineVoiceIsShownInstead) {
    SpeechRig rig(false);
    rig.speech.connectvoice5();
    rig.speech.sapi5inuse = true;
    // With no engine to fall back on, the failure reason is shown as a host message.
    rig.speech.voice5->onfailure("no server");
    EXPECT_FALSE(rig.speech.sapi5inuse);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_NE(rig.host.messages[0].find("no server"), std::string::npos);
}

TEST(EngineSpeech, AKeyCutsTheEngineAlsoRightAfterTheSystemVoiceWasSwitchedOff) {
    SpeechRig rig;
    rig.speech.connectvoice5();
    rig.selectfirst();
    // Switching on and then off leaves voiceready false, yet stopspeech must still send an
    // AudioReset, so the engine's queued sentence is cut.
    rig.speech.switchpath(true);
    rig.speech.switchpath(false);
    EXPECT_FALSE(rig.speech.voiceready);
    rig.speech.speaknowait(fromUtf8("Dlouhá věta, kterou klávesa přeruší."));
    rig.log.events.clear();
    rig.speech.stopspeech();
    EXPECT_EQ(only(rig.log.events, {"AudioReset"}), (std::vector<std::string>{"AudioReset"}));
}

}  // namespace
}  // namespace ulvora::testing
