/*
 * Defines the commands that mark where a document starts and ends on the print path. They share a
 * base that holds the job settings, the document and port names, and a borrowed output channel.
 * Each concrete command passes itself to a peripheral through Dispatch, which calls either
 * DocumentStart or DocumentEnd. Settings are stamped as job settings both at construction and when
 * replaced through SetSettings. Storing writes the base body first and then each subclass's own
 * part. Reading a start looks its driver instance up again in the driver server and derives the
 * job context from that instance.
 */
#include "printpath/GDocumentCommand.h"

#include "driver/GDriverInstance.h"
#include "driver/drvrsrvr.h"
#include "model/GFeatureIds.h"
#include "model/GPeripheral.h"
#include "model/GState.h"
#include "model/MStoredMembers.h"
#include "printpath/GJobContext.h"

namespace {

// When no settings are given, a fresh GState is made, so the base command always receives a state
// stamped as job settings.
GState* StampedSettings(GState* settings) {
  if (settings == nullptr) settings = new GState;
  settings->SetFeatureId(GFeatureIds::kJobSettings);
  return settings;
}

}  // namespace

// ---- GDocumentCommand ----

GDocumentCommand::GDocumentCommand(const RWWString& documentName, const RWWString& portName, GState* settings,
                                   const int32_t* id)
    : GCommand(StampedSettings(settings), id),
      documentName_(documentName),
      portName_(portName),
      outputChannel_(nullptr) {}

// A copy carries the same channel pointer as the original, so both refer to whatever the
// peripheral opened.
GDocumentCommand::GDocumentCommand(const GDocumentCommand& other)
    : GCommand(other),
      documentName_(other.documentName_),
      portName_(other.portName_),
      outputChannel_(other.outputChannel_) {}

GDocumentCommand& GDocumentCommand::operator=(const GDocumentCommand& other) {
  if (this != &other) {
    GCommand::operator=(other);
    documentName_ = other.documentName_;
    portName_ = other.portName_;
    outputChannel_ = other.outputChannel_;
  }
  return *this;
}

GDocumentCommand::~GDocumentCommand() = default;

QV_PERSISTENT_ID_DEFINE(GDocumentCommand, GCommand, GDocumentCommandClassId)

int GDocumentCommand::Matches(const MPersistentObject* other) const {
  // A null or non-document object fails the cast and gives 0 before the base comparison is
  // reached.
  auto* command = dynamic_cast<const GDocumentCommand*>(other);
  if (command == nullptr || !GCommand::Matches(other)) return 0;
  return portName_ == command->portName_ && documentName_ == command->documentName_;
}

void GDocumentCommand::SetSettings(MPersistentObject* settings) {
  auto* state = dynamic_cast<GState*>(settings);
  // The offered object must pass both the C++ cast and the persistent class-id ancestry test for
  // GState; otherwise it goes to DropOffered and the current settings are kept.
  if (state == nullptr || !state->DerivesFrom(GStateClassId)) {
    DropOffered(settings);
    return;
  }
  // Stamping here, before handing on, means settings replaced later carry the same feature id as
  // those given at construction.
  state->SetFeatureId(GFeatureIds::kJobSettings);
  GCommand::SetSettings(state);
}

// The version and the document and port names; the names are taken only
// when both were read.
template <typename Archive>
void GDocumentCommand::Members(Archive& archive) {
  if (!MStored::Going(archive)) return;
  archive.Version(ClassVersion());
  RWWString documentName = documentName_;
  RWWString portName = portName_;
  archive(documentName, portName);
  if constexpr (Archive::kReading) {
    if (!archive.Ok()) return;
    documentName_ = documentName;
    portName_ = portName;
  }
}

RW_STORED_MEMBERS_DEFINE(GDocumentCommand, GCommand)

// ---- GDocumentStart ----

GDocumentStart::GDocumentStart(const int32_t* id)
    : GDocumentCommand(RWWString(), RWWString(), nullptr, id), instance_(nullptr), context_(nullptr) {}

GDocumentStart::GDocumentStart(const RWWString& documentName, const RWCString& jobText, const RWWString& portName,
                               GDriverInstance* instance, GState* settings, const int32_t* id)
    : GDocumentStart(documentName, jobText, portName, instance, nullptr, settings, id) {}

GDocumentStart::GDocumentStart(const RWWString& documentName, const RWCString& jobText, const RWWString& portName,
                               GDriverInstance* instance, GJobContext* context, GState* settings, const int32_t* id)
    : GDocumentCommand(documentName, portName, settings, id), instance_(instance), context_(context), jobText_(jobText) {}

GDocumentStart::GDocumentStart(const GDocumentStart& other)
    : GDocumentCommand(other), instance_(other.instance_), context_(other.context_), jobText_(other.jobText_) {}

