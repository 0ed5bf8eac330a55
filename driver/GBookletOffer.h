// Which booklets the printer offers for the document's paper: the one rule
// the Finishing page's booklet list and the validation of a DEVMODE's
// booklet both answer from, so that no DEVMODE holds a booklet the page
// cannot show. An item is a binding (1 left edge, 2 right edge) on a
// booklet paper; item 0 is no booklet.
#pragma once

#include <cstdint>
#include <vector>

class MPersistentObject;
class RWWString;

namespace GBookletOffer {

struct Item {
  int16_t binding;
  int16_t paper;  // a driver paper id
};

// Items 1-10; the JIS sizes' items have no label and are not offered.
inline constexpr int16_t kItemCount = 11;

// The item's binding and paper ({0, 0} for item 0 or one out of range).
Item ItemAt(int16_t item);

// The item of a binding on a paper; 0 when no item is.
int16_t ItemOf(int16_t binding, int16_t paper);

// The items offered, item 0 first, for the document's paper: the device
// model's list (list 909, the first record for the paper) when it has one,
// else the family's rule with `bindings` items per paper (the number string
// of the module's resources); the large papers' items (11x17, A3) only
// when the model has media for both at 600 dpi. Without a model: the
// family's rule, without the large papers.
std::vector<int16_t> Offered(MPersistentObject* model, int16_t paper, int bindings);

// The number of bindings the module's number string (kPageOrderCount)
// gives: its leading digits, at most 1000; 0 without any.
int BindingsFrom(const RWWString& numberText);

}  // namespace GBookletOffer
