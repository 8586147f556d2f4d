// ram_saver <folder>: loads ram.dat from the folder and saves it again and
// again, each time filled with the next value (1..250), reporting each value
// on standard output once its save has returned. The durability test kills
// it at random moments, most of which fall inside a save.
#include <cstdio>
#include <string>

#include "support/scriptedhost.h"

int main(int argc, char** argv) {
    using namespace ulvora;
    if (argc != 2) return 2;
    testing::ScriptedHost host;
    NoSpeech speech;
    NoSoundDevice sound;
    Machine machine(host, speech, sound, argv[1]);
    machine.loadram();
    int value = machine.peek(0);
    for (;;) {
        value = value % 250 + 1;
        machine.ramimage.fill(static_cast<std::uint8_t>(value));
        machine.saveram();
        std::printf("%d\n", value);
        std::fflush(stdout);
    }
}
