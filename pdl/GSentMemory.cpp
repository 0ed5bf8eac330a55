#include "pdl/GSentMemory.h"

#include "model/GFeatureIds.h"
#include "model/GPeripheral.h"
#include "model/GState.h"

void GSentMemory::MarkAllChanged(GState& state) {
  state.MarkAllChanged();
  for (size_t i = 0; i < state.Children().Count(); ++i)
    if (auto* nested = dynamic_cast<GState*>(state.ChildAt(i))) MarkAllChanged(*nested);
}

void GSentMemory::Forget(GPeripheral& generator, Point point) {
  if (GState* graphics = generator.GetStateSection(GFeatureIds::kGraphicsState)) {
    // Held: the section may be the only holder's last reference.
    GCountedPtr held(graphics);
    if (point != Point::kPassThrough && graphics != generator.GetCurrentState()) {
      // A page or a job starts from the default drawing state: nothing of
      // the last page's pen, brush or clip is in force on the printer.
      graphics->RemoveAllChildren();
      GState* defaults = generator.GetDefaultState();
      if (auto* initial = dynamic_cast<GState*>(defaults != nullptr ? defaults->FindById(GFeatureIds::kGraphicsState)
                                                                     : nullptr)) {
        for (size_t i = 0; i < initial->Children().Count(); ++i)
          if (GAttribute* attribute = initial->ChildAt(i)) graphics->AddChild(attribute->DeepCopy());
      }
    }
    // What stays in force goes out again with the next graphic.
    MarkAllChanged(*graphics);
  }
  if (language_.state != nullptr) language_.state->Forget(point);
  if (point == Point::kPageStart) return;
  tray_ = -1;
  mediaType_ = RWCString();
  copies_ = 0;
}
