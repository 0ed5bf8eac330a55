/*
 * Rebuilds the sample printer's paper path from its device model. It installs paper-handling
 * devices the way the installable options direct, collects the tray numbers of installed input
 * devices and the output-bin codes of installed output devices with each bin's order, and then
 * chooses manual-duplex passes from these two sets. Sample reads the model file only once.
 */
#include "support/JudgePaperPath.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GTray.h"
#include "support/SampleModelEdit.h"

namespace qvtest {

namespace {

// Gives the string attribute with that id under root, or an empty string when the id is not found
// or is not a string.
std::string Text(MPersistentObject* root, int32_t id) {
  auto* text = dynamic_cast<GStringAttribute*>(GSettingQuery::Find(root, id));
  return text != nullptr ? std::string(text->GetString().Data()) : std::string();
}

}  // namespace

const JudgePaperPath& JudgePaperPath::Sample() {
  // A function-local static is built once, on first call, and every later call shares it. Without
  // QV_SAMPLE_MODEL_FILE the path stays empty.
  static const JudgePaperPath path = [] {
#ifdef QV_SAMPLE_MODEL_FILE
    std::ifstream in(QV_SAMPLE_MODEL_FILE, std::ios::binary);
    return FromModel(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
#else
    return JudgePaperPath();
#endif
  }();
  return path;
}

JudgePaperPath JudgePaperPath::FromModel(const std::string& bytes) {
  JudgePaperPath path;
  std::unique_ptr<MPersistentObject> model = ReadSampleModel(bytes);
  GPeripheral* printer = model != nullptr ? SamplePrinter(model.get()) : nullptr;
  MPersistentObject* configuration = printer != nullptr ? printer->GetConfiguration() : nullptr;
  // A model that gives no printer configuration yields an empty path, with no trays and no bins.
  if (configuration == nullptr) return path;
  // Which devices are installed, as the driver instance decides from the
  // installable options (GDriverInstance::ApplyDocumentSettings, repeated):
  // the printer's own devices always; the output accessory that
  // AccessoryOutputBins names, in the mode OutputAccessoryMode selects; the
  // optional paper source that OptionalPaperSources names; the envelope
  // feeder (tray 5) when EnvFeeder is 1.
  MPersistentObject* options = GSettingQuery::Find(configuration, GFeatureIds::kInstallableOptions);
  const std::string accessory = Text(options, GFeatureIds::kAccessoryOutputBins);
  const std::string source = Text(options, GFeatureIds::kOptionalPaperSources);
  const int32_t mode = GSettingQuery::NumberOr(options, GFeatureIds::kOutputAccessoryMode, 0);
  const bool envelopes = GSettingQuery::NumberOr(options, GFeatureIds::kEnvFeeder, 0) == 1;
  // Only the first device that matches the optional source, and only the first whose first tray is
  // tray 5, are installed; later matches stay out.
  bool sourceTaken = false, envelopesTaken = false;
  GSettingQuery::ForEachChild(GSettingQuery::Find(configuration, GFeatureIds::kPaperHandlingDevices), [&](MPersistentObject* child) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
    if (device == nullptr) return true;
    const std::string name = device->GetName().Data();
    const bool input = device->GetKind() == GPaperHandlingDevice::kInputDevice;
    // A device that is not installable (any value but 1) is always present.
    bool installed = device->IsInstallable() != 1;
    if (!installed && !input && name == accessory) {
      installed = true;
      // Selecting the accessory mode changes the device object in this model before its bins are
      // read; mode 0 leaves it as it is.
      if (mode != 0) device->SelectOption(mode);
    } else if (!installed && input) {
      if (!sourceTaken && name == source) installed = sourceTaken = true;
      GTray* first = nullptr;
      // Returning false stops after the first child, so only the first tray decides the envelope
      // feeder.
      GSettingQuery::ForEachChild(device, [&](MPersistentObject* tray) {
        first = dynamic_cast<GTray*>(tray);
        return false;
      });
      if (envelopes && !envelopesTaken && first != nullptr && first->GetTrayNumber() == 5) installed = envelopesTaken = true;
    }
    if (!installed) return true;
    const bool bookletMaker = name == GBin::kBookletMakerName;
    GSettingQuery::ForEachChild(device, [&](MPersistentObject* item) {
      if (auto* tray = dynamic_cast<GTray*>(item); tray != nullptr && input) path.trays_.insert(tray->GetTrayNumber());
      if (auto* bin = dynamic_cast<GBin*>(item); bin != nullptr && !input) {
        const int code = GBin::OutputBinCode(bin->GetBinType(), bookletMaker);
        // The first bin seen for a code keeps it. Parameter1 == 1 marks face up (1); anything else
        // counts as face down (2).
        if (code != GBin::kNoOutputBin && path.bins_.count(code) == 0) path.bins_[code] = bin->GetParameter1() == 1 ? 1 : 2;
      }
      return true;
    });
    return true;
  });
  return path;
}

int JudgePaperPath::BinOrder(int outputBin) const {
  const auto found = bins_.find(outputBin);
  return found != bins_.end() ? found->second : 0;
}

// Worked through: tray present (a 1) and bin face up (b 1) give second 1 and first 1^2 = 3. Tray
// present with bin face down (b 2) give second 0 and first 0^3 = 3. No tray and no bin (a 0, b 0)
// give second 0 and first 0^2 = 2.
JudgePaperPath::Passes JudgePaperPath::ChoosePasses(int tray, int outputBin) const {
  const int a = HasTray(tray) ? 1 : 0;
  const int b = BinOrder(outputBin);
  // Mode 3 takes the bin's code, so mode and bin agree.
  Passes p;
  p.second = b == 1 ? 1 : 0;
  p.first = a == b ? (p.second ^ 2) : (p.second ^ 3);
  return p;
}

}  // namespace qvtest
