/*
 * Answers the default online check by asking MXCommonTools afresh each time.
 */
#include "onlinelist/NetListReporter.h"

#include "foundation/MXCommonTools.h"

bool NetListReporter::connectedToNetwork() { return MXCommonTools::connectedToNetwork(); }
