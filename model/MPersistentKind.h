// MPersistentKind: the four class operations every concrete model class
// answers the same way: a default object and a copy of its own class, its
// class id, and whether it is or derives from a class. QV_PERSISTENT_KIND
// declares them in the class body (the copies keep their own type, so a
// caller of GMedia::Clone gets a GMedia*), QV_PERSISTENT_KIND_DEFINE
// defines them in the source file from the class id and the base class.
// An abstract class states only its id and base (QV_PERSISTENT_ID). A class
// whose default object is made with arguments names them in
// QV_PERSISTENT_KIND_DEFINE_MADE_WITH.
//
// A concrete class also states what its walks of the tree do, for the
// search index and the walks that read every object (MWalkTraits): its
// FindById is the leaf's (MPersistentObject's, which finds nothing below
// the object) when no class between MPersistentObject and it declares
// FindById; its CreateIterator yields nothing when the one it runs is
// MPersistentObject's or GAttribute's. Both hold only for objects of
// exactly that class, so that a class derived without the macro counts as
// one with a search and children of its own.
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

class GAttribute;
class MPersistentIterator;
class MPersistentObject;

namespace MWalkTraits {
// FindById finds nothing below the object.
inline constexpr uint32_t kFindsOnlyItself = 1;
// CreateIterator yields no child.
inline constexpr uint32_t kHasNoChildren = 2;

template <typename Class>
uint32_t Of(const Class* object) {
  using Find = decltype(&Class::FindById);
  using Iterate = decltype(&Class::CreateIterator);
  constexpr uint32_t traits =
      (std::is_same_v<Find, MPersistentObject* (MPersistentObject::*)(const int32_t&)> ? kFindsOnlyItself : 0) |
      (std::is_same_v<Iterate, MPersistentIterator* (MPersistentObject::*)()> ||
               std::is_same_v<Iterate, MPersistentIterator* (GAttribute::*)()>
           ? kHasNoChildren
           : 0);
  return typeid(*object) == typeid(Class) ? traits : 0;
}
}  // namespace MWalkTraits

#define QV_PERSISTENT_ID()                            \
  RWClassID ClassId() const override;                 \
  int DerivesFrom(RWClassID classId) const override

#define QV_PERSISTENT_KIND(Class)                     \
  Class* CreateSameKind() const override;             \
  Class* Clone() const override;                      \
  uint32_t WalkTraits() const override;               \
  QV_PERSISTENT_ID()

#define QV_PERSISTENT_ID_DEFINE(Class, Base, Id)                                                 \
  RWClassID Class::ClassId() const { return Id; }                                                \
  int Class::DerivesFrom(RWClassID classId) const { return classId == Id || Base::DerivesFrom(classId); }

#define QV_PERSISTENT_KIND_DEFINE(Class, Base, Id)                    \
  Class* Class::CreateSameKind() const { return new Class; }          \
  Class* Class::Clone() const { return new Class(*this); }            \
  uint32_t Class::WalkTraits() const { return MWalkTraits::Of(this); } \
  QV_PERSISTENT_ID_DEFINE(Class, Base, Id)

#define QV_PERSISTENT_KIND_DEFINE_MADE_WITH(Class, Base, Id, ...)      \
  Class* Class::CreateSameKind() const { return new Class(__VA_ARGS__); } \
  Class* Class::Clone() const { return new Class(*this); }          \
  uint32_t Class::WalkTraits() const { return MWalkTraits::Of(this); } \
  QV_PERSISTENT_ID_DEFINE(Class, Base, Id)
