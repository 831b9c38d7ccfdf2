/*
 * Checks how the current skin's name and the list of skins are found, kept and repaired on disk,
 * and what other code derives from them. The tests write property lists to the bundle or documents
 * folder, call SkinConfig, SkinManager, MXCommonTools or fileengine, and then compare the answer
 * and often the stored file too. The name is looked up again at each question, while the list is
 * loaded once and kept until a reset, so a test can change the name freely but must write its
 * skins first.
 */
#include "SkinFixture.h"

#include "commonview/SkinConfig.h"
#include "foundation/MXCommonTools.h"
#include "foundation/UIColorColorEx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kOldPink = QStringLiteral("粉色心情");
const QString kGreen = QStringLiteral("清新绿色");

using SkinStore = SkinFixture;

TEST_F(SkinStore, CurrentNameComesFromTheDocumentsCopyOfTheBundleFile)
{
    // No documents file exists yet, so the first question for the name has to copy the bundle's
    // file before it can answer.
    writeConfig(bundleFile(QStringLiteral("skinconfig.plist")), kPink);
    EXPECT_EQ(SkinConfig::CurSkinName(), kPink);
    EXPECT_EQ(readDocumentsConfig().value(QStringLiteral("curskin")).toString(), kPink);

    // The copy is the documents file from then on.
    writeConfig(bundleFile(QStringLiteral("skinconfig.plist")), kGreen);
    // The bundle now says green, but the documents copy made above still says pink and wins.
    EXPECT_EQ(SkinConfig::CurSkinName(), kPink);
}

TEST_F(SkinStore, DefaultNameWhenNoFileCanBeRead)
{
    // With neither a documents file nor a bundle file to copy, the answer is the built-in name,
    // and asking leaves no file behind.
    EXPECT_EQ(SkinConfig::CurSkinName(), kBlue);
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("skinconfig.plist"))));
    // Saving changes an existing dictionary and does not start a new one: with no file and nothing
    // to copy it reports failure and creates nothing.
    EXPECT_FALSE(SkinConfig::SaveCurSkinName(kPink));
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("skinconfig.plist"))));

    // Each entry can be opened as a file but yields no usable name. The last holds the number 3
    // under the right key, which must give the default name and not the text "3".
    const struct {
        const char* what;
        QByteArray contents;
    } unreadable[] = {
        {"not a property list", "garbage"},
        {"not a dictionary", platform::PropertyList::serialize(QVariantList{kPink})},
        {"no name", platform::PropertyList::serialize(QVariantMap{{"other", kPink}})},
        {"name not a text", platform::PropertyList::serialize(QVariantMap{{"curskin", 3}})},
    };
    for (const auto& c : unreadable) {
        QFile file(documentsFile(QStringLiteral("skinconfig.plist")));
        // Truncate drops what the previous case wrote, so each case is judged on its own bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contents);
        file.close();
        EXPECT_EQ(SkinConfig::CurSkinName(), kBlue) << c.what;
    }
}

// A damaged skin settings file is set aside, as the other settings files are, and the bundle's
// copy takes its place: the bundle's skin is shown and a new choice is kept.
TEST_F(SkinStore, ADamagedFileIsSetAsideAndReplacedByTheBundleCopy)
{
    writeConfig(bundleFile(QStringLiteral("skinconfig.plist")), kPink);
    // The repair has to work whichever call meets the damage first, so one pass starts with a read
    // and the other with a save. The second pass damages the file that the first one repaired.
    for (const bool saveFirst : {false, true}) {
        SCOPED_TRACE(saveFirst ? "saved to" : "read");
        const QString path = documentsFile(QStringLiteral("skinconfig.plist"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text breaks off inside the string element, so the file starts like a real property
        // list but cannot be parsed.
        file.write("<plist><dict><key>curskin</key><string>");
        file.close();
        const QDir documents(QFileInfo(path).absolutePath());
        // The first pass leaves its refused file in the folder, so the second starts from one and
        // must end with two. Counting the difference also shows that a later refused file does not
        // overwrite an earlier one.
        const qsizetype asideBefore = documents.entryList({QStringLiteral("skinconfig.plist.refused-*")}).size();
        if (saveFirst) {
            // Saving succeeds here, unlike with no files at all, because the bundle's copy gives
            // it a dictionary to change. Green must then win over the pink that came with that
            // copy.
            EXPECT_TRUE(SkinConfig::SaveCurSkinName(kGreen));
            EXPECT_EQ(SkinConfig::CurSkinName(), kGreen);
        } else {
            EXPECT_EQ(SkinConfig::CurSkinName(), kPink);
            // Reading alone has to restore the file on disk, not just answer with the bundle's
            // name.
            EXPECT_EQ(readDocumentsConfig().value(QStringLiteral("curskin")).toString(), kPink);
        }
        const QStringList aside = documents.entryList({QStringLiteral("skinconfig.plist.refused-*")});
        ASSERT_EQ(aside.size(), asideBefore + 1);
    }
}

TEST_F(SkinStore, OldPinkNameIsRenamedInTheFileKeepingOtherKeys)
{
    // The key "keep" stands for settings this code knows nothing about; it must survive both the
    // renaming and a later save.
    writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), kOldPink, {{QStringLiteral("keep"), 42}});
    EXPECT_EQ(SkinConfig::CurSkinName(), kPink);
    // The file is read directly, since a correct answer from CurSkinName alone would not show that
    // the new name was written back.
    const QVariantMap stored = readDocumentsConfig();
    EXPECT_EQ(stored.value(QStringLiteral("curskin")).toString(), kPink);
    EXPECT_EQ(stored.value(QStringLiteral("keep")).toInt(), 42);

    EXPECT_TRUE(SkinConfig::SaveCurSkinName(kGreen));
    EXPECT_EQ(readDocumentsConfig().value(QStringLiteral("keep")).toInt(), 42);
    EXPECT_EQ(SkinConfig::CurSkinName(), kGreen);
}

