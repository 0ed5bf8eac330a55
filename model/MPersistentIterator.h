// The cursor that every model object hands out through CreateIterator: the
// interface and the empty iterator of leaves. The cursor starts before the
// first element. The composite's iterator over its direct children stands
// beside the composite (model/MPersistentComposite.h).
#pragma once

class GCountedRef;
class MPersistentObject;

class MPersistentIterator {
 public:
  virtual ~MPersistentIterator();
  // The object under the cursor, borrowed.
  virtual MPersistentObject* Current() = 0;
  // Puts the object in the place under the cursor.
  virtual void ReplaceCurrent(MPersistentObject* object) = 0;
  // Moves on; non-zero while the cursor is on an element.
  virtual int Advance() = 0;
  // Back to before the first element.
  virtual void Reset() = 0;
};

// The handle form of the iterator, for containers that hand their elements
// out only by counted handle.
class MPersistentHandleIterator : public MPersistentIterator {
 public:
  virtual void CurrentHandle(GCountedRef& out) = 0;
  virtual void RemoveCurrent() = 0;
  virtual void ReplaceCurrentHandle(const GCountedRef& object) = 0;
  virtual int AdvanceHandle() = 0;
};

// The iterator of objects without children: it yields nothing.
class MPersistentNullIterator : public MPersistentHandleIterator {
 public:
  ~MPersistentNullIterator() override;
  MPersistentObject* Current() override;
  void ReplaceCurrent(MPersistentObject* object) override;
  int Advance() override;
  void Reset() override;
  // out becomes empty.
  void CurrentHandle(GCountedRef& out) override;
  void RemoveCurrent() override;
  void ReplaceCurrentHandle(const GCountedRef& object) override;
  int AdvanceHandle() override;
};
