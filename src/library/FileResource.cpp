/*
 * Answers one HTTP request of the upload service by turning it into calls on the delegate and
 * collecting the outcome in m_reply. handleRequest() clears that reply and picks an action by
 * method and path; the action fills it with a text, a redirect or a bare status. The answered flag
 * tells the caller whether a route took the request at all. The delegate may be null, so the
 * actions settle that case with an error status before they use it.
 */
#include "library/FileResource.h"

#include "library/LibraryLog.h"
#include "library/WebFileResourceDelegate.h"
#include "platform/AppHome.h"
#include "platform/KeptFile.h"
#include "platform/NotificationCenter.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSysInfo>
#include <QUrl>

bool FileResource::canHandle(const QString& path)
{
    // Both "/files/a.mp3" and "/files.json" give "files" here; "/" gives an empty segment and is
    // not handled.
    const QString first = path.section(QLatin1Char('/'), 1, 1).section(QLatin1Char('.'), 0, 0);
    return first.compare(QLatin1String("files"), Qt::CaseInsensitive) == 0
        || first.compare(QLatin1String("deviceName"), Qt::CaseInsensitive) == 0;
}

QMap<QString, QString> FileResource::formFields(const QByteArray& body)
{
    QMap<QString, QString> params;
    // Only pieces with exactly one "=" count: "Name=a&x&y=1=2" yields just name with the value
    // "a". A repeated key keeps its last value, since insert() replaces.
    for (const QString& piece : QString::fromUtf8(body).split(QLatin1Char('&'))) {
        const QStringList kv = piece.split(QLatin1Char('='));
        if (kv.size() == 2)
            params.insert(kv.at(0).toLower(), kv.at(1));
    }
    return params;
}

FileResource::Reply FileResource::handleRequest(const Request& request)
{
    m_reply = Reply();
    if (request.method == QLatin1String("GET")) {
        if (request.path.compare(QLatin1String("/files"), Qt::CaseInsensitive) == 0)
            actionList();
        else if (request.path.compare(QLatin1String("/deviceName"), Qt::CaseInsensitive) == 0)
            actionDeviceName();
    } else if (request.method == QLatin1String("POST")) {
        // A delete arrives as a POST whose _method field says so. The name is the second path
        // segment, "a.mp3" for "/files/a.mp3"; when it is empty the request stays unanswered.
        if (request.params.value(QStringLiteral("_method")).toLower() == QLatin1String("delete")) {
            const QString name = request.path.section(QLatin1Char('/'), 2, 2);
            if (!name.isEmpty())
                actionDelete(name);
        } else {
            actionNew(request);
            platform::NotificationCenter::defaultCenter()->post(QStringLiteral("UploadingSingleFileFinished"));
        }
    }
    return m_reply;
}

void FileResource::sendString(const QString& text, const QByteArray& mimeType)
{
    m_reply.status = 200;
    m_reply.body = text.toUtf8();
    m_reply.headers.insert("Content-Type",
                           (mimeType.isEmpty() ? QByteArray("text/plain") : mimeType) + "; charset=utf-8");
    m_reply.headers.insert("Cache-Control", "private, max-age=0, must-revalidate");
    m_reply.answered = true;
}

void FileResource::redirectoTo(const QString& location)
{
    m_reply.status = 302;
    m_reply.body = QStringLiteral("<html><body>You are being <a href=\"%1\">redirected</a>.</body></html>")
                       .arg(location.toHtmlEscaped())
                       .toUtf8();
    m_reply.headers.insert("Content-Type", "text/html; charset=utf-8");
    m_reply.headers.insert("Location", location.toUtf8());
    m_reply.answered = true;
}

void FileResource::actionList()
{
    if (!m_delegate) {
        m_reply = {404, {}, {}, true};
        return;
    }
    // Two files give "[{'name':'a.mp3', 'id':0},{'name':'b.mp3', 'id':1}]": the id is the
    // delegate's index at the time of the listing.
    QString text = QStringLiteral("[");
    const int count = m_delegate->implementsListing() ? m_delegate->numberOfFiles() : 0;
    for (int i = 0; i < count; ++i) {
        QString name = m_delegate->fileNameAtIndex(i);
        name.replace(QLatin1String("'"), QLatin1String("\\'"));
        // One arg() call: a "%1" inside the name must not take the number.
        text += QStringLiteral("{'name':'%1', 'id':%2},").arg(name, QString::number(i));
    }
    // Without files the text is still "[", so nothing is cut and the reply is "[]".
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    text += QLatin1Char(']');
    sendString(text);
}

void FileResource::actionDeviceName()
{
    if (!m_delegate) {
        m_reply = {404, {}, {}, true};
        return;
    }
    sendString(QStringLiteral("{\"status\":1,\"user\":\"%1\",\"model\":\"%2\"}")
                   .arg(QSysInfo::machineHostName(), QSysInfo::prettyProductName()));
}

void FileResource::actionNew(const Request& request)
{
    if (!m_delegate) {
        m_reply = {503, {}, {}, true};
        return;
    }
    sendString(QStringLiteral("success"));
    // The delegate is called only with both a name and a stored file; otherwise the request just
    // gets its answer.
    if (m_delegate->implementsUpload() && !request.uploadName.isEmpty() && !request.uploadTempPath.isEmpty())
        m_delegate->newFileDidUpload(request.uploadName, request.uploadTempPath);
}

void FileResource::actionDelete(const QString& name)
{
    if (!m_delegate) {
        m_reply = {503, {}, {}, true};
        return;
    }
    if (m_delegate->implementsDelete())
        m_delegate->fileShouldDelete(QUrl::fromPercentEncoding(name.toUtf8()));
    // The redirect is sent whether or not the delegate implements deleting.
    redirectoTo(QStringLiteral("/"));
}

void FileResource::actionShow(const QString& name)
{
    // The not-found reply comes first because sendFile() overwrites only status, body and type:
    // the answered flag set here has to serve the success case too.
    m_reply = {404, {}, {}, true};
    if (!m_delegate)
        return;
    const QString fileName = QUrl::fromPercentEncoding(name.toUtf8());
    if (!sendFile(m_delegate->filePathForFileName(fileName)))
        qCWarning(lcLibrary, "Upload routes: no file to show for %s", qPrintable(fileName));
}

bool FileResource::sendFile(const QString& path)
{
    QFile file;
    // A failed open leaves m_reply untouched, so the caller's 404 stands.
    if (platform::KeptFile::openRegular(path, file) != platform::KeptFile::Found::File)
        return false;
    m_reply.status = 200;
    m_reply.body = file.readAll();
    m_reply.headers.insert("Content-Type", QMimeDatabase().mimeTypeForFile(path).name().toUtf8());
    return true;
}

double FileResource::totalDiskSpace() { return platform::AppHome::totalGigabytes(); }

double FileResource::freeDiskSpace() { return platform::AppHome::freeGigabytes(); }
