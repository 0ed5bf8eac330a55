// GJobName: the name under which a job is announced to the printer, made
// from the document name (its path and an application's title prefix cut
// off), the default job name or a time stamp; for job storage the stored
// job's id; at most 16 characters, printable upper-case ASCII, or with the
// Unicode user-name mode the characters of the printer's display table,
// sent as at most 48 bytes of UTF-8. Also the UTF-16 to UTF-8 encoding it
// sends the name with.
#pragma once

#include <cstdint>

#include "rw/RWCString.h"
#include "rw/RWWString.h"

class GDriverInstance;
class MPersistentObject;

class GJobName {
 public:
  // The job name (wide) and the job text sent with it.
  struct Result {
    RWWString name;
    RWCString text;
  };

  // The name for documentName under the job group's settings; instance
  // answers the printer data (the job-storage id) and the printer
  // configuration (the display table). Either may be null.
  static Result Build(GDriverInstance* instance, MPersistentObject* job, const RWWString& documentName);

  // UTF-16 to UTF-8 between the cursors; 0 done, 2 output full, 3 bad
  // surrogate (not lenient).
  static int EncodeUtf8(const char16_t* wide, const char16_t* wideEnd, uint8_t* bytes, uint8_t* bytesEnd,
                        int lenient);
  static uint16_t Utf8Length(const char16_t* wide, const char16_t* end);
};
