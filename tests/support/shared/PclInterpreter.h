// The independent PCL interpreter (gpcl6, in the shared tools beside the
// checkout) as a judge of what the generators write: it renders a job to
// gray pages, and the tests look at the errors it reports, the pages and
// their pixels.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/shared/Judge.h"

#ifndef QV_GPCL6
#define QV_GPCL6 ""
#endif

namespace qvtest {

// Said by a test that cannot find the interpreter: without it the output
// goes unjudged, which is a failure, not a pass.
inline constexpr const char* kNoInterpreter =
    "the PCL interpreter (gpcl6) is not at ../shared/tools/pcl; set QV_GPCL6 to its path";

// The interpreter: QV_GPCL6 in the environment, else the one the build found;
// empty when neither can be run.
inline std::string PclInterpreter() {
  const char* set = std::getenv("QV_GPCL6");
  const std::string path = set != nullptr && *set != '\0' ? set : QV_GPCL6;
  return !path.empty() && access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// The longest one run of an interpreter (gpcl6 or Ghostscript) may take, in
// seconds: generous, so that it never ends a sound job on a slow or busy
// machine, yet a job that makes the interpreter spin is reported as a
// finding of its case instead of stalling the run. QV_INTERPRETER_SECONDS
// sets another (a test of the limit itself).
inline int InterpreterSeconds() {
  constexpr int kSeconds = 300;
  const char* set = std::getenv("QV_INTERPRETER_SECONDS");
  const int seconds = set != nullptr ? std::atoi(set) : 0;
  return seconds > 0 ? seconds : kSeconds;
}

// What an interpreter's run came to: the shell's status (std::system),
// whether the time limit ended it, and how many of a PCL job's fractional
// polylines were rounded to whole units for a second run
// (RunInterpreterOnJob).
struct InterpreterRun {
  int status = -1;
  bool timedOut = false;
  int polylinesRounded = 0;
};

// What a judge says of a run the limit ended.
inline std::string DidNotFinish(int seconds) {
  return "the interpreter did not finish in " + std::to_string(seconds) + " s";
}

// Runs the interpreter with the arguments (quoted for the shell,
// redirections included) under the time limit: `timeout` ends it (TERM,
// then KILL ten seconds later) when the limit runs out. Every render the
// tests run goes through here.
inline InterpreterRun RunInterpreter(const std::string& interpreter, const std::string& arguments,
                                     int seconds = InterpreterSeconds()) {
  const std::string command =
      "timeout -k 10 " + std::to_string(seconds) + " '" + interpreter + "' " + arguments;
  InterpreterRun run;
  run.status = std::system(command.c_str());
  // timeout exits 124 when its TERM ended the command, 137 after the KILL.
  run.timedOut = run.status != -1 && WIFEXITED(run.status) &&
                 (WEXITSTATUS(run.status) == 124 || WEXITSTATUS(run.status) == 137);
  return run;
}

// The job with each polyline-encoded GL/2 instruction that carries
// fractional coordinates ("PE>" and its count of fraction bits, then
// relative moves in base 64) written in whole units: each point rounded
// from its exact place, so at most half a unit off and without drift.
// Anything else (other flags, bytes out of the encoding's ranges) is left
// as it is. `rewritten` counts the instructions changed.
inline std::string PolylinesInWholeUnits(const std::string& job, int* rewritten = nullptr) {
  const auto decode = [](const std::string& body, std::vector<int64_t>& values) {
    int64_t value = 0, weight = 1;
    for (unsigned char c : body) {
      if (c >= 63 && c <= 126) {
        value += (c - 63) * weight;
        weight *= 64;
      } else if (c >= 191 && c <= 254) {
        value += (c - 191) * weight;
        values.push_back((value & 1) != 0 ? -(value >> 1) : value >> 1);
        value = 0;
        weight = 1;
      } else {
        return false;
      }
      if (weight > (int64_t{1} << 36)) return false;
    }
    return value == 0 && weight == 1;
  };
  const auto encode = [](int64_t v, std::string& out) {
    uint64_t folded = (static_cast<uint64_t>(v < 0 ? -v : v) << 1) | (v < 0 ? 1 : 0);
    while (folded >= 64) {
      out += static_cast<char>(63 + (folded & 63));
      folded >>= 6;
    }
    out += static_cast<char>(191 + folded);
  };
  std::string out;
  size_t from = 0;
  int count = 0;
  for (size_t at = job.find("PE>"); at != std::string::npos; at = job.find("PE>", at + 3)) {
    const size_t end = job.find(';', at + 3);
    if (end == std::string::npos) break;
    std::vector<int64_t> values;
    if (!decode(job.substr(at + 3, end - at - 3), values) || values.size() < 3 || values.size() % 2 == 0 ||
        values[0] < 0 || values[0] > 16)
      continue;
    const double unit = std::ldexp(1.0, static_cast<int>(-values[0]));
    std::string body;
    double exactX = 0, exactY = 0;
    int64_t atX = 0, atY = 0;
    for (size_t i = 1; i + 1 < values.size(); i += 2) {
      exactX += static_cast<double>(values[i]) * unit;
      exactY += static_cast<double>(values[i + 1]) * unit;
      const int64_t toX = std::llround(exactX), toY = std::llround(exactY);
      encode(toX - atX, body);
      encode(toY - atY, body);
      atX = toX;
      atY = toY;
    }
    out.append(job, from, at - from);
    out += "PE" + body;
    from = end;
    at = end - 2;
    ++count;
  }
  out.append(job, from, std::string::npos);
  if (rewritten != nullptr) *rewritten = count;
  return out;
}

// Writes the job to jobPath and runs the interpreter with the arguments
// (which name jobPath) under the time limit. The PCL interpreter loops,
// reading no further, on some sound jobs with fractional polylines (the
// same jobs with those polylines in whole units finish in a moment): when
// the limit ends a PCL job's run, the job is run once more with its
// fractional polylines rounded to whole units (PolylinesInWholeUnits), at
// most half a dot off, and the run says how many it rounded. A sound job
// takes the interpreter a few seconds, so a job that holds fractional
// polylines is given 30 s (or the limit, if shorter) before it is run
// again: a looping job costs half a minute, not the whole limit.
inline InterpreterRun RunInterpreterOnJob(const std::string& interpreter, const std::string& job,
                                          const std::string& jobPath, bool pcl, const std::string& arguments,
                                          int seconds = InterpreterSeconds()) {
  constexpr int kFractionalSeconds = 30;
  std::ofstream(jobPath, std::ios::binary | std::ios::trunc) << job;
  // Only a job with polylines the rewriting takes gets the shorter first
  // limit (bytes of a font or an image that merely read "PE>" do not).
  int rounded = 0;
  const std::string whole = pcl ? PolylinesInWholeUnits(job, &rounded) : std::string();
  InterpreterRun run = RunInterpreter(interpreter, arguments, rounded > 0 ? std::min(seconds, kFractionalSeconds) : seconds);
  if (!run.timedOut || rounded == 0) return run;
  std::ofstream(jobPath, std::ios::binary | std::ios::trunc) << whole;
  run = RunInterpreter(interpreter, arguments, seconds);
  run.polylinesRounded = rounded;
  std::fprintf(stderr, "%s: the PCL interpreter did not finish in %d s; run again with %d fractional polylines "
                       "in whole units: %s\n",
               jobPath.c_str(), std::min(seconds, kFractionalSeconds), rounded, run.timedOut ? "did not finish either" : "finished");
  return run;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One rendered page: a binary gray image ("P5", width, height, 255, one
// byte a pixel, 0 black).
struct GrayPage {
  std::string image;  // the whole file
  int width = 0;
  int height = 0;
  size_t pixels = 0;  // offset of the first pixel in image

  explicit GrayPage(std::string file) : image(std::move(file)) {
    size_t at = 0;
    int fields[3] = {};  // width, height, maximum value
    int count = 0;
    while (count < 3 && at < image.size()) {
      const unsigned char c = static_cast<unsigned char>(image[at]);
      if (c == '#') {
        at = image.find('\n', at);
        if (at == std::string::npos) return;
      } else if (std::isdigit(c)) {
        int value = 0;
        while (at < image.size() && std::isdigit(static_cast<unsigned char>(image[at])))
          value = value * 10 + (image[at++] - '0');
        fields[count++] = value;
        continue;
      } else if (c == 'P' && count == 0 && at + 1 < image.size() && image[at + 1] == '5') {
        ++at;  // the magic's digit is not a field
      }
      ++at;
    }
    if (count < 3 || at >= image.size()) return;
    width = fields[0];
    height = fields[1];
    pixels = at + 1;  // one white-space byte after the maximum value
    if (image.size() - pixels < static_cast<size_t>(width) * static_cast<size_t>(height)) width = height = 0;
  }

  // The gray value at (x, y); 255 (white) outside the page.
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    return static_cast<unsigned char>(image[pixels + static_cast<size_t>(y) * width + x]);
  }
  bool Dark(int x, int y) const { return At(x, y) < 128; }

  size_t DarkPixels() const {
    size_t dark = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) dark += Dark(x, y) ? 1 : 0;
    return dark;
  }

  // The dark blobs (8-connected) of the area [left, right) x [top, bottom).
  int BlobsIn(int left, int top, int right, int bottom) const {
    std::vector<char> seen(static_cast<size_t>(width) * height, 0);
    int blobs = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        if (!Dark(x, y) || seen[static_cast<size_t>(y) * width + x]) continue;
        ++blobs;
        std::vector<std::pair<int, int>> stack = {{x, y}};
        seen[static_cast<size_t>(y) * width + x] = 1;
        while (!stack.empty()) {
          const auto [px, py] = stack.back();
          stack.pop_back();
          const int next[8][2] = {{px + 1, py},     {px - 1, py},     {px, py + 1},     {px, py - 1},
                                  {px + 1, py + 1}, {px - 1, py - 1}, {px - 1, py + 1}, {px + 1, py - 1}};
          for (const auto& n : next) {
            if (n[0] < left || n[0] >= right || n[1] < top || n[1] >= bottom || !Dark(n[0], n[1])) continue;
            char& mark = seen[static_cast<size_t>(n[1]) * width + n[0]];
            if (mark == 0) {
              mark = 1;
              stack.emplace_back(n[0], n[1]);
            }
          }
        }
      }
    return blobs;
  }
};

// A sheet rendered wider than high (an interpreter that turns the page
// device for a turned page) as the sheet is fed: turned a quarter
// clockwise; a sheet higher than wide as it is.
inline GrayPage UprightSheet(const GrayPage& page) {
  if (page.width <= page.height) return page;
  std::string file = "P5\n" + std::to_string(page.height) + " " + std::to_string(page.width) + "\n255\n";
  const size_t header = file.size();
  file.resize(header + static_cast<size_t>(page.width) * page.height);
  for (int y = 0; y < page.width; ++y)
    for (int x = 0; x < page.height; ++x)
      file[header + static_cast<size_t>(y) * page.height + x] = static_cast<char>(page.At(page.width - 1 - y, x));
  return GrayPage(file);
}

struct RenderedJob {
  int status = -1;
  std::string errors;  // what the interpreter said
  std::vector<GrayPage> pages;
};

// Runs an interpreter that takes Ghostscript's options on the job (written
// to a file with the extension given) and collects its gray pages at the
// resolution given (dots per inch) and what it said.
inline RenderedJob RenderGrayPages(const std::string& interpreter, const std::string& job, const std::string& base,
                                   const std::string& extension, int resolution) {
  const std::string jobPath = base + extension;
  const std::string errorPath = base + ".err";
  const int seconds = InterpreterSeconds();
  const InterpreterRun run = RunInterpreterOnJob(interpreter, job, jobPath, extension != ".ps",
                                                 "-q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r" +
                                                     std::to_string(resolution) + " -o '" + base + "-%d.pgm' '" +
                                                     jobPath + "' >'" + errorPath + "' 2>&1",
                                                 seconds);
  RenderedJob rendered;
  rendered.status = run.status;
  rendered.errors = ReadWholeFile(errorPath);
  if (run.timedOut) rendered.errors = DidNotFinish(seconds) + "\n" + rendered.errors;
  for (int page = 1;; ++page) {
    const std::string pagePath = base + "-" + std::to_string(page) + ".pgm";
    if (access(pagePath.c_str(), R_OK) != 0) break;
    rendered.pages.emplace_back(ReadWholeFile(pagePath));
    std::remove(pagePath.c_str());
  }
  std::remove(jobPath.c_str());
  std::remove(errorPath.c_str());
  return rendered;
}

// Renders the job to gray pages at the resolution given (dots per inch).
inline RenderedJob RenderPcl(const std::string& interpreter, const std::string& job, const std::string& name,
                             int resolution) {
  return RenderGrayPages(interpreter, job, ::testing::TempDir() + "qv_pcl_" + std::to_string(getpid()) + "_" + name,
                         ".prn", resolution);
}

// Writes the job's pages as colour PNG files (path with "%d" for the page
// number) for a person to look at; true when the interpreter succeeded.
inline bool WritePclPng(const std::string& interpreter, const std::string& job, const std::string& path,
                        int resolution) {
  const std::string jobPath = path + ".prn";
  std::ofstream(jobPath, std::ios::binary) << job;
  const bool ok = RunInterpreter(interpreter, "-q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r" +
                                                  std::to_string(resolution) + " -o '" + path + "' '" + jobPath +
                                                  "' >/dev/null 2>&1")
                      .status == 0;
  std::remove(jobPath.c_str());
  return ok;
}

}  // namespace qvtest
