// GNextFontFaceKey: the process-wide counter that gives every font face its
// key, by which a stored face handle finds its face again in the job's font
// database. A face takes its key when it is made, and the database hands
// keys out through the same counter, so the face needs nothing of the
// database.
#pragma once

#include <cstdint>

// The next face key; never 0, which stands for no face.
uint32_t GNextFontFaceKey();
