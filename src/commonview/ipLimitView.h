#pragma once

#include "commonview/NetErroViewBase.h"

// The region-limit view: says that online music serves the service region only; no retry, so a
// tap on it reaches nobody here.
class ipLimitView : public NetErroViewBase {
    Q_OBJECT
public:
    ipLimitView(const QRectF& frame, const QString& errString);
};
