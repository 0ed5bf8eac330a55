// A number written with a stated count of decimals, as the judges' findings
// write distances, scales and shares.
#pragma once

#include <cstdio>
#include <string>

namespace qvtest {

inline std::string Decimal(double v, int places) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", places, v);
  return buffer;
}

}  // namespace qvtest
