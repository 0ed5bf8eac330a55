// What the generators' job benchmarks share besides their printer
// (bench/BenchPrinter.h): the host's reference page, a 4 x 4 dither matrix
// for 600 dpi, the configurations of a PCL 5e and a PCL XL bench
// generator, and the measure of jobs per page.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/BenchFloor.h"
#include "bench/BenchPrinter.h"
#include "graphics/GDitherMatrix.h"
#include "host/PageDescription.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GSelectionString.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "model/MPersistentComposite.h"

namespace qvbench {

// The reference page's graphics. A generator marks the attributes of the
// graphics it has drawn as applied, so each benchmark takes its own page
// (another generator's marks would change what it writes).
inline std::vector<qvhost::DescribedPage> ReferencePage() {
  return qvhost::SamplePages(qvhost::PageDescriptionOptions{});
}

// The dither matrices of a bench device model: one 4 x 4 matrix for
// 600 dpi.
inline MPersistentComposite* DitherMatrices600() {
  auto* matrices = new MPersistentComposite(GFeatureIds::kDitherMatrixList);
  const uint8_t thresholds[16] = {8, 136, 40, 168, 200, 72, 232, 104, 56, 184, 24, 152, 248, 120, 216, 88};
  matrices->AddChild(new GDitherMatrix(4, 4, thresholds, 600, nullptr));
  return matrices;
}

// The device model a PCL 5e bench generator reads: Letter's page-size
// escape and the 600-dpi dither matrix.
inline GConfiguration* Pcl5BenchConfiguration() {
  const int32_t noId = 0;
  auto* configuration = new GConfiguration;
  auto* papers = new MAssociationList(GFeatureIds::kPaperList);
  papers->Add(
      new MPersistentAssociation(new GValueAttribute(1, &noId), new GSelectionString("#1B&l2A", 2, noId), noId));
  configuration->AddChild(papers);
  configuration->AddChild(DitherMatrices600());
  return configuration;
}

// The device model a PCL XL bench generator reads: Letter's name, protocol
// class 2.1 and the 600-dpi dither matrix.
inline GConfiguration* XlBenchConfiguration() {
  const int32_t noId = 0;
  auto* configuration = new GConfiguration;
  auto* names = new MAssociationList(GFeatureIds::kPaperList);
  names->Add(new MPersistentAssociation(new GValueAttribute(1, &noId), new GSelectionString("LETTER", 0, noId), noId));
  configuration->AddChild(names);
  configuration->AddChild(new GValueAttribute(2, &GFeatureIds::kXLProtocolClass));
  configuration->AddChild(new GValueAttribute(1, &GFeatureIds::kXLProtocolRevision));
  configuration->AddChild(DitherMatrices600());
  return configuration;
}

// Runs write (one job of the given number of pages; answers its result)
// for the benchmark's iterations and reports the time per page
// ("s_per_page"), the bytes per page ("bytes_per_page") and the time as a
// ratio to a floor of the same run, one memcpy of a 600-dpi Letter page's
// colour pixels ("x_memcpy"). A job that fails ends the benchmark with the
// failure as its error.
template <typename Write>
void MeasureJobsPerPage(benchmark::State& state, int pages, Write write) {
  static std::vector<uint8_t> from(static_cast<size_t>(5100) * 6600 * 3, 1);
  static std::vector<uint8_t> to(from.size());
  const double floor = FloorSeconds([] {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  });
  uint64_t bytes = 0;
  const auto started = Clock::now();
  int64_t jobs = 0;
  for (auto _ : state) {
    const JobResult job = write();
    if (job.Failed()) {
      state.SkipWithError(job.Failure().c_str());
      break;
    }
    bytes = job.output.bytes;
    benchmark::DoNotOptimize(bytes);
    ++jobs;
  }
  if (state.error_occurred()) return;
  const double perPage = SecondsSince(started) / static_cast<double>(jobs * pages);
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / pages;
  state.counters["s_per_page"] = perPage;
  state.counters["x_memcpy"] = perPage / floor;
  state.SetItemsProcessed(jobs * pages);
}

}  // namespace qvbench
