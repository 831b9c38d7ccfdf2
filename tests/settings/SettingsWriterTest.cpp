#include "settings/SettingsWriter.h"

#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A flush that gives up on the writer's thread while it makes one file puts the rest in place
// itself, a newer content of that same file among it: the older one, made after that, must not
// replace it.
TEST(SettingsWriterTest, AFileStillBeingMadeWhenAFlushGivesUpNeverReplacesItsNewerContent)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("made.plist"));
    std::promise<void> makingBegan;
    std::promise<void> letItEnd;
    std::shared_future<void> ends = letItEnd.get_future().share();
    SettingsWriter::writeLater(path, [&makingBegan, ends] {
        makingBegan.set_value();
        ends.wait();
        return QByteArray("older");
    });
    ASSERT_EQ(makingBegan.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    SettingsWriter::writeLater(path, [] { return QByteArray("newer"); });
    EXPECT_FALSE(SettingsWriter::flush(std::chrono::milliseconds(50)));
    EXPECT_EQ(contentOf(path), "newer");
    letItEnd.set_value();
    EXPECT_TRUE(SettingsWriter::flush(std::chrono::seconds(10)));
    EXPECT_EQ(contentOf(path), "newer");
    EXPECT_FALSE(SettingsWriter::isPending(path));
}

} // namespace
