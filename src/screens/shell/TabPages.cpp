#include "screens/shell/TabPages.h"

#include "screens/shell/EmptyTabPage.h"

#include <array>
#include <mutex>

namespace {

const std::array<TabPages::Tab, TabPages::Count> kTabs = {{
    {"我的", "nav_my_nomal.png", "nav_my_click.png", 20},
    {"搜索", "nav_search_nomal.png", "nav_search_click.png", 20},
    {"乐库", "nav_musicLib_nomal.png", "nav_musicLib_click.png", 10},
    {"歌手", "nav_singer_nomal.png", "nav_singer_click.png", 10},
    {"电台", "nav_radio_nomal.png", "nav_radio_click.png", 30},
    {"MV", "nav_mv_nomal.png", "nav_mv_click.png", 10},
}};

std::mutex g_mutex;
std::array<TabPages::Factory, TabPages::Count> g_factories;

} // namespace

const TabPages::Tab& TabPages::tab(int index) { return kTabs.at(size_t(index)); }

QString TabPages::title(int index) { return QString::fromUtf8(tab(index).title); }

std::shared_ptr<MubixHDViewController> TabPages::makeRootPage(int index)
{
    Factory factory;
    {
        std::lock_guard lock(g_mutex);
        factory = g_factories.at(size_t(index));
    }
    if (factory)
        return factory(title(index));
    return std::make_shared<EmptyTabPage>(title(index));
}

void TabPages::setFactory(int index, Factory factory)
{
    std::lock_guard lock(g_mutex);
    g_factories.at(size_t(index)) = std::move(factory);
}
