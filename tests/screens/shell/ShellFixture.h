#pragma once

#include "ui/UiFixture.h"

#include "platform/AppBundle.h"
#include "platform/NotificationCenter.h"
#include "settings/ConfigProtocol.h"
#include "support/RenderOutput.h"
#include "support/SettleWork.h"
#include "support/TempHome.h"
#include "ui/Image.h"

// A shown landscape window with the manual clock, a home of its own, and the bundle's images,
// for the shell's screens. Renders are saved where renderPath() puts them.
class ShellFixture : public UiFixture {
protected:
    void SetUp() override
    {
        home = std::make_unique<TempHome>();
        ConfigProtocol::resetCache();
        ui::Image::setSearchPaths({platform::AppBundle::path() + QStringLiteral("/images")});
        UiFixture::SetUp();
    }
    // The work a test started (a cover fetch behind a restored map, a region question) ends before
    // the home goes: run later, it would read and write the settings of no test's home.
    void TearDown() override
    {
        endWork();
        UiFixture::TearDown();
        ConfigProtocol::resetCache();
        home.reset();
    }
    // Saves what the window shows, for a person to look at.
    void render(const QString& name) const
    {
        window->savePng(renderPath(QStringLiteral("renders"), name + QStringLiteral(".png")));
    }

    std::unique_ptr<TempHome> home;
};
