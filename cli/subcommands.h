#pragma once
// Every subcommand of the command line, in the order --help lists them. One function per
// subcommand, each in its own file; the list lives in subcommands.cpp.

#include "cli/subcommand.h"

#include <vector>

namespace cli {

Subcommand budgetSubcommand();    // budget_command.cpp
Subcommand infoSubcommand();      // info_command.cpp
Subcommand loudnessSubcommand();  // loudness_command.cpp
Subcommand normalizeSubcommand(); // normalize_command.cpp
#ifdef QUORVEL_MEDIA
Subcommand splitPlanSubcommand(); // split_plan_command.cpp
#endif

const std::vector<Subcommand>& subcommands();

} // namespace cli