TEST_F(SkinStore, SkinRecordsTakeEveryFieldFromTheirKeys)
{
    QVariantMap full = skin(kPink);
    // These keys and the fields array below are matched by position, 22 of each. A new field needs
    // its key and its member at the same place in both lists, because the comparing loop runs over
    // the keys and would read past the array if a member were missing. The key "localimage" is
    // paired with the member spelled loaclimage.
    const QStringList textKeys = {"barcolor",
                                  "maincolor",
                                  "path",
                                  "egimge",
                                  "playimage",
                                  "vlroffcolor",
                                  "vlroncolor",
                                  "cellselectcolor",
                                  "buttoncolor",
                                  "tabbarbgcolor",
                                  "nowplayloadcolor",
                                  "tabbarselectcolor",
                                  "bartextcolor",
                                  "switchbgcolor",
                                  "switchviewbgcolor",
                                  "localimage",
                                  "skinhead",
                                  "celltitlecolor_local",
                                  "currenttimecolor",
                                  "celltitlecolor_online",
                                  "playbar_textcolor",
                                  "pageheaderbgcolor"};
    // Each value is made from its own key, as in "barcolor-value", so two fields swapped by the
    // reader would show up as a mismatch.
    for (const QString& key : textKeys)
        full.insert(key, key + QStringLiteral("-value"));
    full.insert(QStringLiteral("type"), 7);
    // Stored as text on purpose: the reader must turn "2" into the number 2.
    full.insert(QStringLiteral("statusbarstyle"), QStringLiteral("2"));
    full.insert(QStringLiteral("isuse"), true);
    // Key "a" sorts before "b" in the map, which is why the full record is expected at index 0 and
    // the bare one at index 1.
    writeBundleSkins({{QStringLiteral("a"), full}, {QStringLiteral("b"), skin(kBlue)}});

    const QList<SkinInfoPtr> skins = SkinManager::allSkinInfos();
    ASSERT_EQ(skins.size(), 2);
    const SkinInfo& s = *skins[0];
    EXPECT_EQ(s.name, kPink);
    EXPECT_EQ(s.type, 7);
    EXPECT_EQ(s.statusbarstyle, 2);
    EXPECT_TRUE(s.isuse);
    const QString fields[] = {s.barcolor,
                              s.maincolor,
                              s.path,
                              s.egimge,
                              s.playimage,
                              s.vlroffcolor,
                              s.vlroncolor,
                              s.cellselectcolor,
                              s.buttoncolor,
                              s.tabbarbgcolor,
                              s.nowplayloadcolor,
                              s.tabbarselectcolor,
                              s.bartextcolor,
                              s.switchbgcolor,
                              s.switchviewbgcolor,
                              s.loaclimage,
                              s.skinhead,
                              s.celltitlecolor_local,
                              s.currenttimecolor,
                              s.celltitlecolor_online,
                              s.playbar_textcolor,
                              s.pageheaderbgcolor};
    for (int i = 0; i < textKeys.size(); ++i)
        EXPECT_EQ(fields[i], textKeys[i] + QStringLiteral("-value"));

    // Missing keys: null texts and zero numbers, unlike a new record.
    const SkinInfo& bare = *skins[1];
    EXPECT_TRUE(bare.skinhead.isNull());
    EXPECT_TRUE(bare.barcolor.isNull());
    EXPECT_EQ(bare.type, 0);
    EXPECT_FALSE(bare.isuse);
    // A record made in code starts with type -1 and an empty but non-null skinhead, whereas one
    // read from a dictionary without these keys has type 0 and a null skinhead. Callers can tell
    // the two apart, so the defaults must not be merged.
    const SkinInfo fresh;
    EXPECT_EQ(fresh.type, -1);
    EXPECT_TRUE(fresh.skinhead.isEmpty() && !fresh.skinhead.isNull());
}

