// MSessionRule: a setting rule as the UI session that owns it runs it. The
// session deletes its rules through this base and calls them in Revalidate:
// Init once per run that calls the rules, then OnChange with the ids that
// changed until nothing changes any more. GUIRule (GUIRule.h) is the base
// of the module's rules.
#pragma once

#include <cstdint>
#include <list>

class MSessionRule {
 public:
  virtual ~MSessionRule() = default;
  // Called in the first round of every revalidation that calls the rules.
  virtual void Init() = 0;
  // The ids changed since the last call (newest first), and whether the run
  // is forced.
  virtual void OnChange(const std::list<int32_t>& changedIds, int force) = 0;
};
