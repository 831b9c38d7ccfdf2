#pragma once

#include "DemoService.h"

#include <gtest/gtest.h>

#include <memory>

// One demo service for the whole test process, serving on a free loopback port: making its
// songs is the slow part.
inline DemoService& sharedDemoService()
{
    static const std::unique_ptr<DemoService> shared = [] {
        DemoCatalogue catalogue = DemoCatalogue::standard();
        EXPECT_TRUE(catalogue.makeSongs());
        auto made = std::make_unique<DemoService>(std::move(catalogue));
        EXPECT_GT(made->bind(0), 0);
        made->router().start();
        return made;
    }();
    return *shared;
}
