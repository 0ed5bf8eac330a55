// GDocumentSettings: the job settings a document start brought into a
// peripheral's job section, remembered so that the next document starts
// from its own settings. The section is shared and merged into (by the
// printer, by the generator's own Send), so a setting the document before
// carried would otherwise stay in force for a document that leaves it
// out, and a nested group would mix the two documents' members.
#pragma once

#include <cstdint>
#include <vector>

class GState;

class GDocumentSettings {
 public:
  // Brings the section to the document's settings: every setting the
  // document before brought and this one leaves out goes back to its copy
  // in the defaults (or is taken out when they have none), and every
  // setting this one carries replaces whatever the section holds under its
  // id, whole. The defaults are the section of the same id in the default
  // state. Settings the section got any other way stay. Null settings
  // carry nothing; a null section changes nothing.
  void Start(GState* section, const GState* settings, const GState* defaultState);

 private:
  std::vector<int32_t> brought_;
};
