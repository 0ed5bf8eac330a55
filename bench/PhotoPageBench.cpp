// A photo page (one 3600 x 2700 photo-like colour image, 6 x 4.5 inches at
// 600 dpi) through each printer-language generator, a job printed through
// GPrintJob (bench/BenchPrinter.h) into a channel that only counts, beside
// the floors of the same rows: one memcpy of the image's rows ("x_memcpy"),
// zlib level 1 of them ("x_zlib1") and libjpeg at quality 75 ("x_libjpeg");
// the host's decoding of the photo's PNG file beside zlib's inflating of its
// compressed stream ("x_inflate"); the photo page of the measurements, the
// PNG drawn three times, with its decoded rows kept or not. And a 500-page
// document of text, vectors and a small image read from its page text a page
// at a time, each page printed through the job to the PCL 5e generator and
// let go of before the next is read, beside a memcpy of a Letter page's
// colour pixels per page ("x_memcpy"). The whole-process figures against
// another converter are in docs/PERFORMANCE.md (scripts/measure_print.py).
//
// Each ratio is of wall time; "_cpu" ratios are of processor time, every
// thread of the process counted (the PNG's rows are inflated on a thread
// of their own, which a free core would hide from the wall clock), against
// the floor's processor time; "cpu_ms" is the processor time of one job.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ReferencePageJob.h"
#include "graphics/GBitmap.h"
#include "graphics/GBrush.h"
#include "graphics/GClip.h"
#include "graphics/GPen.h"
#include "graphics/GRasterGraphic.h"
#include "host/PngFile.h"
#include "host/PngRows.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "pdl/postscript/GPostScript.h"
#include "pdl/pclxl/cheetah.h"
#include "printpath/GPrintJob.h"

namespace {

constexpr int32_t kPhotoWidth = 3600;
constexpr int32_t kPhotoHeight = 2700;

// Top-down rows of red, green and blue that vary as a photo's pixels do.
const std::vector<uint8_t>& PhotoRows() {
  static const std::vector<uint8_t> rows = qvhost::PhotoLikeRows(kPhotoWidth, kPhotoHeight);
  return rows;
}

// The photo page: the image 1 inch from the imageable origin, one pixel a
// dot. A page of its own for each run (a generator marks the attributes it
// has drawn as applied); the pixels are shared.
std::vector<qvhost::DescribedPage> PhotoPage() {
  static const GBitmap photo = [] {
    GBitmapDescription d;
    d.ownsData = 1;
    d.dataLength = static_cast<uint32_t>(PhotoRows().size());
    d.data = new uint8_t[d.dataLength];
    std::memcpy(d.data, PhotoRows().data(), d.dataLength);
    d.rowAlignment = 1;
    d.bounds = GRect(0, 0, kPhotoWidth, kPhotoHeight);
    d.bitsPerPixel = 24;
    d.planes = 1;
    d.componentOrder = 1;
    return GBitmap(d);
  }();
  auto* bundle = new GGraphicBundle;
  bundle->SetPen(new GNoPen(nullptr));
  bundle->SetBrush(new GNoBrush(nullptr));
  bundle->SetClip(new GClipToPage(nullptr));
  std::vector<qvhost::DescribedPage> pages(1);
  pages[0].graphics.emplace_back(new GRasterGraphic(photo, GRect(0, 0, kPhotoWidth, kPhotoHeight),
                                                    GRect(600, 600, 600 + kPhotoWidth, 600 + kPhotoHeight), GBitmap(),
                                                    bundle, nullptr));
  return pages;
}

// The floors of the photo's rows.
struct PhotoFloors {
  qvbench::FloorTimes memcpy;
  qvbench::FloorTimes zlib1;
  qvbench::FloorTimes libjpeg;
};

size_t JpegOfRows(const std::vector<uint8_t>& rgb) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* block = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &block, &size);
  info.image_width = kPhotoWidth;
  info.image_height = kPhotoHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 75, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(&rgb[static_cast<size_t>(info.next_scanline) * kPhotoWidth * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::free(block);
  return size;
}

const PhotoFloors& Floors() {
  static const PhotoFloors floors = [] {
    const std::vector<uint8_t>& rows = PhotoRows();
    static std::vector<uint8_t> to(rows.size());
    static std::vector<uint8_t> packed(compressBound(static_cast<uLong>(rows.size())));
    PhotoFloors f;
    f.memcpy = qvbench::FloorTimesOf([&] {
      std::memcpy(to.data(), rows.data(), rows.size());
      benchmark::DoNotOptimize(to.data());
    });
    f.zlib1 = qvbench::FloorTimesOf([&] {
      uLongf size = static_cast<uLongf>(packed.size());
      compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 1);
      benchmark::DoNotOptimize(size);
    });
    f.libjpeg = qvbench::FloorTimesOf([&] { benchmark::DoNotOptimize(JpegOfRows(rows)); });
    return f;
  }();
  return floors;
}

