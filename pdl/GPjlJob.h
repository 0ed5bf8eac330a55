// GPjlJob: what the lines of one job's PJL header are made from (the job
// settings, the PJL peripheral's configuration, the document start), and
// the readers of a setting that the table of lines (GPjlSettingsTable) and
// the groups of lines (GPjlLineGroups) share.
#pragma once

#include <cstdint>

class GConfiguration;
class GDocumentStart;
class GState;
class MPersistentObject;
class RWCString;

struct GPjlJob {
  GState* settings = nullptr;                // the job settings section (246)
  GConfiguration* configuration = nullptr;   // the PJL peripheral's configuration, if any
  GDocumentStart* command = nullptr;         // the document start, if any

  // A value attribute's value; false when absent.
  static bool FindValue(MPersistentObject* in, int32_t id, int16_t& value);
  // A string attribute's text; null when absent.
  static const RWCString* FindText(MPersistentObject* in, int32_t id);
};
