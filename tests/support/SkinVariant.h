#pragma once

#include "commonview/SkinConfig.h"
#include "commonview/SkinManager.h"
#include "ui/Image.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Makes a shipped skin current and gives it its own variant of one image: a plain colour of the
// size in points, drawn at double resolution in an image folder of its own. Both go again with
// the object. The home must be the test's own.
class SkinVariant {
public:
    SkinVariant(const QString& skin, const QString& variantName, const QSize& points, const QColor& colour)
        : m_paths(ui::Image::searchPaths())
    {
        QImage image(points * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        const QString stem = variantName.chopped(4); // without ".png"
        EXPECT_TRUE(image.save(m_folder.filePath(stem + QStringLiteral("@2x.png"))));
        ui::Image::setSearchPaths(m_paths + QStringList{m_folder.path()});
        EXPECT_TRUE(SkinConfig::SaveCurSkinName(skin));
        SkinManager::reset();
    }
    ~SkinVariant()
    {
        ui::Image::setSearchPaths(m_paths);
        SkinManager::reset();
    }

private:
    QStringList m_paths;
    QTemporaryDir m_folder;
};
