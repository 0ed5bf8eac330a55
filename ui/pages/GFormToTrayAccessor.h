// The NT Forms page's assignments of paper size and type to each input
// tray, read and written in the settings' form-to-tray database; each
// change is a replaced database, so that it is logged and can be undone.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GFormToTrayDatabase;

class GFormToTrayAccessor : public GFeatureAccessor {
 public:
  static constexpr int16_t kUnspecifiedPaper = 0;
  static constexpr int16_t kUnspecifiedType = StringIds::kUnspecifiedType;
  static constexpr int16_t kShowEverything = 6;  // the tray that takes every size and type
  static constexpr int16_t kEnvelopeTray = 5;
  static constexpr int16_t kEnvelopePaper = 8;  // ENV_10

  explicit GFormToTrayAccessor(GUISession* session);
  ~GFormToTrayAccessor() override;

  // The installed trays' source codes and, when names is not null, their
  // names; 0 when the model lists no paper-handling devices.
  int ListTrays(std::vector<int16_t>* codes, std::vector<RWWString>* names);
  // The tray's assigned paper and type (0 and 0 without an entry).
  void GetAssignment(int16_t tray, int16_t& paper, int16_t& type);
  void Assign(int16_t tray, int16_t paper, int16_t type);
  void ClearAll();
  // Drops the entries of trays no longer installed; codes receives the
  // installed trays.
  void PruneAssignments(std::vector<int16_t>* codes);
  int EnumeratePapers(int (*callback)(int, int16_t, const RWWString&, void*), void* context);
  int16_t GetDefaultPaper();
  int16_t GetSelectedTray();
  void SetSelectedTray(int16_t tray);
  int TrayRefusesPaper(int16_t paper, int16_t tray);
  int TrayRefusesType(int16_t typeId, int16_t tray);
  // The names the printer reported for its paper types, in order.
  std::vector<RWWString> ReportedMediaNames();

 private:
  GFormToTrayDatabase* Database() const;
  // Logs the database as it stands and puts the copy in its place.
  void Replace(const GFormToTrayDatabase& copy);
};
