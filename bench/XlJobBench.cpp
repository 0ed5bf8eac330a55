// The PCL XL generator on a 10-page job of the host's reference page
// (vectors, a clip and a 1800 x 1200 photo-like colour image at 600 dpi):
// the whole job printed through GPrintJob on a printer holding the
// generator (bench/BenchPrinter.h), from its begin to its end, into a
// channel that only counts, in gray (the image dithered to one bit) and in
// colour with each render mode's compression. Reported: time per page and the bytes
// per page ("bytes_per_page"), and the time as a ratio to a floor of the
// same run, one memcpy of the page's pixels ("x_memcpy").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/ReferencePageJob.h"
#include "model/GFeatureIds.h"
#include "pdl/pclxl/cheetah.h"

namespace {

constexpr int kXlBenchPages = 10;

// One job of kXlBenchPages reference pages.
qvbench::JobResult XlPrintJob(const std::vector<qvhost::DescribedPage>& page, int16_t colour, int16_t renderMode) {
  auto* generator = new GCheetah(RWCString("PCLXL"), nullptr, qvbench::XlBenchConfiguration(),
                                 &GFeatureIds::kGeneratorPeripheral, 0, kAddOnNone, kNoAddOns);
  const int16_t gray = colour != 0 ? 0 : 1;
  return qvbench::PrintDescribedJob(generator, GShortPoint(100, 100),
                                    {{GFeatureIds::kPrintColorAsGray, gray}, {GFeatureIds::kXLRenderMode, renderMode}},
                                    page, kXlBenchPages);
}

// Arguments: colour output (0 gray, 1 colour) and the render mode.
void BM_XlReferencePageJob(benchmark::State& state) {
  const qvbench::PrintSide printSide;
  const auto colour = static_cast<int16_t>(state.range(0));
  const auto renderMode = static_cast<int16_t>(state.range(1));
  const std::vector<qvhost::DescribedPage> page = qvbench::ReferencePage();
  qvbench::MeasureJobsPerPage(state, kXlBenchPages, [&] { return XlPrintJob(page, colour, renderMode); });
}
BENCHMARK(BM_XlReferencePageJob)
    ->ArgNames({"colour", "mode"})
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 4})
    ->Args({1, 512})
    ->Unit(benchmark::kMillisecond);

}  // namespace