// Runs write (one photo-page job; answers its result) for the benchmark's
// iterations and reports the time against each floor. A job that fails
// ends the benchmark with the failure as its error.
template <typename Write>
void MeasurePhotoJobs(benchmark::State& state, Write write) {
  const PhotoFloors& floors = Floors();
  uint64_t bytes = 0;
  int64_t jobs = 0;
  const auto started = qvbench::Clock::now();
  const double cpuStarted = qvbench::ProcessCpuSeconds();
  for (auto _ : state) {
    const qvbench::JobResult job = write();
    if (job.Failed()) {
      state.SkipWithError(job.Failure().c_str());
      break;
    }
    bytes = job.output.bytes;
    benchmark::DoNotOptimize(bytes);
    ++jobs;
  }
  if (state.error_occurred()) return;
  const double perJob = qvbench::SecondsSince(started) / static_cast<double>(jobs);
  const double cpuPerJob = (qvbench::ProcessCpuSeconds() - cpuStarted) / static_cast<double>(jobs);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["cpu_ms"] = cpuPerJob * 1e3;
  state.counters["x_memcpy"] = perJob / floors.memcpy.wall;
  state.counters["x_zlib1"] = perJob / floors.zlib1.wall;
  state.counters["x_libjpeg"] = perJob / floors.libjpeg.wall;
  state.counters["x_memcpy_cpu"] = cpuPerJob / floors.memcpy.cpu;
  state.counters["x_zlib1_cpu"] = cpuPerJob / floors.zlib1.cpu;
  state.counters["x_libjpeg_cpu"] = cpuPerJob / floors.libjpeg.cpu;
}

qvbench::JobResult Pcl5Job(const std::vector<qvhost::DescribedPage>& pages) {
  auto* generator = new GPcl5e(RWCString("PCL 5e"), nullptr, qvbench::Pcl5BenchConfiguration(),
                               &GFeatureIds::kGeneratorPeripheral, 0, kAddOnNone, kNoAddOns);
  return qvbench::PrintDescribedJob(generator, GShortPoint(150, 100), {{GFeatureIds::kPrintColorAsGray, 3}}, pages, 1);
}

qvbench::JobResult XlJob(const std::vector<qvhost::DescribedPage>& pages) {
  auto* generator = new GCheetah(RWCString("PCLXL"), nullptr, qvbench::XlBenchConfiguration(),
                                 &GFeatureIds::kGeneratorPeripheral, 0, kAddOnNone, kNoAddOns);
  return qvbench::PrintDescribedJob(generator, GShortPoint(100, 100),
                                    {{GFeatureIds::kPrintColorAsGray, 1}, {GFeatureIds::kXLRenderMode, 1}}, pages, 1);
}

qvbench::JobResult PostScriptJob(const std::vector<qvhost::DescribedPage>& pages) {
  return qvbench::PrintDescribedJob(new GPostScript(&GFeatureIds::kGeneratorPeripheral), GShortPoint(100, 100), {},
                                    pages, 1);
}

void BM_PhotoPagePcl5e(benchmark::State& state) {
  const qvbench::PrintSide printSide;
  MeasurePhotoJobs(state, [] { return Pcl5Job(PhotoPage()); });
}
void BM_PhotoPagePclXl(benchmark::State& state) {
  const qvbench::PrintSide printSide;
  MeasurePhotoJobs(state, [] { return XlJob(PhotoPage()); });
}
void BM_PhotoPagePostScript(benchmark::State& state) {
  const qvbench::PrintSide printSide;
  MeasurePhotoJobs(state, [] { return PostScriptJob(PhotoPage()); });
}
BENCHMARK(BM_PhotoPagePcl5e)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoPagePclXl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoPagePostScript)->Unit(benchmark::kMillisecond);

// ---- The host's decoding of the photo ----

