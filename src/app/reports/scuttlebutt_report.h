// The on-ground due-diligence ("[Sub-Engine 17]") report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/forensic/due_diligence.h"

namespace talvorine {

// The red-flag line appears only when there are red flags.
std::vector<std::string> scuttlebutt_report_lines(const ScuttlebuttReport& report);

// The report of the built-in dossier, labelled with `symbol`.
void run_scuttlebutt_engine(std::string_view symbol);

}  // namespace talvorine
