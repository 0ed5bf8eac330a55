// Conversions between the model's narrow strings (RWCString) and the wide
// strings of the operating-system interface (RWWString), under the C
// runtime's current code page. A text the code page cannot hold is never
// shortened in silence: the conversion says so, and the caller keeps the old
// value, refuses the text with a message, or takes the marked replacement.
#pragma once

#include "rw/RWCString.h"
#include "rw/RWWString.h"

// out = in converted by the C runtime's multibyte-to-wide conversion under
// the current code page; text that is not a valid multibyte sequence gives an
// empty string. Returns 1.
int ToWideString(const RWCString& in, RWWString& out);
// The same, as a value: the narrow text of the settings as the user reads it.
RWWString ToWide(const RWCString& in);

// When no character of in is above 127, out takes the low byte of every
// character (all of them, 0s included); otherwise out is the C runtime's
// wide-to-multibyte conversion under the current code page. Returns 1 when
// out holds the whole text; 0 when a character has no form in the code page,
// and out is then empty.
int ToNarrowString(const RWWString& in, RWCString& out);

// 1 when ToNarrowString keeps every character of text under the current
// code page; 0 when one has no form there.
int IsNarrowable(const RWWString& text);

// As ToNarrowString, but a character without a form in the code page (a
// surrogate pair counting as one) becomes '?' and the rest is kept, as the
// system's own conversion marks it; for names that go on to a peer (a job's
// name in the printer's language) where part of a name is better than none.
// Returns 1 when nothing was replaced, 0 when something was.
int ToNarrowStringReplacing(const RWWString& in, RWCString& out);
