// The command loop: the prompt, the splitting of the typed line, movement
// and the verbs.
#pragma once

#include <string_view>
#include <vector>

#include "program/game.h"

namespace ulvora::program {

// One turn: the prompt, one typed line, one command.
Step commandTurn(Game& game);

// Splits cmdline into the verb part (cmdline) and the noun.
void splitLine(State& state);

// The words the command loop knows as verbs and moves (UTF-8).
std::vector<std::string_view> verbwords();

}  // namespace ulvora::program
