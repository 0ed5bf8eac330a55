// The print side composed in one place. The module's entry and the host's
// print command both set it up through these functions: the persistent
// classes the print side reads, registered lowest first (the class
// library's, the model's, the driver core's, the graphics model's, the
// print path's with every page filter, the generators'); the print side's
// part of the upward services; and the process-wide TrueType font pool.
#pragma once

#include "driver/GUpwardServices.h"

namespace GPrintSide {

void RegisterClasses();
// Undoes RegisterClasses, highest first.
void UnregisterClasses();
// Adds the print side's services to the record before it is installed: the
// driver server's reset of the font pool when it closes its last
// print-side instance.
void AddServices(GUpwardServices* services);
// Registers a new font pool (after the record with its factory is
// installed: the pool takes its lock from the factory); StopFonts deletes
// it, after the driver server has let go of its instances.
void StartFonts();
void StopFonts();

// The print side for the length of a scope, as a program that plays the
// spooler composes it: the classes registered, the record with the print
// side's services installed, the font pool started; all undone, in the
// reverse order, at the end of the scope. Classes the program registered
// before the scope stay registered after it: the scope undoes only what it
// did.
class Scope {
 public:
  explicit Scope(GUpwardServices services);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  GUpwardServices previous_;
  bool registered_ = false;
};

}  // namespace GPrintSide
