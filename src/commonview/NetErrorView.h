#pragma once

#include "commonview/NetErroViewBase.h"

// The network-error view: a tap anywhere on it asks the delegate to try again.
class NetErrorView : public NetErroViewBase {
    Q_OBJECT
public:
    NetErrorView(const QRectF& frame, const QString& errString);

    // Goes to the delegate and no further.
    void touchesBegan(const ui::Touch& touch) override;
};
