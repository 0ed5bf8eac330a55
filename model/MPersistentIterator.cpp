/*
 * Defines the iterator interface's destructor and the null iterator used by objects without
 * children: it never stands on an element, so both advances return 0 and every other call does
 * nothing.
 */
#include "model/MPersistentIterator.h"

#include "model/GCountedPtr.h"

MPersistentIterator::~MPersistentIterator() = default;

// ---- MPersistentNullIterator ----

MPersistentNullIterator::~MPersistentNullIterator() = default;
MPersistentObject* MPersistentNullIterator::Current() { return nullptr; }
void MPersistentNullIterator::ReplaceCurrent(MPersistentObject*) {}
// Returning 0 at once ends a caller's Advance loop before it ever reads Current.
int MPersistentNullIterator::Advance() { return 0; }
void MPersistentNullIterator::Reset() {}
void MPersistentNullIterator::CurrentHandle(GCountedRef& out) { out.Assign(GCountedRef()); }
void MPersistentNullIterator::RemoveCurrent() {}
void MPersistentNullIterator::ReplaceCurrentHandle(const GCountedRef&) {}
int MPersistentNullIterator::AdvanceHandle() { return 0; }
