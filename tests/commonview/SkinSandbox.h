/*
 * Points the code under test at folders that belong to one test: the constructor redirects the
 * bundle and image search paths, sets up the documents paths and forgets loaded skins, and the
 * destructor undoes this before the member folders go. The writing helpers then put property lists
 * where the skin code looks for them. A skin list must be written before it is first asked for,
 * because it is kept until SkinManager::reset().
 */
#pragma once

#include "commonview/SkinManager.h"
#include "foundation/fileengine.h"
#include "platform/AppBundle.h"
#include "platform/PropertyList.h"
#include "support/TempHome.h"
#include "ui/Image.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh home and a bundle folder of the test's own, with the skin store's lists forgotten, for
// the life of the object.
class SkinSandbox {
public:
    SkinSandbox()
    {
        platform::AppBundle::setOverride(m_bundle.path());
        QDir(m_bundle.path()).mkpath(QStringLiteral("images"));
        m_oldImagePaths = ui::Image::searchPaths();
        ui::Image::setSearchPaths({m_bundle.filePath(QStringLiteral("images"))});
        fileengine::InitPath();
        // Lets fileengine ask for the current skin's name; the destructor takes the source away
        // again.
        SkinManager::installCurrentSkinNameSource();
        SkinManager::reset();
    }

    ~SkinSandbox()
    {
        SkinManager::reset();
        fileengine::setCurSkinNameSource({});
        platform::AppBundle::setOverride({});
        ui::Image::setSearchPaths(m_oldImagePaths);
    }

    QString bundleFile(const QString& name) const { return m_bundle.filePath(name); }
    QString documentsFile(const QString& name) const { return platform::AppHome::documentsPath() + u'/' + name; }

    // A skin dictionary with the given name and fields.
    static QVariantMap skin(const QString& name, QVariantMap fields = {})
    {
        // Inserted last, so the name argument replaces a "name" already in fields.
        fields.insert(QStringLiteral("name"), name);
        return fields;
    }

    void writeBundleSkins(const QVariantMap& skins) const
    {
        // A failed ASSERT leaves just this helper; the calling test runs on, marked as failed.
        ASSERT_TRUE(platform::PropertyList::write(bundleFile(QStringLiteral("Skin_0001.plist")), skins));
    }

    void writeConfig(const QString& path, const QString& curskin, QVariantMap more = {}) const
    {
        more.insert(QStringLiteral("curskin"), curskin);
        ASSERT_TRUE(platform::PropertyList::write(path, more));
    }

    QVariantMap readDocumentsConfig() const
    {
        return platform::PropertyList::read(documentsFile(QStringLiteral("skinconfig.plist"))).toMap();
    }

    // Makes the named skin the current one, among the two the tests name.
    void useSkin(const QString& name) const
    {
        writeBundleSkins({{QStringLiteral("a"), skin(QStringLiteral("经典蓝色"))},
                          {QStringLiteral("b"), skin(QStringLiteral("优雅粉色"))},
                          {QStringLiteral("c"), skin(QStringLiteral("清新绿色"))}});
        writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), name);
    }

private:
    TempHome m_home;
    QTemporaryDir m_bundle;
    QStringList m_oldImagePaths;
};
