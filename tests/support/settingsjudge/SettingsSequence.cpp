/*
 * Reads and writes the one-line text form of a settings sequence. Parse cuts the text at
 * semicolons outside quotes, splits each part into words and takes the first word as the verb. The
 * verbs codec, printer, other and library fill the set-up fields wherever they appear, a repeated
 * codec or printer keeps the last one, and library lines accumulate. Any verb in kVerbs becomes a
 * step that keeps its remaining words raw, for Get to read later. Text writes the set-up parts
 * first and then the steps, quoting words through SettingsWord.
 */
#include "support/settingsjudge/SettingsSequence.h"

#include <set>

namespace qvtest {

namespace {

// The verbs taken as steps. The set-up verbs are tested before this set is consulted.
const std::set<std::string> kVerbs = {"new", "app", "private", "doc", "device", "store", "print", "look", "reload",
                                     "hand", "upgrade", "relibrary"};

// The steps of a text: split at semicolons outside quotes.
std::vector<std::string> SplitSteps(const std::string& text) {
  std::vector<std::string> steps;
  std::string current;
  bool quoted = false;
  for (char c : text) {
    // The quote character is kept in the part so that SettingsWords can later strip it and group
    // the quoted blanks into one word.
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      steps.push_back(current);
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  // The last part is kept even when empty, so "a;b;" gives "a", "b" and "", and Parse skips the
  // blank part.
  steps.push_back(current);
  return steps;
}

}  // namespace

std::vector<std::string> SettingsWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // "any" records that a word has begun, so a quoted "" yields an empty word while a run of blanks
  // yields nothing.
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      any = true;
      continue;
    }
    // A backslash escapes only inside quotes, so "a\"b" gives a"b. Outside quotes, or as the last
    // character, the backslash is kept literally.
    if (c == '\\' && quoted && i + 1 < text.size()) {
      word.push_back(text[++i]);
      continue;
    }
    if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
      continue;
    }
    word.push_back(c);
    any = true;
  }
  // An unclosed quote simply runs to the end of the text.
  if (any) words.push_back(word);
  return words;
}

std::string SettingsWord(const std::string& word) {
  // Words are quoted when empty or when they hold a blank, tab, semicolon, quote or backslash. For
  // example, a b is written "a b", and an empty word is written "" so that it reads back as an
  // empty word.
  if (!word.empty() && word.find_first_of(" \t;\"\\") == std::string::npos) return word;
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

std::string SettingsStep::Get(const std::string& key, const std::string& fallback) const {
  for (const std::string& w : words)
    if (w.size() > key.size() && w.compare(0, key.size(), key) == 0 && w[key.size()] == '=') return w.substr(key.size() + 1);
  return fallback;
}

std::string SettingsStep::Text() const {
  std::string text = verb;
  for (const std::string& w : words) text += " " + SettingsWord(w);
  return text;
}

std::string SettingsSequence::Text() const {
  std::vector<std::string> parts;
  // Codec 0 is the default and is left out, just as an empty printer is.
  if (codec != 0) parts.push_back("codec " + std::to_string(codec));
  if (!printer.empty()) parts.push_back("printer " + SettingsWord(printer));
  if (!other.empty()) {
    std::string text = "other " + SettingsWord(other);
    for (const std::string& w : otherConfig) text += " " + SettingsWord(w);
    parts.push_back(text);
  }
  for (const LibraryFeature& f : library)
    parts.push_back("library " + SettingsWord(f.path + "=" + f.option) + (f.locked ? " locked" : ""));
  for (const SettingsStep& s : steps) parts.push_back(s.Text());
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : "; ") + p;
  return text;
}

bool SettingsSequence::Parse(const std::string& text, SettingsSequence* out, std::string* why) {
  *out = SettingsSequence();
  for (const std::string& part : SplitSteps(text)) {
    std::vector<std::string> words = SettingsWords(part);
    if (words.empty()) continue;
    const std::string verb = words.front();
    words.erase(words.begin());
    if (verb == "codec") {
      if (words.size() != 1 || (words[0] != "0" && words[0] != "1")) return *why = "codec 0 or codec 1", false;
      out->codec = words[0] == "1" ? 1 : 0;
    } else if (verb == "printer") {
      if (words.size() != 1 || words[0].empty()) return *why = "printer NAME: " + part, false;
      out->printer = words[0];
    } else if (verb == "other") {
      if (words.empty() || words[0].empty()) return *why = "other NAME [CONTROL=VALUE...]: " + part, false;
      out->other = words[0];
      out->otherConfig.assign(words.begin() + 1, words.end());
    } else if (verb == "library") {
      // Only the first '=' splits path from option, so an option text may itself contain '='. The
      // only second word accepted is "locked".
      const size_t eq = words.empty() ? std::string::npos : words[0].find('=');
      if (eq == std::string::npos || words.size() > 2 || (words.size() == 2 && words[1] != "locked"))
        return *why = "library PATH=OPTION [locked]: " + part, false;
      out->library.push_back({words[0].substr(0, eq), words[0].substr(eq + 1), words.size() == 2});
    } else if (kVerbs.count(verb) != 0) {
      out->steps.push_back({verb, words});
    } else {
      *why = "no such step: " + verb;
      return false;
    }
  }
  return true;
}

}  // namespace qvtest
