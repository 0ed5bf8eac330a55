// The PCL 5e generator on a 10-page job of the host's reference page
// (vectors, a clip and a 1800 x 1200 photo-like colour image at 600 dpi):
// the whole job printed through GPrintJob on a printer holding the generator
// (bench/BenchPrinter.h), from its begin to its end, into a channel that
// only counts, in monochrome (the image dithered to one bit, run-length
// rows) and in colour (the image through the palettes, scaled by the
// printer, in adaptive blocks). Reported: time per page and the bytes per
// page ("bytes_per_page"), and the time as a ratio to a floor of the same
// run, one memcpy of the page's pixels ("x_memcpy"). With QV_PCL5E_BENCH_JOB
// set to a path, each mode's job is also written there (the path with the
// mode's number appended), so that the interpreter can be given the same
// pages: the job its own PCL writer makes of them ("gpcl6 -sDEVICE=ljet4")
// is the size to compare the bytes per page with.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ReferencePageJob.h"
#include "model/GFeatureIds.h"
#include "pdl/pcl5e/GPcl5e.h"

namespace {

constexpr int kPcl5BenchPages = 10;

// One job of kPcl5BenchPages reference pages in the colour mode (2
// monochrome, 1 colour), its bytes kept when asked for.
qvbench::JobResult Pcl5PrintJob(const std::vector<qvhost::DescribedPage>& page, int colourMode, bool keep) {
  auto* generator = new GPcl5e(RWCString("PCL 5e"), nullptr, qvbench::Pcl5BenchConfiguration(),
                               &GFeatureIds::kGeneratorPeripheral, 0, kAddOnNone, kNoAddOns);
  const int16_t gray = colourMode == 1 ? 0 : 3;
  return qvbench::PrintDescribedJob(generator, GShortPoint(150, 100), {{GFeatureIds::kPrintColorAsGray, gray}}, page,
                                    kPcl5BenchPages, keep);
}

// Argument: the colour mode (2 monochrome, 1 colour).
void BM_Pcl5eReferencePageJob(benchmark::State& state) {
  const qvbench::PrintSide printSide;
  const auto colourMode = static_cast<int>(state.range(0));
  const std::vector<qvhost::DescribedPage> page = qvbench::ReferencePage();
  if (const char* path = std::getenv("QV_PCL5E_BENCH_JOB")) {
    const qvbench::JobResult job = Pcl5PrintJob(page, colourMode, true);
    if (job.Failed()) {
      state.SkipWithError(job.Failure().c_str());
      return;
    }
    std::ofstream(std::string(path) + std::to_string(colourMode), std::ios::binary) << job.output.kept;
  }
  qvbench::MeasureJobsPerPage(state, kPcl5BenchPages, [&] { return Pcl5PrintJob(page, colourMode, false); });
}
BENCHMARK(BM_Pcl5eReferencePageJob)->ArgNames({"colour_mode"})->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
