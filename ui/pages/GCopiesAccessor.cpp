/*
 * Binds the number of copies to the kCopies setting, bounded by the model's kCopiesRange.
 */
#include "ui/pages/GCopiesAccessor.h"

#include "model/GFeatureIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"

using namespace GFeatureIds;

GCopiesAccessor::GCopiesAccessor(GUISession* session) : GRangeFeatureAccessor(session, &kCopies, &kCopiesRange) {}
