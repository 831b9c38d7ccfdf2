#pragma once

#include "SkinSandbox.h"

// The names of two skins of the bundle the tests write.
inline const QString kBlue = QStringLiteral("经典蓝色");
inline const QString kPink = QStringLiteral("优雅粉色");

// A test with its own home, bundle folder and skin store.
class SkinFixture : public testing::Test, public SkinSandbox {};
