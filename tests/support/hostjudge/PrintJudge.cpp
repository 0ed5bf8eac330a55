#include "support/hostjudge/PrintJudge.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>

#include <png.h>

#include "support/shared/JobBytesRecord.h"
#include "support/shared/HostSandbox.h"
#include "support/shared/JobRequests.h"
#include "support/hostjudge/LanguageComparison.h"
#include "support/shared/PclInterpreter.h"
#include "support/shared/PclUnhintedJob.h"
#include "support/shared/PostScriptInterpreter.h"
#include "support/hostjudge/SideReading.h"

namespace qvtest {

namespace fs = std::filesystem;

namespace {

struct Run {
  int status = -1;
  std::string out, err;
};

// A command run through the shell, its output and error text kept.
Run RunCommand(const std::vector<std::string>& words, const std::string& base) {
  std::string command;
  for (const std::string& w : words) command += (command.empty() ? "" : " ") + ShellQuote(w);
  command += " >" + ShellQuote(base + ".out") + " 2>" + ShellQuote(base + ".err");
  const int raw = std::system(command.c_str());
  Run r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadText(base + ".out");
  r.err = ReadText(base + ".err");
  return r;
}

// What an interpreter said, less the page messages a PostScript job
// writes for the printer's panel: its first two lines (an error's name and
// its operands; the stacks that follow say no more to a reader).
std::string Messages(const std::string& said) {
  std::istringstream in(said);
  std::string kept;
  int lines = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.rfind("%%[Page: ", 0) == 0 || line == "%%[LastPage]%%") continue;
    if (++lines <= 2) kept += (kept.empty() ? "" : " / ") + line;
  }
  return kept;
}

// The fields of "FIELD=VALUE" assignments that the DEVMODE `qvhost
// devmode` shows holds otherwise ("  dmPaperSize       1"): the driver
// took them otherwise than they were set.
std::vector<std::string> TakenOtherwise(const std::vector<std::string>& sets, const std::string& shown) {
  std::vector<std::string> otherwise;
  for (const std::string& set : sets) {
    const size_t eq = set.find('=');
    const std::string field = set.substr(0, eq), value = set.substr(eq + 1);
    const std::string wanted = value == "landscape" ? "2" : value == "portrait" ? "1" : value;
    std::istringstream in(shown);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string name, held;
      if (!(words >> name >> held) || name != field) continue;
      if (held != wanted) otherwise.push_back("--set " + set + ": the driver takes " + field + " " + held);
      break;
    }
  }
  return otherwise;
}

}  // namespace

const std::vector<std::string>& PrintJudge::Languages() {
  static const std::vector<std::string> languages = {"pcl5e", "pclxl", "postscript"};
  return languages;
}

PrintJudge::PrintJudge(std::string host, std::string state, std::string work)
    : host_(std::move(host)), state_(std::move(state)), work_(std::move(work)) {}

std::string PrintJudge::StateFor(int slot, const std::string& language) const {
  // Each command locks its state directory: every case running at the same
  // time, and each of its languages, has a copy of its own.
  const fs::path copy = fs::path(work_) / ("state-" + std::to_string(slot) + "-" + language);
  std::error_code ec;
  if (!fs::exists(copy / ".copied", ec)) {
    fs::remove_all(copy, ec);
    fs::copy(state_, copy, fs::copy_options::recursive, ec);
    std::ofstream(copy / ".copied") << "";
  }
  return copy.string();
}

