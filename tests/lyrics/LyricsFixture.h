#pragma once

#include "support/TempHome.h"

#include "DemoLyrics.h"
#include "foundation/fileengine.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "lyrics/LyricShower.h"
#include "lyrics/vlr.h"
#include "lyrics/vlrdelegate.h"

#include <QFile>

#include <gtest/gtest.h>
#include <optional>

// A fresh home with the lyrics folder and the application database, and a fresh offset store.
class LyricsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fileengine::InitPath();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        LyricShower::reset();
    }
    void TearDown() override
    {
        LyricShower::reset();
        DataPersistenceFactory::reset();
    }

    // Writes bytes as a file of the lyrics folder and answers its full path.
    static QString writeLyric(const QString& name, const QByteArray& bytes)
    {
        const QString path = fileengine::lyricPath() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
    static const DemoSong& demoSong(int i = 0)
    {
        static const DemoCatalogue catalogue = DemoCatalogue::standard();
        return catalogue.songs()[size_t(i)];
    }

    TempHome home;
};

// Keeps what the reader hands over: nothing, a null text or a text.
class TextCatcher : public vlrdelegate {
public:
    void explaSongWord(const QString& text) override { received = text; ++calls; }
    std::optional<QString> received;
    int calls = 0;
};
