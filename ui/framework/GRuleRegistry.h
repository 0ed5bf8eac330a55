// GRuleRegistry: the registration tables of the setting rules: the order
// in which a sheet's rules are added after all its pages, which is the
// order Revalidate calls them in every round. The paper rules among them
// also run without a sheet, on every DEVMODE the driver hands out.
//
// A registration table is data: each rule class adds its creator to its
// row, and a row without a creator registers nothing.
#pragma once

#include <cstddef>

class GAttributeComposite;
class GDriverInstance;
class GUIRule;
class GUISession;

// One row of a registration table: the rule's class name and its creator
// (null while the class is not part of the module).
struct GRuleRegistration {
  const char* name;
  GUIRule* (*create)(GUISession* session);
};

// The creator of a row: a rule class whose constructor takes the session.
template <class Rule>
GUIRule* CreateRule(GUISession* session) {
  return new Rule(session);
}

// The rules of a sheet added after all its pages, in calling order; the
// same for the document and the device sheet. (The pages-per-sheet rule is
// not in it: the document sheet adds it right after its Finishing page,
// since it needs that page.)
const GRuleRegistration* SheetRuleTable(size_t* count);
// Adds a new rule for every row of the table that has a creator, in table
// order; the session owns them. The number added.
int RegisterRules(GUISession* session, const GRuleRegistration* table, size_t count);
// RegisterRules with the sheet table.
int RegisterSheetRules(GUISession* session);
// The sheet rules that every DEVMODE obeys too, sheet or not, in sheet
// order: the paper against its tray (GPaperSourceRule), two-sided printing
// against the paper (GDuplexRule) and the forms assigned to trays
// (GFormToTrayRule).
const GRuleRegistration* PaperRuleTable(size_t* count);
// Runs the paper rules on sheetSettings (settings as a sheet sees them,
// which they change) in a session of their own that asks no one, and
// writes each value they changed into target, where the same feature
// holds it. The number of values that changed in target. The upward
// service GUIServices::applyPaperRules.
int ApplyPaperRulesWithoutSheet(GDriverInstance* host, GAttributeComposite* sheetSettings,
                                GAttributeComposite* target);
