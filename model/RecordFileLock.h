// RecordFileLock: the one lock of all record stores of the process. The
// registry of open record files (RecordFileRegistry.h) and the stores' file
// operations run inside it. It is defined beside the registry, whose list
// it guards: the registry is let go at exit before the lock goes.
#pragma once

class RecordFileLock {
 public:
  // The critical section is made at start-up, or at the first use when
  // that comes earlier; it is recursive, so locked operations may nest.
  static void Enter();
  static void Leave();

  // Holds the lock for the length of a scope.
  class Scope {
   public:
    Scope() { Enter(); }
    ~Scope() { Leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
};
