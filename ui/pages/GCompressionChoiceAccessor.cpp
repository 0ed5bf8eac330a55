/*
 * Binds the Debug page's compression choice to the kXLRenderMode setting key.
 */
#include "ui/pages/GCompressionChoiceAccessor.h"

#include "model/GFeatureIds.h"
#include "ui/framework/GUISession.h"

GCompressionChoiceAccessor::GCompressionChoiceAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &GFeatureIds::kXLRenderMode) {}
