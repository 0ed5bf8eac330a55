// The calls of the process-wide class factory (rw/RWFactory.h): register
// and remove classes, create an object by its class id or string id, and
// translate between the two ids. Apart from the factory's table, so that
// the persistence that reads objects back sees these calls and not the
// collection the table is made of (whose own persistence is built on it).
#pragma once

#include "rw/RWCollectable.h"
#include "rw/RWStringID.h"

// Creates a new default-constructed object of one class.
typedef RWCollectable* (*RWUserCreator)();

// Registers the class with the factory, making the factory when there is
// none. A second registration of an id or string id is ignored.
void RWFactoryAddClass(RWUserCreator create, RWClassID id, const RWStringID& stringId);
// Registers a class without a string id of its own under "No_RWStringID".
void RWFactoryAddClassId(RWUserCreator create, RWClassID id);
// Each removes one entry; when the factory is left empty it is destroyed
// and the collections' small-block cache is released.
void RWFactoryRemoveClassId(RWClassID id);
void RWFactoryRemoveStringId(const RWStringID& stringId);

// A new object of the registered class (the caller owns it), or null when
// the class is not registered.
RWCollectable* RWFactoryCreate(RWClassID id);
RWCollectable* RWFactoryCreateByStringId(const RWStringID& stringId);
// The registered string id, or "NoID" when the class or the factory does
// not exist.
RWStringID RWFactoryStringIdOf(RWClassID id);
// The registered class id, or 0x8000 when the string is not registered or
// there is no factory.
RWClassID RWFactoryClassIdOf(const RWStringID& stringId);
// Whether the factory exists now (it is made by the first registration and
// destroyed with its last entry).
bool RWFactoryExists();