// The photo as a PNG file (zlib level 6 over rows with filter byte 0) and
// its compressed stream alone.
struct PhotoPng {
  std::string path;
  std::string idat;
};

const PhotoPng& PhotoPngFile() {
  static const PhotoPng png = [] {
    const std::vector<uint8_t>& rgb = PhotoRows();
    std::string raw;
    raw.reserve(rgb.size() + kPhotoHeight);
    for (int32_t y = 0; y < kPhotoHeight; ++y) {
      raw.push_back('\0');
      raw.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * kPhotoWidth * 3]), kPhotoWidth * 3);
    }
    PhotoPng made;
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    made.idat.assign(size, '\0');
    compress2(reinterpret_cast<Bytef*>(made.idat.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    made.idat.resize(size);
    auto put32 = [](std::string& out, uint32_t v) {
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    std::string file("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&](const char* type, const std::string& data) {
      put32(file, static_cast<uint32_t>(data.size()));
      const std::string body = std::string(type, 4) + data;
      file += body;
      put32(file, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                              static_cast<uInt>(body.size()))));
    };
    std::string header;
    put32(header, kPhotoWidth);
    put32(header, kPhotoHeight);
    header += std::string("\x08\x02\0\0\0", 5);
    chunk("IHDR", header);
    chunk("IDAT", made.idat);
    chunk("IEND", std::string());
    made.path = "/tmp/qv_bench_photo_" + std::to_string(getpid()) + ".png";
    std::ofstream(made.path, std::ios::binary) << file;
    return made;
  }();
  return png;
}

// zlib's inflating of the photo's compressed stream into memory.
qvbench::FloorTimes InflateFloor(const PhotoPng& png) {
  static std::vector<uint8_t> rows(static_cast<size_t>(kPhotoWidth) * kPhotoHeight * 3 + kPhotoHeight);
  return qvbench::FloorTimesOf([&] {
    uLongf size = static_cast<uLongf>(rows.size());
    uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(png.idat.data()), static_cast<uLong>(png.idat.size()));
    benchmark::DoNotOptimize(size);
  });
}

// The host's reading of the photo's PNG file into the bitmap's bytes
// (what the page file's image call does), beside zlib's inflating of the
// same compressed stream into memory ("x_inflate") and a memcpy of the
// decoded rows ("x_memcpy").
void BM_PhotoPngDecode(benchmark::State& state) {
  const PhotoPng& png = PhotoPngFile();
  static std::vector<uint8_t> rows(static_cast<size_t>(kPhotoWidth) * kPhotoHeight * 3 + kPhotoHeight);
  const qvbench::FloorTimes inflateFloor = InflateFloor(png);
  const double memcpyFloor = Floors().memcpy.wall;
  int64_t reads = 0;
  const auto started = qvbench::Clock::now();
  const double cpuStarted = qvbench::ProcessCpuSeconds();
  for (auto _ : state) {
    std::string why;
    const PngRoom room = [](int32_t, int32_t) { return rows.data(); };
    if (!ReadPngInto(png.path, room, &why)) state.SkipWithError(why.c_str());
    ++reads;
  }
  const double perRead = qvbench::SecondsSince(started) / static_cast<double>(reads);
  const double cpuPerRead = (qvbench::ProcessCpuSeconds() - cpuStarted) / static_cast<double>(reads);
  state.counters["x_inflate"] = perRead / inflateFloor.wall;
  state.counters["x_inflate_cpu"] = cpuPerRead / inflateFloor.cpu;
  state.counters["x_memcpy"] = perRead / memcpyFloor;
}
BENCHMARK(BM_PhotoPngDecode)->Unit(benchmark::kMillisecond);

// The band path: the photo's PNG file read as the generators read a page's
// image, every row through a streamed bitmap (gray rows, a band of rows
// held, the next bands inflated on the source's thread), beside zlib's
// inflating of the same stream ("x_inflate"). "rows_held": the most rows
// the bitmap held at once.
void BM_PhotoPngStream(benchmark::State& state) {
  const PhotoPng& png = PhotoPngFile();
  const qvbench::FloorTimes inflateFloor = InflateFloor(png);
  std::vector<uint8_t> row(kPhotoWidth);
  int64_t reads = 0;
  const auto started = qvbench::Clock::now();
  const double cpuStarted = qvbench::ProcessCpuSeconds();
  for (auto _ : state) {
    std::shared_ptr<PngRowSource> source;
    int32_t width = 0, height = 0;
    std::string why;
    if (PngRowSource::Open(png.path, source, width, height, &why) != PngRowSource::Opened::kStreamed) {
      state.SkipWithError(why.c_str());
      break;
    }
    const GBitmap bitmap = PngRowSource::Bitmap(source);
    for (int32_t y = 0; y < height; ++y)
      bitmap.GetRow(row.data(), 0, static_cast<int16_t>(width), static_cast<int16_t>(y), kBitmapRowGray);
    if (!source->Verify(&why)) state.SkipWithError(why.c_str());
    ++reads;
  }
  const double perRead = qvbench::SecondsSince(started) / static_cast<double>(reads);
  const double cpuPerRead = (qvbench::ProcessCpuSeconds() - cpuStarted) / static_cast<double>(reads);
  state.counters["x_inflate"] = perRead / inflateFloor.wall;
  state.counters["x_inflate_cpu"] = cpuPerRead / inflateFloor.cpu;
  state.counters["rows_held"] = GBitmapImp::GetStreamCounts().mostBandRows;
}
BENCHMARK(BM_PhotoPngStream)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The PCL XL job of the photo page whose image is the streamed PNG: the
// decoding overlapped with the generator's work, as `qvhost print` runs it;
// the floors as for the generator alone.
void BM_PhotoPageStreamedPclXl(benchmark::State& state) {
  const qvbench::PrintSide printSide;
  MeasurePhotoJobs(state, [] {
    const PhotoPng& png = PhotoPngFile();
    std::shared_ptr<PngRowSource> source;
    int32_t width = 0, height = 0;
    std::string why;
    if (PngRowSource::Open(png.path, source, width, height, &why) != PngRowSource::Opened::kStreamed) {
      qvbench::JobResult unread;
      unread.why = "the photo's PNG does not stream: " + why;
      return unread;
    }
    std::vector<qvhost::DescribedPage> pages = PhotoPage();
    auto* bundle = new GGraphicBundle;
    bundle->SetPen(new GNoPen(nullptr));
    bundle->SetBrush(new GNoBrush(nullptr));
    bundle->SetClip(new GClipToPage(nullptr));
    pages[0].graphics.clear();
    pages[0].graphics.emplace_back(new GRasterGraphic(PngRowSource::Bitmap(source), GRect(0, 0, kPhotoWidth, kPhotoHeight),
                                                      GRect(600, 600, 600 + kPhotoWidth, 600 + kPhotoHeight), GBitmap(),
                                                      bundle, nullptr));
    return XlJob(pages);
  });
}
BENCHMARK(BM_PhotoPageStreamedPclXl)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The photo page of the measurements (scripts/measure_print.py): the PNG
// drawn across most of the page, at one pixel a dot and at a quarter of
// that, in PCL XL, its rows streamed; with the argument 1 the body keeps
// the rows it decodes, as the host has it do for an image drawn again.
// "decodings": how often the PNG was decoded from its top in a job;
// "kept_mb": the rows kept.
void BM_PhotoPageThreeDrawingsPclXl(benchmark::State& state) {
  const qvbench::PrintSide printSide;
  const bool keep = state.range(0) != 0;
  int64_t decodings = 0;
  uint64_t kept = 0;
  MeasurePhotoJobs(state, [&] {
    const PhotoPng& png = PhotoPngFile();
    std::shared_ptr<PngRowSource> source;
    int32_t width = 0, height = 0;
    std::string why;
    if (PngRowSource::Open(png.path, source, width, height, &why) != PngRowSource::Opened::kStreamed) {
      qvbench::JobResult unread;
      unread.why = "the photo's PNG does not stream: " + why;
      return unread;
    }
    const GBitmap bitmap = PngRowSource::Bitmap(source);
    if (keep) bitmap.GetBody()->KeepRows();
    const int64_t before = PngRowSource::Decodings();
    std::vector<qvhost::DescribedPage> pages(1);
    const GRect places[] = {GRect(0, 0, 4500, 3375), GRect(0, 3425, kPhotoWidth, 3425 + kPhotoHeight),
                            GRect(3650, 3425, 3650 + kPhotoWidth / 4, 3425 + kPhotoHeight / 4)};
    for (const GRect& place : places) {
      auto* bundle = new GGraphicBundle;
      bundle->SetPen(new GNoPen(nullptr));
      bundle->SetBrush(new GNoBrush(nullptr));
      bundle->SetClip(new GClipToPage(nullptr));
      pages[0].graphics.emplace_back(
          new GRasterGraphic(bitmap, GRect(0, 0, kPhotoWidth, kPhotoHeight), place, GBitmap(), bundle, nullptr));
    }
    qvbench::JobResult job = XlJob(pages);
    decodings = PngRowSource::Decodings() - before;
    kept = GBitmapImp::GetStreamCounts().keptBytes;
    return job;
  });
  state.counters["decodings"] = static_cast<double>(decodings);
  state.counters["kept_mb"] = static_cast<double>(kept) / (1 << 20);
}
BENCHMARK(BM_PhotoPageThreeDrawingsPclXl)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// ---- A 500-page document, a page at a time ----

constexpr int kDocumentPages = 500;

// A 300 x 225 RGB PNG beside the benchmark, made with zlib.
std::string SmallPng() {
  static const std::string path = [] {
    std::string raw;
    for (int y = 0; y < 225; ++y) {
      raw.push_back('\0');
      for (int x = 0; x < 300; ++x) {
        raw.push_back(static_cast<char>(x * 255 / 300));
        raw.push_back(static_cast<char>(y * 255 / 225));
        raw.push_back(static_cast<char>((x + y) & 0xFF));
      }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    auto put32 = [](std::string& out, uint32_t v) {
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&](const char* type, const std::string& data) {
      put32(png, static_cast<uint32_t>(data.size()));
      const std::string body = std::string(type, 4) + data;
      png += body;
      put32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                             static_cast<uInt>(body.size()))));
    };
    std::string header;
    put32(header, 300);
    put32(header, 225);
    header += std::string("\x08\x02\0\0\0", 5);
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", std::string());
    const std::string file = "/tmp/qv_bench_small_" + std::to_string(getpid()) + ".png";
    std::ofstream(file, std::ios::binary) << png;
    return file;
  }();
  return path;
}

// The document's page text: text, vectors and the small image on every
// page.
const std::string& DocumentText() {
  static const std::string text = [] {
    std::string all;
    for (int n = 1; n <= kDocumentPages; ++n)
      all += "page Letter\n"
             "text 72 90 Arial 24 Page " + std::to_string(n) + " of the document\n"
             "text 72 120 \"Times New Roman\" 12 Text, vectors and a small image on every page.\n"
             "colour 0 0 0\npen 2\nrectangle 72 144 216 108\n"
             "colour 200 30 30\nbrush solid\ncolour 0 0 160\npen 1\nellipse 324 144 216 108\n"
             "colour 20 140 40\nbrush solid\npen none\npolygon 72 396 180 288 288 396\n"
             "colour 0 0 0\npen 0.5\npolyline 324 396 360 300 396 396 432 300 468 396\n"
             "pen 3\nbezier 72 432 150 380 210 500 288 432\n"
             "image 72 468 144 108 " + SmallPng() + "\n";
    return all;
  }();
  return text;
}

// Reads the document a page at a time into a job on the printer holding
// the PCL 5e generator, each page printed as it is read.
qvbench::JobResult DocumentJob() {
  auto* generator = new GPcl5e(RWCString("PCL 5e"), nullptr, qvbench::Pcl5BenchConfiguration(),
                               &GFeatureIds::kGeneratorPeripheral, 0, kAddOnNone, kNoAddOns);
  qvbench::BenchFrontEnd frontEnd(generator, GShortPoint(150, 100), {{GFeatureIds::kPrintColorAsGray, 3}}, false);
  std::string error;
  bool read = true;
  qvbench::JobResult job = qvbench::PrintJob(frontEnd, [&](GPrintJob& printJob) {
    int16_t status = 0;
    const qvhost::PageSink print = [&](qvhost::DescribedPage& page) {
      status = qvbench::PrintPage(printJob, page);
      return status == 0;
    };
    read = qvhost::ReadPageDescription(DocumentText(), qvhost::PageDescriptionOptions{}, print, error);
    return status;
  });
  if (!job.Failed() && !read) job.why = "the document does not read: " + error;
  return job;
}

void BM_DocumentOf500PagesPcl5e(benchmark::State& state) {
  const qvbench::PrintSide printSide;
  qvbench::MeasureJobsPerPage(state, kDocumentPages, [] { return DocumentJob(); });
}
BENCHMARK(BM_DocumentOf500PagesPcl5e)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
