#include "pdl/pcl5e/GPcl5eGeometry.h"

namespace {

// sin(i degrees) x 65536, rounded, for i = 0 to 90; the last entry is
// stored as 0 and read as 65536.
const uint16_t kPcl5eSines[91] = {
    0,     1144,  2287,  3430,  4572,  5712,  6850,  7987,  9121,  10252, 11380, 12505, 13626, 14742,
    15855, 16962, 18064, 19161, 20252, 21336, 22415, 23486, 24550, 25607, 26656, 27697, 28729, 29753,
    30767, 31772, 32768, 33754, 34729, 35693, 36647, 37590, 38521, 39441, 40348, 41243, 42126, 42995,
    43852, 44695, 45525, 46341, 47143, 47930, 48703, 49461, 50203, 50931, 51643, 52339, 53020, 53684,
    54332, 54963, 55578, 56175, 56756, 57319, 57865, 58393, 58903, 59396, 59870, 60326, 60764, 61183,
    61584, 61966, 62328, 62672, 62997, 63303, 63589, 63856, 64104, 64332, 64540, 64729, 64898, 65048,
    65177, 65287, 65376, 65446, 65496, 65526, 0};

int32_t Pcl5eSineEntry(int degree) { return degree >= 90 ? 65536 : kPcl5eSines[degree]; }

}  // namespace

int32_t GPcl5eGeometry::Sine(int32_t tenths) {
  int32_t a = tenths % 3600;
  if (a < 0) a += 3600;
  const bool negative = a >= 1800;
  if (negative) a -= 1800;
  if (a > 900) a = 1800 - a;
  const int degree = a / 10;
  const int fraction = a % 10;
  int32_t value = Pcl5eSineEntry(degree);
  if (fraction != 0) value += (Pcl5eSineEntry(degree + 1) - value) * fraction / 10;
  value /= 2;
  return negative ? -value : value;
}

int32_t GPcl5eGeometry::Cosine(int32_t tenths) { return Sine(tenths + 900); }

void GPcl5eGeometry::CurvePoint(GShortPoint from, GShortPoint a, GShortPoint b, GShortPoint to, double t, double& x,
                                double& y) {
  const double u = 1 - t;
  const double wf = u * u * u, wa = 3 * u * u * t, wb = 3 * u * t * t, wt = t * t * t;
  x = wf * from.x + wa * a.x + wb * b.x + wt * to.x;
  y = wf * from.y + wa * a.y + wb * b.y + wt * to.y;
}
