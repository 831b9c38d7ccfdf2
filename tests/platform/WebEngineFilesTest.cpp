/*
 * Checks the file name that WebEngineFiles::missing() gives as the helper and the resources come
 * and go in a temporary home, found through two environment variables.
 */
#include "platform/WebEngineFiles.h"
#include "support/SetVariable.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::WebEngineFiles;

namespace {

// Makes an empty file, which is enough to count as present here. A failed assertion leaves only
// this function, not the test that called it.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

// The helper process and the resources, each where its variable points: the first missing is
// named (the engine would end the process without it), nothing when both are there.
TEST(WebEngineFiles, NamesTheFirstFileTheEngineWouldEndTheProcessWithout)
{
    TempHome home;
    const QString helper = home.file(QStringLiteral("QtWebEngineProcess"));
    const QString resources = home.file(QStringLiteral("resources"));
    QDir().mkpath(resources);
    touch(helper);
    struct Case {
        const char* name;
        // The first case points into a folder "none" that is not made, so the helper is missing
        // although the real file stays in place.
        QString helperAt;
        bool resourcesThere;
        QString missing;
    } cases[] = {
        {"no helper", home.file(QStringLiteral("none/QtWebEngineProcess")), true, QStringLiteral("QtWebEngineProcess")},
        {"no resources", helper, false, QStringLiteral("qtwebengine_resources.pak")},
        {"both there", helper, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one resources folder, so a file left by the case before is removed
        // first; otherwise "no resources" would find the one made for "no helper".
        QFile::remove(resources + QStringLiteral("/qtwebengine_resources.pak"));
        if (c.resourcesThere)
            touch(resources + QStringLiteral("/qtwebengine_resources.pak"));
        SetVariable process("QTWEBENGINEPROCESS_PATH", QFile::encodeName(c.helperAt));
        SetVariable pak("QTWEBENGINE_RESOURCES_PATH", QFile::encodeName(resources));
        EXPECT_EQ(WebEngineFiles::missing(), c.missing);
    }
}
