// Triage of one exchange filing without an attachment, and PDF text
// extraction of a 100-page document (compare with `pdftotext` on the same file,
// see the fixture path printed in the counters' label).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/demo.h"
#include "engine/stream/filing_stream.h"
#include "engine/stream/pdf_parser.h"

namespace talvorine {
namespace {

void BM_IngestFilingWithoutPdf(benchmark::State& state) {
  const FilingStreamWorker worker;
  auto subscription = worker.subscribe();
  const ExchangeFiling filing = sample_exchange_filing();
  for (auto _ : state) {
    benchmark::DoNotOptimize(worker.ingest_filing(filing));
    benchmark::DoNotOptimize(subscription.try_recv());
  }
}
BENCHMARK(BM_IngestFilingWithoutPdf)->Unit(benchmark::kMicrosecond);

// The 100-page fixture, generated into /tmp/talvorine-bench-pdf once.
const std::string& hundred_page_pdf() {
  static const std::string bytes = [] {
    const std::string dir = "/tmp/talvorine-bench-pdf";
    const std::string command = "/usr/bin/python3 " TALVORINE_SOURCE_DIR "/tools/make_pdf_fixtures.py " + dir;
    if (std::system(command.c_str()) != 0) std::abort();
    std::ifstream in(dir + "/bench_100_pages.pdf", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return bytes;
}

void BM_ExtractPdfText100Pages(benchmark::State& state) {
  const std::string& pdf = hundred_page_pdf();
  std::size_t chars = 0;
  for (auto _ : state) chars = extract_pdf_text(pdf).size();
  state.SetLabel("/tmp/talvorine-bench-pdf/bench_100_pages.pdf");
  state.counters["text_bytes"] = static_cast<double>(chars);
}
BENCHMARK(BM_ExtractPdfText100Pages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvorine
