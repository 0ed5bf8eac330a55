// GSessionSharedState: a state that all objects of one kind share within
// one UI session (the watermark accessors' edit state, the quick-set
// accessors' state). The states live in a table of this module, one table
// per kind; a session finds its own through a 32-bit key kept in two 16-bit
// values of its UI state (low and high half). The key is bookkeeping, not a
// setting: it is written without logging, so undoing the sheet never loses
// the shared state.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "model/GValueAttribute.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"

template <typename State>
class GSessionSharedState {
 public:
  // The session's state, made (by make) when the session has none yet;
  // *key receives its key. Without a session every call makes a state of
  // its own.
  template <typename Make>
  static State* Attach(GUISession* session, int32_t lowId, int32_t highId, uint32_t* key, Make&& make) {
    auto& table = Table();
    GValueAttribute* low = nullptr;
    GValueAttribute* high = nullptr;
    uint32_t found = 0;
    if (session != nullptr) {
      GSettingsView ui = session->GetUIStateView();
      ui.AddIntIfMissing(0, &lowId);
      ui.AddIntIfMissing(0, &highId);
      low = ui.FindValueAttribute(&lowId);
      high = ui.FindValueAttribute(&highId);
      if (low != nullptr && high != nullptr)
        found = static_cast<uint16_t>(low->GetValue()) |
                static_cast<uint32_t>(static_cast<uint16_t>(high->GetValue())) << 16;
    }
    if (found == 0 || table.count(found) == 0) {
      found = NewKey();
      table[found] = make();
      if (low != nullptr && high != nullptr) {
        low->SetValue(static_cast<int16_t>(found & 0xFFFF));
        high->SetValue(static_cast<int16_t>(found >> 16));
      }
    }
    if (key != nullptr) *key = found;
    return table[found].get();
  }

  // Deletes the state of that key and clears the session's key values.
  static void Release(GUISession* session, int32_t lowId, int32_t highId, uint32_t key) {
    Table().erase(key);
    if (session == nullptr) return;
    GSettingsView ui = session->GetUIStateView();
    for (int32_t id : {lowId, highId}) {
      if (GValueAttribute* value = ui.FindValueAttribute(&id)) value->SetValue(0);
    }
  }

 private:
  static std::map<uint32_t, std::unique_ptr<State>>& Table() {
    static std::map<uint32_t, std::unique_ptr<State>> table;
    return table;
  }
  static uint32_t NewKey() {
    static uint32_t next = 1;
    auto& table = Table();
    while (next == 0 || table.count(next) != 0) ++next;
    return next++;
  }
};
