/*
 * Checks that the loading helpers talk to the rest of the program through notifications: a call
 * posts one notice, with an optional reason as its object. The fixture listens for four notice
 * names on the default centre and writes each post as "name object" into a list. The tests make
 * the calls and compare that list with the expected text.
 */
#include "commonview/SynLoading.h"
#include "platform/NotificationCenter.h"
#include "settings/MXConfigure.h"

#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace {

class LoadingNotices : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name :
             {"ADD_NETLOAD_VIEW", "REMOVE_NETLOAD_VIEW", "ADD_LOADINGWAIT_VIEW", "REMOVE_LOADINGWAIT_VIEW"}) {
            center->addObserver(QString::fromLatin1(name), this, [this](const QString& n, const QVariantMap& info) {
                const QVariant object = info.value(QStringLiteral("object"));
                // A dash marks a post without an object, which keeps it apart from one whose
                // object is an empty string.
                posts.append(n + u' ' + (object.isValid() ? object.toString() : QStringLiteral("-")));
            });
        }
    }
    void TearDown() override
    {
        // The centre is shared and the callback captures this fixture, so it must be unhooked
        // before the fixture goes. The reset drops the region flag that a test has set.
        center->removeObserver(this);
        MXConfigure::reset();
    }

    std::shared_ptr<platform::NotificationCenter> center = platform::NotificationCenter::defaultCenter();
    QStringList posts;
};

TEST_F(LoadingNotices, EachPostsItsNoticeWithItsReason)
{
    const struct {
        std::function<void()> call;
        const char* post;
    } cases[] = {
        {SynLoading::Remove, "REMOVE_LOADINGWAIT_VIEW -"},
        {SynLoading::netShow, "ADD_NETLOAD_VIEW -"},
        {SynLoading::netRemove, "REMOVE_NETLOAD_VIEW -"},
        {SynLoading::netRemoveMustBe, "REMOVE_NETLOAD_VIEW mustbe"},
        {SynLoading::netShowMustBe, "ADD_NETLOAD_VIEW mustbe"},
        {SynLoading::loginNetShow, "ADD_NETLOAD_VIEW login"},
        {SynLoading::loginNetRemove, "REMOVE_NETLOAD_VIEW login"},
        {SynLoading::addShow, "ADD_NETLOAD_VIEW add"},
        {SynLoading::addLowShow, "ADD_NETLOAD_VIEW addshow"},
        {SynLoading::addRemove, "REMOVE_NETLOAD_VIEW add"},
        {SynLoading::removeShow, "ADD_NETLOAD_VIEW remove"},
        {SynLoading::syningNetShow, "ADD_NETLOAD_VIEW syning"},
        {SynLoading::syningNetRemove, "REMOVE_NETLOAD_VIEW syning"},
        {SynLoading::manyCachNetShow, "ADD_NETLOAD_VIEW manyCaching"},
        {SynLoading::manyCachNetRemove, "REMOVE_NETLOAD_VIEW manyCaching"},
        {SynLoading::manyMusicRemoveAlertShow, "ADD_NETLOAD_VIEW manyRemove"},
        {SynLoading::skinChange, "ADD_NETLOAD_VIEW skinChange"},
        {SynLoading::manyMusicRemoveAlertHide, "REMOVE_NETLOAD_VIEW manyRemove"},
    };
    for (const auto& c : cases) {
        // Starting empty lets the comparison with a one-entry list catch a missing post as well as
        // an extra one.
        posts.clear();
        c.call();
        EXPECT_EQ(posts, QStringList{QString::fromLatin1(c.post)});
    }
}

TEST_F(LoadingNotices, TheWaitNoticeShowsOnlyInsideTheServiceRegion)
{
    // The list is not cleared between flags, so one entry after four calls means that three of
    // them posted nothing.
    for (int flag : {MXConfigure::Unknown, MXConfigure::Outside, MXConfigure::Undetermined, MXConfigure::Inside}) {
        // Set before the call, since Show decides by the flag in force at that moment.
        MXConfigure::ShareConfigure()->setChinaUserFlag(flag);
        SynLoading::Show();
    }
    EXPECT_EQ(posts, QStringList{QStringLiteral("ADD_LOADINGWAIT_VIEW false")});
}

} // namespace
