#include "platform/SharedInstance.h"
#include "platform/Singleton.h"

#include <atomic>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>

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

// Its reading waits until the test lets it go, so that the test can drop it meanwhile.
struct Gated {
    int value() const
    {
        entered.release();
        resume.acquire();
        return m_value;
    }
    int m_value = 7;
    static inline std::binary_semaphore entered{0}, resume{0};
};

// Records where and when it dies, for destroy().
struct Tracked {
    ~Tracked()
    {
        diedOn = std::this_thread::get_id();
        holderHadLetGo = letGo.load();
    }
    static inline std::atomic<bool> letGo{false};
    static inline std::thread::id diedOn;
    static inline bool holderHadLetGo = false;
};

} // namespace

TEST(SharedInstance, DestroyWaitsForTheLastHolderAndDestroysOnTheCallingThread)
{
    using TrackedInstance = platform::SharedInstance<Tracked, Tracked>;
    std::binary_semaphore held{0}, release{0};
    std::thread holder([&] {
        auto instance = TrackedInstance::get();
        held.release();
        release.acquire();
        Tracked::letGo = true;
        instance.reset();
    });
    held.acquire();
    std::thread::id destroyerId;
    std::thread destroyer([&] {
        destroyerId = std::this_thread::get_id();
        TrackedInstance::destroy();
    });
    while (TrackedInstance::current())
        std::this_thread::yield();
    release.release();
    holder.join();
    destroyer.join();
    EXPECT_TRUE(Tracked::holderHadLetGo);
    EXPECT_EQ(Tracked::diedOn, destroyerId);

    // A replacement set from outside is only dropped; the next get() makes a new instance.
    TrackedInstance::set(std::make_shared<Tracked>());
    TrackedInstance::destroy();
    EXPECT_EQ(Tracked::diedOn, std::this_thread::get_id());
    EXPECT_NE(TrackedInstance::get(), nullptr);
    TrackedInstance::destroy();
}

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

TEST(Singleton, AnInstanceInUseOutlivesAReset)
{
    using Instance = platform::Singleton<Gated>;
    int read = 0;
    std::thread reader([&] { read = Instance::shared()->value(); });
    Gated::entered.acquire();
    Instance::reset();
    Gated::resume.release();
    reader.join();
    EXPECT_EQ(read, 7);
}