TEST_F(SkinStore, UseFlagReadsBooleansNumbersAndTexts)
{
    // Texts are judged by their content, not by being non-empty: "NO", "false" and "" are false.
    // In a number, leading blanks and zeros do not decide, so " 007" is true because of its 7,
    // while "000" is false.
    const struct {
        QVariant value;
        bool expected;
    } cases[] = {{true, true},   {false, false},   {1, true},      {0, false},     {"YES", true}, {"NO", false},
                 {"true", true}, {"false", false}, {" 007", true}, {"000", false}, {"", false}};
    for (const auto& c : cases) {
        const SkinInfoPtr info = SkinInfo::fromDictionary({{QStringLiteral("isuse"), c.value}});
        EXPECT_EQ(info->isuse, c.expected) << c.value.toString().toStdString();
    }
}

TEST_F(SkinStore, ListIsLoadedOncePerProcess)
{
    writeBundleSkins({{QStringLiteral("a"), skin(kBlue)}});
    ASSERT_EQ(SkinManager::allSkinInfos().size(), 1);
    // The file now holds two skins, but the list loaded a moment ago is kept, so the count stays
    // at one.
    writeBundleSkins({{QStringLiteral("a"), skin(kBlue)}, {QStringLiteral("b"), skin(kPink)}});
    EXPECT_EQ(SkinManager::allSkinInfos().size(), 1);

    SkinManager::reset();
    QFile::remove(bundleFile(QStringLiteral("Skin_0001.plist")));
    // An empty result is remembered like a full one: the file written next is not looked at until
    // another reset.
    EXPECT_TRUE(SkinManager::allSkinInfos().isEmpty());
    writeBundleSkins({{QStringLiteral("a"), skin(kBlue)}});
    EXPECT_TRUE(SkinManager::allSkinInfos().isEmpty());
    // With no skins loaded there is none to match the current name, and the answer is a null
    // pointer that callers have to check.
    EXPECT_EQ(SkinManager::curSkinInfo(), nullptr);
}

TEST_F(SkinStore, CurrentSkinIsTheFirstOfItsNameInKeyOrder)
{
    // Two skins share a name. The map orders them by key, so "a" comes first although "b" is
    // written first here, and "first_" is the expected head.
    writeBundleSkins({{QStringLiteral("b"), skin(kPink, {{"skinhead", "second_"}})},
                      {QStringLiteral("a"), skin(kPink, {{"skinhead", "first_"}})},
                      {QStringLiteral("c"), skin(kBlue)}});
    writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), kPink);
    ASSERT_NE(SkinManager::curSkinInfo(), nullptr);
    EXPECT_EQ(SkinManager::curSkinInfo()->skinhead, QStringLiteral("first_"));

    // The name changes without a reset and the next question already uses it. Green is not among
    // the loaded skins, so the result is null; no other skin is put in its place.
    writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), kGreen);
    EXPECT_EQ(SkinManager::curSkinInfo(), nullptr);
}

TEST_F(SkinStore, SkinQuestionsOfTheCommonTools)
{
    writeBundleSkins({{QStringLiteral("a"), skin(kBlue, {{"vlroncolor", "#0EA9E4"}, {"vlroffcolor", "#FFFFFF"}})},
                      {QStringLiteral("b"), skin(kPink)},
                      {QStringLiteral("c"), skin(kGreen)}});
    // The older pink name counts as pink and gives 2. A name that belongs to no skin gives 3, the
    // same number as green, so 3 alone does not prove that green is stored.
    const struct {
        QString stored;
        int number;
    } cases[] = {{kBlue, 1}, {kPink, 2}, {kOldPink, 2}, {kGreen, 3}, {"不存在", 3}};
    for (const auto& c : cases) {
        writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), c.stored);
        EXPECT_EQ(MXCommonTools::getCurrentSkin(), c.number) << c.stored.toStdString();
    }
    writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), kBlue);
    // The front colour is taken from vlroncolor and the back colour from vlroffcolor of the
    // current skin.
    EXPECT_EQ(MXCommonTools::lyricFrontColorFromSkin(), QStringLiteral("#0EA9E4"));
    EXPECT_EQ(MXCommonTools::lyricBackColorFromSkin(), QStringLiteral("#FFFFFF"));
    writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), "不存在");
    // No skin has this name, so there is no record to take a colour from; the text is null and no
    // default colour is supplied.
    EXPECT_TRUE(MXCommonTools::lyricFrontColorFromSkin().isNull());
}