namespace {

// A gray PNG the interpreter wrote, decoded by libpng (the judge reads the
// renderings with a decoder of its own, not the host's); false when it
// does not decode.
bool DecodeGrayPng(const std::string& png, GrayRaster* side) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return false;
  image.format = PNG_FORMAT_GRAY;
  *side = GrayRaster(static_cast<int>(image.width), static_cast<int>(image.height));
  if (side->pixels.size() != PNG_IMAGE_SIZE(image) ||
      png_image_finish_read(&image, nullptr, side->pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  return true;
}

// A language's job rendered by its interpreter.
RenderedJob Render(const std::string& language, const std::string& bytes, const std::string& base, int dpi) {
  return language == "postscript"
             ? RenderGrayPages(PostScriptInterpreter(), UnwrapPostScriptJob(bytes), base, ".ps", dpi)
             : RenderGrayPages(PclInterpreter(), bytes, base, ".prn", dpi);
}

// Its sides, upright.
std::vector<GrayRaster> RenderSides(const std::string& language, const std::string& bytes, const std::string& base,
                                    int dpi) {
  std::vector<GrayRaster> sides;
  for (const GrayPage& page : Render(language, bytes, base, dpi).pages) sides.push_back(GrayRaster::From(page).Upright());
  return sides;
}

// Its sides rendered at `dpi` times `factor` and averaged down to `dpi`
// (the interpreter averages each square of factor x factor dots), upright;
// none when the interpreter fails or a page cannot be read.
std::vector<GrayRaster> RenderAveragedSides(const std::string& language, const std::string& bytes,
                                            const std::string& base, int dpi, int factor) {
  const bool postscript = language == "postscript";
  const std::string interpreter = postscript ? PostScriptInterpreter() : PclInterpreter();
  const std::string jobPath = base + (postscript ? ".ps" : ".prn"), errorPath = base + ".err";
  const int status =
      RunInterpreterOnJob(interpreter, postscript ? UnwrapPostScriptJob(bytes) : bytes, jobPath, !postscript,
                          "-q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pnggray -r" + std::to_string(dpi * factor) +
                              " -dDownScaleFactor=" + std::to_string(factor) + " -o '" + base + "-%d.png' '" +
                              jobPath + "' >'" + errorPath + "' 2>&1")
          .status;
  std::vector<GrayRaster> sides;
  bool whole = status == 0;
  for (int index = 1;; ++index) {
    const std::string path = base + "-" + std::to_string(index) + ".png";
    if (access(path.c_str(), R_OK) != 0) break;
    const std::string png = ReadText(path);
    std::remove(path.c_str());
    GrayRaster side(0, 0);
    if (!whole || !DecodeGrayPng(png, &side)) {
      whole = false;
      continue;
    }
    sides.push_back(side.Upright());
  }
  std::remove(jobPath.c_str());
  std::remove(errorPath.c_str());
  return whole ? sides : std::vector<GrayRaster>{};
}

}  // namespace

PrintedJob PrintJudge::Print(const JudgeCase& c, const std::string& language, const std::string& directory,
                             const std::string& state, const std::string& devmode) const {
  PrintedJob job;
  job.language = language;
  const std::string base = directory + "/" + language;
  const std::string out = base + ".prn";
  std::vector<std::string> words = {host_, "--state", state, "print", "--page", directory + "/pages.txt",
                                    "--language", language, "--out", out};
  for (const std::string& a : c.options.PrintArgs(devmode)) words.push_back(a);
  const Run printed = RunCommand(words, base + "-host");
  if (printed.status != 0) {
    job.hostError = "qvhost print exits " + std::to_string(printed.status) + ": " + printed.err;
    return job;
  }
  // The lines in which the command says a field went in otherwise than
  // it was set ("--set F=V: the driver takes F W").
  std::istringstream said(printed.out);
  for (std::string line; std::getline(said, line);)
    if (line.rfind("--set ", 0) == 0) job.notes.push_back(line);
  const std::string bytes = ReadText(out);
  RecordJobBytes(c.name + " " + language, bytes);
  const RenderedJob rendered = Render(language, bytes, base + "-render", kDpi);
  job.interpreter = Messages(rendered.errors);
  if (rendered.status != 0 && job.interpreter.empty()) job.interpreter = "exit status " + std::to_string(rendered.status);
  for (const GrayPage& page : rendered.pages) {
    job.sides.push_back(GrayRaster::From(page).Upright());
    job.marks.push_back(PageMarkReader::Read(job.sides.back(), kDpi));
  }
  if (c.clipDpi != 0) job.fineSides = RenderSides(language, bytes, base + "-fine", c.clipDpi);
  job.summary = SideReading::Summary(job.marks);
  return job;
}

JudgeVerdict PrintJudge::Judge(const JudgeCase& c, int slot) const {
  JudgeVerdict verdict;
  const ModelJob model = SheetModel::Expect(c.document, c.options);
  verdict.model = SheetModel::Summary(model);
  const fs::path directory = fs::path(work_) / c.name;
  std::error_code ec;
  fs::remove_all(directory, ec);
  fs::create_directories(directory, ec);
  std::ofstream(directory / "pages.txt", std::ios::binary) << c.document.Text();
  for (const auto& [name, bytes] : c.document.Pictures()) std::ofstream(directory / name, std::ios::binary) << bytes;
  std::string devmode;
  if (c.options.UsesDevmode()) {
    devmode = (directory / "job.dm").string();
    std::vector<std::string> words = {host_, "--state", StateFor(slot, "devmode"), "devmode"};
    for (const std::string& field : c.options.DevmodeSets()) words.push_back("--set"), words.push_back(field);
    words.push_back("--out"), words.push_back(devmode);
    const Run made = RunCommand(words, (directory / "devmode").string());
    if (made.status != 0) {
      verdict.findings.push_back({"", "qvhost devmode exits " + std::to_string(made.status) + ": " + made.err, 0});
      return verdict;
    }
    for (const std::string& taken : TakenOtherwise(c.options.DevmodeSets(), made.out))
      if (taken != c.options.DriverDuplexNote()) verdict.findings.push_back({"", "qvhost devmode: " + taken, 0});
  }
  // The three languages print and render side by side.
  std::vector<std::future<PrintedJob>> running;
  for (const std::string& language : Languages()) {
    const std::string state = StateFor(slot, language);
    running.push_back(std::async(std::launch::async, [this, &c, language, state, &directory, &devmode] {
      return Print(c, language, directory.string(), state, devmode);
    }));
  }
  for (auto& r : running) verdict.jobs.push_back(r.get());
  // The PCL interpreter prints PCL 5e's custom page size (size code 101,
  // the PJL header naming the printer's default paper) on the header's
  // paper: those sides are counted, not read, and the languages are not
  // compared side by side.
  const bool custom = c.options.devmodePaper == 256;
  // The model's sides as the first language's interpreter renders them
  // (its copies made): the sides the languages are compared on.
  std::optional<ModelJob> asRendered;
  for (const PrintedJob& job : verdict.jobs) {
    if (!job.hostError.empty()) {
      verdict.findings.push_back({job.language, job.hostError, 0});
      continue;
    }
    if (!job.interpreter.empty()) verdict.findings.push_back({job.language, "the interpreter says: " + job.interpreter, 0});
    // What the driver took otherwise than the job set it: the printer
    // offers every value the judge sets; only its duplex rule takes a
    // duplex off, as the model expects (JudgeOptions::DriverDuplex).
    for (const std::string& note : job.notes)
      if (note != c.options.DriverDuplexNote()) verdict.findings.push_back({job.language, "qvhost: " + note, 0});
    const JobRequests requests = JobRequests::Read(job.language, ReadText((directory / (job.language + ".prn")).string()));
    SideReading::Check(model, c, job, requests, kDpi, verdict.findings, !(custom && job.language == "pcl5e"));
    if (!asRendered) asRendered = SideReading::AsRendered(model, requests);
  }
  if (custom) return verdict;
  // Large texts that differ at the sheets' resolution are looked at again
  // finer: each language's job rendered once more, when first asked for
  // (PCL 5e's with its soft fonts' hinting left out, as the interpreter
  // leaves out the others': PclUnhintedJob.h).
  // So are sides whose ink differs where pictures lie: rendered finer
  // and averaged down.
  std::vector<std::optional<std::vector<GrayRaster>>> finer(verdict.jobs.size()), averaged(verdict.jobs.size());
  LanguageComparison::Compare(asRendered ? *asRendered : model, c, verdict.jobs, kDpi, verdict.findings,
                              [&](size_t j) -> const std::vector<GrayRaster>* {
                                if (j >= finer.size()) return nullptr;
                                if (!finer[j]) {
                                  const std::string base = (directory / verdict.jobs[j].language).string();
                                  const std::string& language = verdict.jobs[j].language;
                                  const std::string bytes = ReadText(base + ".prn");
                                  finer[j] = RenderSides(language, language == "pcl5e" ? PclJobWithoutHinting(bytes) : bytes,
                                                         base + "-text", LanguageComparison::kTextDpi);
                                }
                                return &*finer[j];
                              },
                              [&](size_t j) -> const std::vector<GrayRaster>* {
                                if (j >= averaged.size()) return nullptr;
                                if (!averaged[j]) {
                                  const std::string base = (directory / verdict.jobs[j].language).string();
                                  averaged[j] = RenderAveragedSides(
                                      verdict.jobs[j].language, ReadText(base + ".prn"), base + "-averaged", kDpi,
                                      LanguageComparison::kPictureDpi / kDpi);
                                }
                                return &*averaged[j];
                              });
  return verdict;
}

std::string JudgeVerdict::Report() const {
  std::string text = "  the model: " + model + "\n";
  for (const PrintedJob& job : jobs)
    text += "  " + job.language + ": " + (job.hostError.empty() ? job.summary : std::string("(no job)")) + "\n";
  // At most a dozen findings a language; the rest counted.
  std::map<std::string, int> told;
  for (const JudgeFinding& f : findings) {
    const std::string language = f.language.empty() ? std::string("all") : f.language;
    if (++told[language] <= 12) text += "  " + language + ": " + f.what + "\n";
  }
  for (const auto& [language, count] : told)
    if (count > 12) text += "  " + language + ": and " + std::to_string(count - 12) + " more\n";
  return text;
}

}  // namespace qvtest
