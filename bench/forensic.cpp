// In-process cost of each forensic and intelligence report, printing
// included (run with stdout redirected, e.g. to /dev/null).
#include <benchmark/benchmark.h>

#include "app/reports/flow_reports.h"
#include "app/reports/forensic_reports.h"
#include "app/reports/scuttlebutt_report.h"

namespace {

using namespace talvorine;

// These results are not kept, and the reports print as they run, so each timing includes writing
// to stdout.
void BM_Concall(benchmark::State& s) {
  for (auto _ : s) run_concall_engine("DIXON");
}
void BM_Shell(benchmark::State& s) {
  for (auto _ : s) run_shell_engine("DIXON");
}
void BM_Mca(benchmark::State& s) {
  for (auto _ : s) run_mca_engine("DIXON");
}
void BM_Gst(benchmark::State& s) {
  for (auto _ : s) run_gst_engine("DIXON");
}
void BM_SmeIpo(benchmark::State& s) {
  // This engine takes a company name where the others take the DIXON symbol.
  for (auto _ : s) run_sme_ipo_engine("Shady Agro Foods SME Ltd");
}
void BM_Credit(benchmark::State& s) {
  for (auto _ : s) run_credit_engine("DIXON");
}
void BM_Insider(benchmark::State& s) {
  for (auto _ : s) run_insider_engine("DIXON");
}
void BM_MfOverlap(benchmark::State& s) {
  // This engine takes no argument and runs over fixed data.
  for (auto _ : s) run_mf_overlap_engine();
}
void BM_Scuttlebutt(benchmark::State& s) {
  for (auto _ : s) run_scuttlebutt_engine("DIXON");
}

// Loop search on a dense 8-entity graph (every entity pays every other).
void BM_ShellDenseGraph(benchmark::State& s) {
  ShellGraph g;
  // The eight entities are named by one letter each, 'A' through 'H'.
  for (int i = 0; i < 8; ++i) {
    g.insert_entity(ShellEntity{std::string(1, static_cast<char>('A' + i)), "E", "R", "Addr", 5.0, 10,
                                EntityKind::PrivateLimitedCompany});
  }
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      // Skipping i == j leaves 8 × 7 = 56 directed edges of weight 1.0, with no self-loops.
      if (i != j) {
        g.add_edge({std::string(1, static_cast<char>('A' + i)), std::string(1, static_cast<char>('A' + j)), "x", 1.0});
      }
    }
  }
  // The graph is built once, outside the loop, so only analyze("A") is timed; reading
  // cycles.size() keeps its result in use.
  for (auto _ : s) benchmark::DoNotOptimize(g.analyze("A").cycles.size());
}

BENCHMARK(BM_Concall);
BENCHMARK(BM_Shell);
BENCHMARK(BM_Mca);
BENCHMARK(BM_Gst);
BENCHMARK(BM_SmeIpo);
BENCHMARK(BM_Credit);
BENCHMARK(BM_Insider);
BENCHMARK(BM_MfOverlap);
BENCHMARK(BM_Scuttlebutt);
BENCHMARK(BM_ShellDenseGraph);

}  // namespace