TEST_F(SkinStore, SkinImageFolderIsNamedAfterTheCurrentSkin)
{
    // The two odd names are listed as real skins, so a missing skin cannot explain the null paths
    // expected below; the name itself must be the reason.
    writeBundleSkins(
        {{QStringLiteral("a"), skin(kPink)}, {QStringLiteral("b"), skin("../..")}, {QStringLiteral("c"), skin("a/b")}});
    writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), kPink);
    EXPECT_EQ(fileengine::getCurSkinPath(), documentsFile(QStringLiteral("SkinImage/") + kPink));
    // Asking for the path also creates the folder, as nothing in the test makes it.
    EXPECT_TRUE(QFileInfo(fileengine::getCurSkinPath()).isDir());

    // Used as a folder name, "../.." would climb out of SkinImage and "a/b" would point to a
    // folder inside another one. Both must give a null path.
    for (const char* unsafe : {"../..", "a/b"}) {
        writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), unsafe);
        EXPECT_TRUE(fileengine::getCurSkinPath().isNull()) << unsafe;
    }
}

TEST_F(SkinStore, LegacyFilesHandTheirSkinInUseOnAndGo)
{
    // The stored choice is blue, so the pink expected at the end can only come from the legacy
    // list.
    writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), kBlue);
    // Here the skin in use is marked by isuse inside the list, and under the older pink name. The
    // hand-over therefore has to find the flag, and the name has to come out in its present form.
    const QVariantMap legacy = {{QStringLiteral("a"), skin(kBlue, {{"playbar_textcolor", "#123456"}})},
                                {QStringLiteral("b"), skin(kOldPink, {{"isuse", true}})}};
    ASSERT_TRUE(platform::PropertyList::write(documentsFile(QStringLiteral("Skin_0001.plist")), legacy));
    ASSERT_TRUE(platform::PropertyList::write(documentsFile(QStringLiteral("Skin_0000.plist")),
                                              QVariantMap{{QStringLiteral("a"), skin(kGreen, {{"isuse", true}})}}));

    // Loads the first legacy list before the hand-over starts, which is what makes its skin stand
    // against the green one in the second file.
    const QList<SkinInfoPtr> old = SkinManager::allSkinInfos(documentsFile(QStringLiteral("Skin_0001.plist")));
    ASSERT_EQ(old.size(), 2);
    EXPECT_EQ(old[0]->playbar_textcolor, QString("")); // not read from legacy files

    SkinConfig::ReSkinConfigPath();
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("Skin_0001.plist"))));
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("Skin_0000.plist"))));
    // The legacy list is read once, so the first file's skin in use stands.
    EXPECT_EQ(SkinConfig::CurSkinName(), kPink);
}

TEST_F(SkinStore, ShippedFilesNameTheDefaultSkin)
{
    // Drops the test's bundle so that the application's own files are read. This must come before
    // the list is first requested, since a loaded list is kept.
    platform::AppBundle::setOverride({});
    EXPECT_EQ(SkinConfig::CurSkinName(), kBlue);
    QStringList names;
    for (const SkinInfoPtr& s : SkinManager::allSkinInfos()) {
        names << s->name;
        // A colour text that converts to 0 counts as a failure, so an empty or misspelled entry in
        // these six fields of a shipped skin is noticed.
        for (const QString& color :
             {s->barcolor, s->maincolor, s->buttoncolor, s->nowplayloadcolor, s->tabbarbgcolor, s->bartextcolor})
            EXPECT_NE(UIColorColorEx::RGBWithString(color), 0u) << color.toStdString();
    }
    EXPECT_TRUE(names.contains(kBlue));
    EXPECT_TRUE(names.contains(kPink));
    // Dereferenced without a null check; the default name must therefore also be in the shipped
    // list.
    EXPECT_EQ(SkinManager::curSkinInfo()->name, kBlue);
}

} // namespace

namespace {

// Saves a skin dictionary and reads the documents file back directly, so that the comparison
// covers the whole stored map and does not pass through the list kept in memory.
TEST_F(SkinFixture, SkinListIsSavedToTheDocumentsCopy)
{
    const QVariantMap skins = {{QStringLiteral("a"), skin(QStringLiteral("清新绿色"))}};
    EXPECT_TRUE(SkinConfig::SaveSkinConfig(skins));
    EXPECT_EQ(platform::PropertyList::read(documentsFile(QStringLiteral("Skin_0001.plist"))), QVariant(skins));
}

} // namespace
