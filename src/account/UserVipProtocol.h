#pragma once

#include "account/VipDetailListResponse.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Address and reply of the VIP privilege list (command 411 of the user service).
class UserVipProtocol {
public:
    UserVipProtocol() = delete;

    static QString vipDetailListRequestURL();
    // Nothing for an empty reply or one that is no JSON object with keys.
    static std::optional<VipDetailListResponse> tokenVipDetailList(const QByteArray& reply);
};
