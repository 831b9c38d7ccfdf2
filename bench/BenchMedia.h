#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

// The media files the benchmarks play: those the build makes beside the test executables
// (tests/media), or, in a build without the tests, the same files made here with the ffmpeg
// command into a folder of this process. Empty, with the reason printed, when neither is there.
class BenchMedia {
public:
    static QString path(const QString& name)
    {
        static const std::filesystem::path built =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / "tests" / "media";
        const QString found = QString::fromStdString((built / name.toStdString()).lexically_normal().string());
        if (QFile::exists(found))
            return found;
        static QTemporaryDir made;
        const QString file = made.filePath(name);
        if (QFile::exists(file))
            return file;
        const QStringList recipe = recipeFor(name);
        if (recipe.isEmpty()) {
            std::fprintf(stderr, "no test media %s (in %s) and no recipe to make it\n", qPrintable(name),
                         qPrintable(found));
            return {};
        }
        const int status = QProcess::execute(
            QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-loglevel", "error", "-y"} + recipe + QStringList{file});
        if (status != 0 || !QFile::exists(file)) {
            std::fprintf(stderr, "no test media %s (in %s), and ffmpeg could not make it (status %d)\n",
                         qPrintable(name), qPrintable(found), status);
            return {};
        }
        return file;
    }

private:
    // The build's recipes (tests/CMakeLists.txt) of the files the benchmarks play.
    static QStringList recipeFor(const QString& name)
    {
        const QRegularExpressionMatch tone = QRegularExpression(QStringLiteral("^tone_(\\d+)s\\.mp3$")).match(name);
        if (tone.hasMatch())
            return {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(tone.captured(1)),
                    "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k"};
        if (name == QLatin1String("mv_4s.mp4"))
            return {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-f", "lavfi", "-i", "sine=frequency=440",
                    "-t", "4", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "veryfast", "-c:a", "aac",
                    "-b:a", "96k", "-movflags", "+faststart"};
        return {};
    }
};
