// Drives the PostScript generator through a job the way the printer
// peripheral does: document start, page starts and ends with their page
// settings, document end, in the order the one job entry point keeps
// (GPrintJob), each sent through the generator's Send, with the output
// going into a recording channel. A job ends at its first failure; a test
// of how the generator answers a command after a failure sends it alone
// (Send), outside the job. With the PJL wrapper in front the
// PJL peripheral opens the channel and frames the job; without it the
// driver opens its own channel, as the wrapper would have. Job settings
// are set on the generator's job section; page settings go with each page
// start.
#pragma once

#include <cstdint>
#include <string>

#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GPassThroughCommand.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "pdl/GPJL.h"
#include "pdl/postscript/GPostScript.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "support/shared/GeneratorTestClasses.h"
#include "support/shared/RecordingChannel.h"
#include "support/shared/JobBytesRecord.h"
#include "support/shared/JobDriverFrontEnd.h"

namespace qvtest {

// The status a stage's answer carries: an error command's status, else 0.
inline int16_t PsStatusOf(const GCountedPtr& answer) {
  auto* error = dynamic_cast<GErrorCommand*>(CommandOf(answer));
  return error != nullptr ? static_cast<int16_t>(error->GetStatus()) : 0;
}

// The margin of the tests' media all round (pixels at 600 dpi): a page
// without a transform of its own counts its coordinates from there.
inline constexpr int16_t kPsImageableOrigin = 150;

// A medium of the sample family's kind: size in pixels at 600 dpi, a
// quarter-inch margin.
inline GMedia* PsMedium(const char* name, int16_t width, int16_t height, int16_t paperId = 1,
                        const char* mediaType = nullptr) {
  const GShortPoint size(width, height);
  const GShortPoint extent(static_cast<int16_t>(width - 2 * kPsImageableOrigin),
                           static_cast<int16_t>(height - 2 * kPsImageableOrigin));
  const GShortPoint origin(kPsImageableOrigin, kPsImageableOrigin);
  return new GMedia(name, &size, &extent, &origin, 0, paperId, 600, 600, &GFeatureIds::kPageMedia, 0, nullptr,
                    mediaType);
}

inline GMedia* PsLetter() { return PsMedium("Letter", 5100, 6600, 1); }
inline GMedia* PsA4() { return PsMedium("A4", 4960, 7016, 9); }

// Page settings: the medium (none when null) and the orientation in degrees.
inline GState* PsPageSettings(GMedia* medium, int16_t orientation = 0) {
  auto* page = new GState(&GFeatureIds::kPageState);
  if (medium != nullptr) page->AddChild(medium);
  page->AddChild(new GValueAttribute(orientation, &GFeatureIds::kOrientation));
  return page;
}

class PsJobDriver {
 public:
  explicit PsJobDriver(bool withPjl = false) : withPjl_(withPjl) {
    if (withPjl_) {
      pjl.GetCurrentState()->AddChild(new GStringAttribute("POSTSCRIPT", &GFeatureIds::kPdlLanguageName));
    }
  }
  ~PsJobDriver() { RecordJobBytes("PostScript", channel.bytes); }
  PsJobDriver(const PsJobDriver&) = delete;
  PsJobDriver& operator=(const PsJobDriver&) = delete;

  // The job section the generator reads (and the PJL peripheral, when in
  // front, its own).
  GState* Job() { return generator.GetStateSection(GFeatureIds::kJobSettings); }
  void SetValue(int32_t id, int16_t value) {
    Job()->AddChild(new GValueAttribute(value, &id));
    if (withPjl_) pjl.GetStateSection(GFeatureIds::kJobSettings)->AddChild(new GValueAttribute(value, &id));
  }

  // The document start carries the settings given (none when null), as the
  // print side's does; SetValue puts values on the job section instead.
  int16_t Start(const char16_t* document = u"Report", GState* settings = nullptr) {
    auto* start = new GDocumentStart(RWWString(document), RWCString(), RWWString(u"LPT1:"), instance, context, settings);
    if (!withPjl_) {
      // The wrapper's part in the channel, played here when it is not in
      // front: it opens the channel and begins the document.
      channel.Open(RWWString(document));
      if (const int16_t begun = channel.BeginDocument(); begun != 0) {
        GCountedPtr dropped(start);
        return begun;
      }
      start->SetOutputChannel(&channel);
    }
    return frontEnd_.StartJob(start);
  }
  int16_t PageStart(GState* settings) { return frontEnd_.StartPage(new GPageStart(settings)); }
  int16_t PageEnd() { return frontEnd_.EndPage(); }
  // A page without drawing.
  int16_t Page(GState* settings) {
    const int16_t status = PageStart(settings);
    const int16_t ended = PageEnd();
    return status != 0 ? status : ended;
  }
  // Raw bytes for the generator of that class (this one by default).
  int16_t PassThrough(const std::string& data, uint16_t target = GPostScriptClassId) {
    const int32_t noId = 0;
    return frontEnd_.Draw(new GPassThroughCommand(reinterpret_cast<const uint8_t*>(data.data()),
                                                  static_cast<uint16_t>(data.size()), target, &noId));
  }
  int16_t End() { return frontEnd_.EndDocument(); }
  // A command sent to the generator alone, outside the job: for a test of
  // how the generator answers a command after one that failed, which the
  // job (it ends at its first failure) never sends.
  int16_t Send(GCommand* command) { return Route(command); }
  // Everything the job wrote.
  std::string Output() const {
    if (withPjl_) return RecordingSource::last != nullptr ? RecordingSource::last->bytes : std::string();
    return channel.bytes;
  }

  RecordingSource source;
  RecordingChannel channel;
  GPJL pjl;
  // The generator, with the parts a test reads.
  TestPostScript generator;
  // The print side the document start names (not owned; none when null).
  GDriverInstance* instance = nullptr;
  // The job context the document start hands the generator (none when null).
  GJobContext* context = nullptr;

 private:
  // Where the job's commands go: the document start through the wrapper
  // first, the document end through it last (its answer heard when the
  // generator's is 0), everything else to the generator. A page start or
  // end and raw data are kept alive for the rest of the job.
  int16_t Route(GCommand* command) {
    GCountedPtr held(command);
    const RWClassID kind = command->ClassId();
    if (kind == GPageStartClassId || kind == GPageEndClassId || kind == GPassThroughCommandClassId) kept_ = held;
    if (withPjl_ && kind == GDocumentStartClassId) {
      const int16_t status = PsStatusOf(pjl.Send(command));
      if (status != 0) return status;
    }
    const int16_t status = PsStatusOf(generator.Send(command));
    if (!withPjl_ || kind != GDocumentEndClassId) return status;
    const int16_t closed = PsStatusOf(pjl.Send(command));
    return status != 0 ? status : closed;
  }

  bool withPjl_;
  GCountedPtr kept_;
  JobDriverFrontEnd frontEnd_{[this](GCommand* command) { return Route(command); }};
};

}  // namespace qvtest
