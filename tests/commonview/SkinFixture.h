#pragma once

#include "SkinSandbox.h"

// A test with its own home, bundle folder and skin store.
class SkinFixture : public testing::Test, public SkinSandbox {};
