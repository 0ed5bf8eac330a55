/*
 * Lists the booklet items a printer model can offer for a paper and converts between item indexes
 * and (binding, paper) pairs. Each index selects a row of kItems, and index 0 stands for no
 * booklet and is the first entry of every offered list. Offered prefers the model's own booklet
 * list and falls back to fixed lists by paper. Either way it drops the items IsLarge names unless
 * the model's media pool finds both 11x17 and A3 media.
 */
#include "driver/GBookletOffer.h"

#include "model/GAttributeComposite.h"
#include "model/GBookletComposite.h"
#include "model/GFeatureIds.h"
#include "model/GMediaPool.h"
#include "model/GPaperIds.h"
#include "model/GSettingQuery.h"
#include "model/MPersistentObject.h"
#include "rw/RWWString.h"

namespace GBookletOffer {

namespace {

// Rows 1 to 8 pair bindings 1 and 2 with letter, 11x17, A4 and A3; legal is at 9 and 10. The row
// index is the item value used by ItemAt, ItemOf and Offered.
constexpr Item kItems[kItemCount] = {{0, 0},
                                     {1, GPaperIds::kLetter},
                                     {1, GPaperIds::k11x17},
                                     {1, GPaperIds::kA4},
                                     {1, GPaperIds::kA3},
                                     {2, GPaperIds::kLetter},
                                     {2, GPaperIds::k11x17},
                                     {2, GPaperIds::kA4},
                                     {2, GPaperIds::kA3},
                                     {1, GPaperIds::kLegal},
                                     {2, GPaperIds::kLegal}};

bool HasLargePaper(MPersistentObject* model) {
  auto* pool = model != nullptr ? dynamic_cast<GMediaPool*>(model->FindById(GFeatureIds::kPrinterMediaPool)) : nullptr;
  return pool != nullptr && pool->FindMedia(GPaperIds::k11x17, 0, 600, 600) != nullptr &&
         pool->FindMedia(GPaperIds::kA3, 0, 600, 600) != nullptr;
}

// Items 2, 4, 6 and 8 are the 11x17 and A3 rows; item 10 is not counted here.
bool IsLarge(int16_t item) { return item == 2 || item == 4 || item == 6 || item == 8; }

}  // namespace

// Zero, negative or too large items give the no-booklet row.
Item ItemAt(int16_t item) { return item > 0 && item < kItemCount ? kItems[item] : kItems[0]; }

// Binding 0, or a pair with no row, gives 0; for example binding 2 with A4 gives 7.
int16_t ItemOf(int16_t binding, int16_t paper) {
  if (binding == 0) return 0;
  for (int16_t i = 1; i < kItemCount; ++i)
    if (kItems[i].binding == binding && kItems[i].paper == paper) return i;
  return 0;
}

std::vector<int16_t> Offered(MPersistentObject* model, int16_t paper, int bindings) {
  std::vector<int16_t> items{0};
  const bool large = HasLargePaper(model);
  // The model's own list: the items of the first record for the paper.
  auto* list = model != nullptr ? dynamic_cast<GAttributeComposite*>(model->FindById(GFeatureIds::kBookletList)) : nullptr;
  if (list != nullptr) {
    GBookletComposite* record = nullptr;
    // The callback keeps the first record whose key is the paper and returns false from then on.
    GSettingQuery::ForEachChild(list, [&](MPersistentObject* child) {
      auto* candidate = dynamic_cast<GBookletComposite*>(child);
      if (candidate != nullptr && candidate->GetKey() == paper) record = candidate;
      return record == nullptr;
    });
    // The record's options end at its count or at the first -1.
    for (int16_t i = 0; record != nullptr && i < record->GetOptionCount(); ++i) {
      const int16_t item = record->GetOption(i);
      if (item == -1) break;
      if (!large && IsLarge(item)) continue;
      items.push_back(item);
    }
    // A model with its own list never uses the fixed lists, so a paper with no record gets only
    // {0}.
    return items;
  }
  // For example, letter with 3 bindings on a large-paper model gives {0, 1, 5, 9, 10, 2, 6}.
  if (paper == GPaperIds::kLetter) {
    items.push_back(1);
    if (bindings > 2) {
      items.push_back(5);
      items.push_back(9);
      if (large) items.push_back(10);
    }
    if (large) {
      items.push_back(2);
      items.push_back(6);
    }
  } else if (paper == GPaperIds::kLegal) {
    items.push_back(9);
    if (large) items.push_back(10);
  } else {
    // Every paper other than letter and legal gets the A4 rows.
    items.push_back(3);
    if (bindings > 2) items.push_back(7);
    if (large) {
      items.push_back(4);
      items.push_back(8);
    }
  }
  return items;
}

int BindingsFrom(const RWWString& numberText) {
  // Reads leading decimal digits, stopping at the first non-digit or once n reaches 1000. For
  // example "12a" gives 12, an empty text gives 0 and "123456" gives 1234.
  int n = 0;
  for (size_t i = 0; i < numberText.Length() && numberText.Data()[i] >= u'0' && numberText.Data()[i] <= u'9' && n < 1000;
       ++i)
    n = n * 10 + (numberText.Data()[i] - u'0');
  return n;
}

}  // namespace GBookletOffer
