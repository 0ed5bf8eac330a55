// The catalogue of the setting rules: what all rules of the property sheets
// share beyond their base. The UI session keys each rule owns (pairs of an
// availability and a reason, which the page builders also bind to the
// feature-tip buttons), the keys rules read without owning, and the paper,
// source and bin codes the rules compare. The rules' registration, which
// knows every rule, is GRuleRegistry's.
#pragma once

#include <cstdint>

#include "model/GPaperIds.h"
#include "resources/StringIds.h"

// One pair of UI session keys; a reason of 0 means the pair has none.
struct GRuleKeyPair {
  int32_t availability;
  int32_t reason;
};

namespace GRuleKeys {
constexpr GRuleKeyPair kDuplex{0x4000001C, 0x4000001D};
constexpr GRuleKeyPair kPagesPerSheet{0x40000028, 0x40000029};
constexpr GRuleKeyPair kScaling{0x4000002B, 0x4000002C};
constexpr GRuleKeyPair kBooklet{0x4000002E, 0x4000002F};
constexpr GRuleKeyPair kPrintDocumentOn{0x40000031, 0x40000032};
constexpr GRuleKeyPair kStaple{0x4000003A, 0x4000003B};
constexpr GRuleKeyPair kPaperHandlingOptions{0x4000003D, 0x4000003E};
constexpr GRuleKeyPair kAutomaticConfiguration{0x40000040, 0x40000041};
constexpr GRuleKeyPair kOutputBin{0x40000043, 0x40000044};
constexpr GRuleKeyPair kPaperSize{0x40000046, 0x40000047};
constexpr GRuleKeyPair kCustomPaperSize{0x40000049, 0x4000004A};
constexpr GRuleKeyPair kQuickSets{0x400000DE, 0x400000DF};
constexpr GRuleKeyPair kTrueTypeAsBitmaps{0x4000004C, 0x4000004D};
constexpr GRuleKeyPair kZep{0x4000004F, 0x40000050};
constexpr GRuleKeyPair kPaperSource{0x40000052, 0};
constexpr GRuleKeyPair kPaperSourceRest{0x40000053, 0};
constexpr GRuleKeyPair kSparetone{0x40000072, 0x40000075};
constexpr GRuleKeyPair kPJLJobCommands{0x40000073, 0x40000076};
constexpr GRuleKeyPair kPJLRequired{0x40000074, 0x40000077};
constexpr GRuleKeyPair kTypesInSourceList{0x400000D4, 0x400000D5};
constexpr GRuleKeyPair kWatermarkEdit{0x400000E2, 0x400000E3};
}  // namespace GRuleKeys

// Reasons with a meaning of their own: 53xx are notes, shown while the
// control stays enabled; 11902 disables a control without a tip (the string
// table has no text for it).
namespace GRuleReasons {
constexpr int kFirstNote = 5300;
constexpr int kLastNote = 5399;
constexpr int kDisabledWithoutTip = StringIds::kDisabledWithoutTip;
}  // namespace GRuleReasons

// The driver's paper ids the rules compare; custom sizes lie above 0x3FFF.
namespace GRulePapers {
constexpr int16_t kLetter = GPaperIds::kLetter;
constexpr int16_t kLegal = GPaperIds::kLegal;
constexpr int16_t kEnvelope10 = GPaperIds::kEnvelope10;
constexpr int16_t kEnvelopeMonarch = GPaperIds::kEnvelopeMonarch;
constexpr int16_t kExecutive = GPaperIds::kExecutive;
constexpr int16_t k11x17 = GPaperIds::k11x17;
constexpr int16_t kA3 = GPaperIds::kA3;
constexpr int16_t kA4 = GPaperIds::kA4;
constexpr int16_t kA5 = GPaperIds::kA5;
constexpr int16_t kB4Jis = GPaperIds::kB4Jis;
constexpr int16_t kB5Jis = GPaperIds::kB5Jis;
constexpr int16_t kDoublePostcard = GPaperIds::kDoublePostcard;
constexpr int16_t kExecutiveJis = GPaperIds::kExecutiveJis;
constexpr int16_t k16K = GPaperIds::k16K;
constexpr int16_t k8K = GPaperIds::k8K;
constexpr int16_t kFirstCustom = GPaperIds::kFirstCustomPaper;
}  // namespace GRulePapers

// Source (tray) and output-bin codes the rules use.
namespace GRuleSources {
constexpr int16_t kTray1 = 6;            // takes every paper
constexpr int16_t kPrinterSelect = 19;   // automatic selection
constexpr int16_t kEnvelopesOnly = 5;
}  // namespace GRuleSources
namespace GRuleBins {
constexpr int16_t kTopBin = 1;  // face down
constexpr int16_t kSecondBuiltIn = 2;
constexpr int16_t kStapling = 3;
constexpr int16_t kBookletMaker = 4;
}  // namespace GRuleBins