GDocumentStart& GDocumentStart::operator=(const GDocumentStart& other) {
  if (this != &other) {
    GDocumentCommand::operator=(other);
    instance_ = other.instance_;
    context_ = other.context_;
    jobText_ = other.jobText_;
  }
  return *this;
}

GDocumentStart::~GDocumentStart() = default;

QV_PERSISTENT_KIND_DEFINE(GDocumentStart, GDocumentCommand, GDocumentStartClassId)

int GDocumentStart::Matches(const MPersistentObject* other) const {
  auto* start = dynamic_cast<const GDocumentStart*>(other);
  // The class ids must be equal, not just related, so a start never matches an object of a class
  // derived from it; the instances are compared by pointer.
  if (start == nullptr || start->ClassId() != ClassId() || start->instance_ != instance_) return 0;
  return GDocumentCommand::Matches(other);
}

int16_t GDocumentStart::Dispatch(GPeripheral* peripheral) {
  // Without a peripheral nothing can receive the start, so kNoReceiver is returned in place of a
  // peripheral status.
  return peripheral != nullptr ? peripheral->DocumentStart(this) : kNoReceiver;
}

bool GDocumentStart::InstanceHandle(int32_t& handle) const {
  // The handle is written only on a true return; every false return leaves the caller's variable
  // untouched.
  if (instance_ == nullptr) return false;
  GDriverServer* server = GDriverServer::GetInstance();
  int found = 0;
  if (server == nullptr || !server->GetRenderHandle(&found, instance_)) return false;
  handle = found;
  return true;
}

// The version, whether an instance follows, and its handle in the driver
// server's print-side table. An instance the driver server does not know
// cannot be found again by a reader: it is stored as none. A read finds the
// live instance of this process under the handle, never a stored copy, and
// with it the job context, when that instance is the context of its jobs.
template <typename Archive>
void GDocumentStart::Members(Archive& archive) {
  if (!MStored::Going(archive)) return;
  archive.Version(ClassVersion());
  if constexpr (Archive::kReading) {
    int32_t flag = 0;
    archive(flag);
    if (!archive.Ok()) return;
    // Both pointers are cleared as soon as the flag is read. A flag other than 1, or a handle that
    // fails to read, therefore leaves the start with no instance and no context.
    instance_ = nullptr;
    context_ = nullptr;
    if (flag != 1) return;
    int32_t handle = 0;
    archive(handle);
    if (!archive.Ok()) return;
    // With no driver server the instance stays null, and the cast below then gives a null context
    // too.
    if (GDriverServer* server = GDriverServer::GetInstance()) instance_ = server->FindRenderDriverInstance(handle);
    // The context is the instance itself viewed as a GJobContext; an instance that does not
    // implement that interface gives a null context.
    context_ = dynamic_cast<GJobContext*>(instance_);
  } else {
    int32_t handle = 0;
    // The stored record is either a flag of 0 alone or a flag of 1 followed by the handle, so a
    // reader knows whether to read a second value.
    const bool attached = InstanceHandle(handle);
    archive(static_cast<int32_t>(attached ? 1 : 0));
    if (attached) archive(handle);
  }
}

RW_STORED_MEMBERS_DEFINE(GDocumentStart, GDocumentCommand)

RWCollectable* GDocumentStartCreate() { return new GDocumentStart; }

// ---- GDocumentEnd ----

GDocumentEnd::GDocumentEnd(const int32_t* id) : GDocumentCommand(RWWString(), RWWString(), nullptr, id) {}
GDocumentEnd::GDocumentEnd(const GDocumentEnd& other) = default;

GDocumentEnd& GDocumentEnd::operator=(const GDocumentEnd& other) {
  // The base assignment already guards against self-assignment, so no check is needed here.
  GDocumentCommand::operator=(other);
  return *this;
}

GDocumentEnd::~GDocumentEnd() = default;

QV_PERSISTENT_KIND_DEFINE(GDocumentEnd, GDocumentCommand, GDocumentEndClassId)

int GDocumentEnd::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  // This class-id test also rejects a null other before the base cast is tried.
  if (other == nullptr || other->ClassId() != ClassId()) return 0;
  return GDocumentCommand::Matches(other);
}

int16_t GDocumentEnd::Dispatch(GPeripheral* peripheral) {
  // As with the start, a null peripheral yields kNoReceiver.
  return peripheral != nullptr ? peripheral->DocumentEnd(this) : kNoReceiver;
}

// The version; any stored version is accepted.
template <typename Archive>
void GDocumentEnd::Members(Archive& archive) {
  // Since nothing follows the version in an end's own part, accepting any version loses no data.
  if (MStored::Going(archive)) archive.AnyVersion(ClassVersion());
}

RW_STORED_MEMBERS_DEFINE(GDocumentEnd, GDocumentCommand)

RWCollectable* GDocumentEndCreate() { return new GDocumentEnd; }
