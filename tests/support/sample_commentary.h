// The demonstration's sample management commentary (398 bytes), shared by
// the engine tests and the master-report benchmark.
#pragma once

#include <string_view>

namespace talvorine::testing {

inline constexpr std::string_view kSampleCommentary =
    "\n"
    "        Management commentary: We have been granted approval under the revised IT Hardware PLI 2.0 "
    "scheme.\n"
    "        Committed fresh greenfield capex of Rs 400 crore for our new mobile and display manufacturing "
    "facility in Noida.\n"
    "        Total unexecuted order book and pipeline from global smartphone OEMs stands at Rs 18,500 crore.\n"
    "        Promoter pledged shares remain 0.0% of total equity.\n"
    "    ";

}  // namespace talvorine::testing
