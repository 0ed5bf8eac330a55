/*
 * Shrinks a failing print-judge case by judging smaller copies of it: fewer job options, then
 * trailing chunks of pages, then single page items. A copy is kept when its verdict still shows
 * every (language, kind) pair taken from the first finding's kind. KindOf maps a finding's text to
 * a kind, and Signature collects the pairs of a verdict. Shrink repeats passes until one keeps
 * nothing or the tries run out. AsRow then writes the result as a quoted table row.
 */
#include "support/hostjudge/CaseShrinker.h"

#include <algorithm>
#include <vector>

namespace qvtest {

namespace {

bool Has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The kinds and languages the smaller case must still show: those of the
// first finding, in every language that showed that kind.
std::set<std::pair<std::string, std::string>> Target(const JudgeVerdict& verdict) {
  std::set<std::pair<std::string, std::string>> target;
  if (verdict.findings.empty()) return target;
  // Only the first finding's kind is targeted, so findings of other kinds may vanish as the case
  // shrinks.
  const std::string kind = CaseShrinker::KindOf(verdict.findings.front());
  for (const JudgeFinding& f : verdict.findings)
    if (CaseShrinker::KindOf(f) == kind) target.insert({f.language, kind});
  return target;
}

bool Keeps(const JudgeVerdict& verdict, const std::set<std::pair<std::string, std::string>>& target) {
  // Extra pairs in the smaller case's verdict are allowed; only losing a target pair rejects it.
  const auto signature = CaseShrinker::Signature(verdict);
  return std::all_of(target.begin(), target.end(), [&](const auto& t) { return signature.count(t) != 0; });
}

std::string Quoted(const std::string& s) {
  std::string q = "\"";
  // Quotes and backslashes get a backslash in front; every other character passes unchanged.
  for (char c : s) q += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  return q + "\"";
}

}  // namespace

std::string CaseShrinker::KindOf(const JudgeFinding& f) {
  // Tests run in order and the first match wins: a text holding both "copies" and " shows " is
  // "copies", and one with "the picture" and "the text" is "picture".
  const std::string& w = f.what;
  if (Has(w, "qvhost")) return "host";
  if (Has(w, "interpreter says")) return "interpreter";
  if (Has(w, "ink differs")) return "ink";
  if (Has(w, "header says")) return "header";
  if (Has(w, "fonts, more than")) return "fonts";
  if (Has(w, "has glyphs")) return "glyphs";
  if (Has(w, "sides, not")) return "sides";
  if (Has(w, "the job ends")) return "job-sides";
  if (Has(w, "copies")) return "copies";
  if (Has(w, "duplex asked")) return "duplex";
  if (Has(w, "the paper is")) return "paper";
  if (Has(w, "blank side carries ink")) return "blank";
  if (Has(w, "watermark")) return "watermark";
  if (Has(w, "outside the clip")) return "clip";
  if (Has(w, "the picture")) return "picture";
  if (Has(w, "the text")) return "text";
  if (Has(w, "is turned")) return "turn";
  if (Has(w, "lands at")) return "place";
  if (Has(w, "prints at")) return "scale";
  if (Has(w, " shows ") || Has(w, "pages printed")) return "pages";
  return "other";
}

std::set<std::pair<std::string, std::string>> CaseShrinker::Signature(const JudgeVerdict& verdict) {
  std::set<std::pair<std::string, std::string>> s;
  for (const JudgeFinding& f : verdict.findings) s.insert({f.language, KindOf(f)});
  return s;
}

JudgeCase CaseShrinker::Shrink(const JudgeCase& failing, const JudgeVerdict& verdict, const Judging& judge, int tries) {
  const auto target = Target(verdict);
  JudgeCase best = failing;
  // With no findings there is nothing to keep, so the case comes back unchanged.
  if (target.empty()) return best;
  auto attempt = [&](const JudgeCase& smaller) {
    // Each judged case uses one try, whether it is kept or not; at zero, attempts fail without
    // judging.
    if (tries <= 0) return false;
    --tries;
    if (!Keeps(judge(smaller), target)) return false;
    best = smaller;
    return true;
  };
  bool progress = true;
  // Every removal is tried against the latest best, and any kept case earns another full pass.
  while (progress && tries > 0) {
    progress = false;
    // Options, one feature at a time.
    for (const std::string& feature : best.options.Features()) {
      JudgeCase smaller = best;
      smaller.options = best.options.Without(feature);
      if (attempt(smaller)) progress = true;
    }
    // Pages: halves, then quarters, ..., then one at a time, from the last.
    for (size_t chunk = std::max<size_t>(1, best.document.pages().size() / 2);; chunk /= 2) {
      size_t at = best.document.pages().size();
      // The document never drops below one page. Example: 5 pages, chunk 2: pages 3–4 go (3 left),
      // then 1–2 (1 left); with chunk 1 nothing more is tried.
      while (at >= chunk && best.document.pages().size() > chunk) {
        JudgeCase smaller = best;
        auto& pages = smaller.document.pages();
        pages.erase(pages.begin() + static_cast<long>(at - chunk), pages.begin() + static_cast<long>(at));
        if (attempt(smaller)) progress = true;
        // Steps left past the chunk just tried; after a kept removal best is shorter, so min keeps
        // `at` inside it.
        at = std::min(at - chunk, best.document.pages().size());
      }
      if (chunk <= 1) break;
    }
    // Items of each page, one at a time from the last.
    for (size_t p = 0; p < best.document.pages().size(); ++p) {
      for (size_t i = best.document.pages()[p].items.size(); i-- > 0;) {
        // Guards against indices beyond the current best after earlier removals on this page.
        if (i >= best.document.pages()[p].items.size()) continue;
        JudgeCase smaller = best;
        auto& items = smaller.document.pages()[p].items;
        items.erase(items.begin() + static_cast<long>(i));
        if (attempt(smaller)) progress = true;
      }
    }
  }
  return best;
}

std::string CaseShrinker::AsRow(const JudgeCase& c, const std::string& sides) {
  // The page lines go into a raw string delimited by "pages", so they are pasted unescaped.
  std::string row = "    {.name = " + Quoted(c.name) + ",\n     .pages = R\"pages(" + c.document.Lines() + ")pages\",\n";
  row += "     .options = {";
  const std::vector<std::string> args = c.options.Args();
  for (size_t i = 0; i < args.size(); ++i) row += (i ? ", " : "") + Quoted(args[i]);
  row += "},\n     .sides = " + Quoted(sides) + "},\n";
  return row;
}

}  // namespace qvtest
