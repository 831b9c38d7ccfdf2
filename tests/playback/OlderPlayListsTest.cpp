// The older play lists: moving through a list of addresses, and the random orders.
#include "FakePlayEngine.h"

#include "playback/PlayingPlayList.h"
#include "playback/RandomPlayList.h"

#include <gtest/gtest.h>

namespace {

const QStringList kList{"a", "b", "c", "d", "e"};

// Every address is there once, and none stayed in its place.
void expectOneCycleOf(const QStringList& order, const QStringList& list)
{
    // A fatal check leaves this helper but not the calling test; it keeps order[i] below from
    // reading past a shorter order. Equal sizes also make the count check enough: five addresses
    // found once each leave no room for a sixth.
    ASSERT_EQ(order.size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(order.count(list[i]), 1) << qPrintable(list[i]);
        EXPECT_NE(order[i], list[i]) << i;
    }
}

TEST(OlderPlayLists, NextAndPreviousWrapAroundWithoutMovingTheIndex)
{
    PlayingPlayList list;
    EXPECT_TRUE(list.nextMusic().isNull());
    EXPECT_TRUE(list.previoursMusic().isNull());
    EXPECT_EQ(list.userDefineID(), -1);
    list.reset(kList);

    struct Case {
        qint32 index;
        const char* next;
        const char* previous;
    };
    // With five addresses, index 4 wraps forward to "a" and index 0 back to "e". An index outside
    // the list is stored as given, and from there next is the first address and previous the last:
    // 9 gives "a" and "e", where a plain (9 - 1) % 5 would give "d".
    for (const Case& c : {Case{0, "b", "e"}, Case{2, "d", "b"}, Case{4, "a", "d"}, Case{9, "a", "e"}, Case{-5, "a", "e"}}) {
        list.setCurPlayIndex(c.index);
        EXPECT_EQ(list.nextMusic(), c.next) << c.index;
        EXPECT_EQ(list.previoursMusic(), c.previous) << c.index;
        EXPECT_EQ(list.curPlayIndex(), c.index);
    }

    list.setCurPlayIndexForURL("d");
    EXPECT_EQ(list.curPlayIndex(), 3);
    // An unknown address leaves the index at 3 instead of clearing it.
    list.setCurPlayIndexForURL("missing");
    EXPECT_EQ(list.curPlayIndex(), 3);
}

TEST(OlderPlayLists, RandomOrdersAreMadeOnlyInRandomPlay)
{
    FakePlayEngine engine;
    PlayEngine::setInstance(&engine);
    const auto random = RandomPlayList::randomPlayList();

    random->initRandomList(kList, 7); // list loop: nothing
    EXPECT_TRUE(random->playList().isEmpty());
    engine.mode = 1;
    // Set away from 0 so that the check below shows that building an order rewinds the index.
    random->setCurPlayIndex(3);
    random->initRandomList(kList, 7);
    expectOneCycleOf(random->playList(), kList);
    EXPECT_EQ(random->userDefineID(), 7);
    EXPECT_EQ(random->curPlayIndex(), 0);
    const QStringList first = random->playList();
    random->initRandomList(QStringList{"x", "y"}, 7); // the same list again: kept
    EXPECT_EQ(random->playList(), first);

    PlayingPlayList playing;
    playing.reset(kList);
    playing.setPlayMode(2);
    EXPECT_EQ(playing.playList(), kList);
    playing.setPlayMode(1);
    expectOneCycleOf(playing.playList(), kList);
    const QStringList shuffled = playing.playList();
    playing.setPlayMode(1); // already random: kept
    EXPECT_EQ(playing.playList(), shuffled);
    EXPECT_EQ(playing.playmode(), 1);

    // The shared list and the engine pointer outlive this test unless cleared, and engine is a
    // local object.
    RandomPlayList::reset();
    PlayEngine::setInstance(nullptr);
}

} // namespace
