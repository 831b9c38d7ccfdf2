#include "platform/SharedInstance.h"

#include <gtest/gtest.h>

namespace {

struct Service {
    virtual ~Service() = default;
    virtual int kind() const { return 0; }
};

struct Replacement : Service {
    int kind() const override { return 1; }
};

using Instance = platform::SharedInstance<Service, Service>;

// Its destructor asks for the instance that follows it, as a destructor that removes itself from
// another singleton does.
struct Asking : Service {
    ~Asking() override { nextKind = Instance::get()->kind(); }
    static inline int nextKind = -1;
};

} // namespace

TEST(SharedInstance, MadeOnFirstUseReplacedByTestsAndMadeAgainAfterAReset)
{
    const auto first = Instance::get();
    EXPECT_EQ(Instance::get(), first);
    EXPECT_EQ(first->kind(), 0);

    Instance::set(std::make_shared<Replacement>());
    EXPECT_EQ(Instance::get()->kind(), 1);

    Instance::set(nullptr);
    EXPECT_EQ(Instance::get()->kind(), 0);
    EXPECT_NE(Instance::get(), first);
}

TEST(SharedInstance, AReplacedInstanceDiesOutsideTheLock)
{
    Instance::set(std::make_shared<Asking>());
    Instance::set(std::make_shared<Replacement>());
    EXPECT_EQ(Asking::nextKind, 1);
    Instance::set(nullptr);
}
