/*
 * Makes a failing settings sequence small by a greedy search. Smaller lists every candidate that
 * is one reduction away from a sequence. Shrink judges those candidates in order and keeps the
 * first whose verdict still shows a finding of the signature, then starts again from it. It stops
 * when a whole round finds nothing or the tries run out. SignatureOf builds the (kind, subject)
 * set that Shows checks against, and AsRow turns the result into an escaped table row.
 */
#include "support/settingsjudge/SettingsShrinker.h"

#include <algorithm>

namespace qvtest {

namespace {

// True as soon as one finding that `counts` accepts has its (kind, subject) pair in the signature.
// A finding of the same kind about another subject does not keep a candidate.
bool Shows(const SettingsVerdict& verdict, const SettingsShrinker::Signature& signature,
           const std::function<bool(const SettingsFinding&)>& counts) {
  for (const SettingsFinding& f : verdict.findings)
    if (counts(f) && signature.count({f.kind, f.subject}) != 0) return true;
  return false;
}

// Every sequence one reduction smaller, the larger reductions first.
std::vector<SettingsSequence> Smaller(const SettingsSequence& s) {
  std::vector<SettingsSequence> smaller;
  // `i-- > 0` walks the indices from size-1 down to 0 without the size_t wrapping, so an empty
  // step list yields no candidates here.
  for (size_t i = s.steps.size(); i-- > 0;) {
    SettingsSequence t = s;
    t.steps.erase(t.steps.begin() + static_cast<std::ptrdiff_t>(i));
    smaller.push_back(t);
  }
  // Clearing the whole library is offered before dropping single features, so a single judged try
  // can remove every feature at once.
  if (!s.library.empty()) {
    SettingsSequence none = s;
    none.library.clear();
    smaller.push_back(none);
  }
  for (size_t i = s.library.size(); i-- > 0;) {
    SettingsSequence t = s;
    t.library.erase(t.library.begin() + static_cast<std::ptrdiff_t>(i));
    smaller.push_back(t);
    // A locked feature also yields a candidate that keeps the feature but unlocks it.
    if (s.library[i].locked) {
      t = s;
      t.library[i].locked = false;
      smaller.push_back(t);
    }
  }
  if (!s.printer.empty()) {
    SettingsSequence t = s;
    t.printer.clear();
    smaller.push_back(t);
  }
  if (!s.other.empty()) {
    // The second printer goes with the last step handed to it.
    const bool handed = std::any_of(s.steps.begin(), s.steps.end(), [](const SettingsStep& step) { return step.verb == "hand"; });
    // The second printer and its config are dropped together, and only when no step has the verb
    // "hand".
    if (!handed) {
      SettingsSequence t = s;
      t.other.clear();
      t.otherConfig.clear();
      smaller.push_back(t);
    }
    if (s.other != "Back Office") {
      SettingsSequence t = s;
      t.other = "Back Office";
      smaller.push_back(t);
    }
    for (size_t i = s.otherConfig.size(); i-- > 0;) {
      SettingsSequence t = s;
      t.otherConfig.erase(t.otherConfig.begin() + static_cast<std::ptrdiff_t>(i));
      smaller.push_back(t);
    }
  }
  if (s.codec != 0) {
    SettingsSequence t = s;
    t.codec = 0;
    smaller.push_back(t);
  }
  for (size_t i = 0; i < s.steps.size(); ++i) {
    // Words are removed only from "app" steps with at least two words and from "upgrade" steps of
    // any length. An "app" step with a single word keeps it.
    if ((s.steps[i].verb != "app" || s.steps[i].words.size() < 2) && s.steps[i].verb != "upgrade") continue;
    for (size_t w = 0; w < s.steps[i].words.size(); ++w) {
      SettingsSequence t = s;
      t.steps[i].words.erase(t.steps[i].words.begin() + static_cast<std::ptrdiff_t>(w));
      smaller.push_back(t);
    }
  }
  return smaller;
}

}  // namespace

SettingsShrinker::Signature SettingsShrinker::SignatureOf(const std::vector<SettingsFinding>& findings,
                                                          const std::function<bool(const SettingsFinding&)>& counts) {
  Signature signature;
  for (const SettingsFinding& f : findings)
    if (counts(f)) signature.insert({f.kind, f.subject});
  return signature;
}

SettingsSequence SettingsShrinker::Shrink(const SettingsSequence& failing, const SettingsVerdict& verdict,
                                          const Signature& signature,
                                          const std::function<bool(const SettingsFinding&)>& counts, const Judging& judge,
                                          int tries) {
  SettingsSequence best = failing;
  // The judge stops at the step that failed: what comes after it is not
  // needed.
  if (verdict.stepsRun > 0 && static_cast<size_t>(verdict.stepsRun) < best.steps.size())
    best.steps.resize(static_cast<size_t>(verdict.stepsRun));
  bool progress = true;
  // `tries` counts judged candidates across all rounds. With tries 0 the failing sequence comes
  // back trimmed to stepsRun only. With tries 3 and five candidates in the first round, at most
  // three are judged.
  while (progress && tries > 0) {
    progress = false;
    for (const SettingsSequence& candidate : Smaller(best)) {
      if (tries-- <= 0) break;
      const SettingsVerdict v = judge(candidate);
      // A candidate whose verdict lost every signature finding is skipped, even if it shows other
      // findings.
      if (!Shows(v, signature, counts)) continue;
      best = candidate;
      // The new best is trimmed to the steps its own verdict ran, as the failing sequence was at
      // the start.
      if (v.stepsRun > 0 && static_cast<size_t>(v.stepsRun) < best.steps.size()) best.steps.resize(static_cast<size_t>(v.stepsRun));
      progress = true;
      // Restarting from the new best means its own smaller candidates are tried before any
      // remaining ones of the old round.
      break;
    }
  }
  return best;
}

std::string SettingsShrinker::AsRow(const std::string& name, const SettingsSequence& s, const std::string& mark) {
  std::string text;
  for (char c : s.Text()) {
    // Quotes and backslashes are escaped for a C++ string literal, so a"b becomes a\"b.
    if (c == '"' || c == '\\') text.push_back('\\');
    text.push_back(c);
  }
  // With name "x", text "t" and an empty mark the row reads {"x", "t", {}}, and a mark "m" gives
  // {"x", "t", {"m"}}.
  return "{\"" + name + "\", \"" + text + "\", {" + (mark.empty() ? "" : "\"" + mark + "\"") + "}},";
}

}  // namespace qvtest
