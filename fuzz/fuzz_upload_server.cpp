// Requests to the upload server. The first byte picks what is read:
// - even: a request target, mapped to a file of the document root, which it never leaves;
// - odd: "method\npath\nbody", the body read as a form and the request handed to the upload
//   routes, whose answers are whole and which hand on only what the request named.
#include "FuzzCheck.h"

#include "library/FileResource.h"
#include "library/HTTPServer.h"
#include "library/WebFileResourceDelegate.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class Owner : public WebFileResourceDelegate {
public:
    bool implementsListing() const override { return true; }
    int numberOfFiles() override { return 3; }
    QString fileNameAtIndex(int i) override { return QStringList{"a.mp3", "it's.mp3", "%1.mp3"}.value(i); }
    bool implementsUpload() const override { return true; }
    void newFileDidUpload(const QString& name, const QString& path) override { uploads += name + path; }
    bool implementsDelete() const override { return true; }
    void fileShouldDelete(const QString& name) override { deleted = name; }

    QString uploads;
    QString deleted;
};

QString g_root;

void target(const QByteArray& bytes)
{
    const QString path = HTTPServer::httpServer()->filePathForURI(QString::fromUtf8(bytes));
    if (path.isEmpty())
        return;
    FUZZ_CHECK(path.startsWith(g_root + QLatin1Char('/')));
    FUZZ_CHECK(QDir::cleanPath(path) == path);
    FUZZ_CHECK(!path.contains(QLatin1String("/../")) && !path.endsWith(QLatin1String("/..")));
}

void request(const QByteArray& bytes)
{
    const QList<QByteArray> parts = bytes.split('\n');
    FileResource::Request request;
    request.method = QString::fromUtf8(parts.value(0));
    request.path = QString::fromUtf8(parts.value(1));
    const QByteArray body = bytes.mid(parts.value(0).size() + parts.value(1).size() + 2);
    request.params = FileResource::formFields(body);
    for (auto it = request.params.cbegin(); it != request.params.cend(); ++it)
        FUZZ_CHECK(it.key() == it.key().toLower());
    FileResource::canHandle(request.path);

    Owner owner;
    FileResource resource(&owner);
    const FileResource::Reply reply = resource.handleRequest(request);
    FUZZ_CHECK(owner.uploads.isEmpty()); // no file came with the request
    if (!reply.answered)
        return;
    FUZZ_CHECK(reply.status == 200 || reply.status == 302);
    FUZZ_CHECK(reply.headers.contains("Content-Type"));
    if (reply.status == 302)
        FUZZ_CHECK(reply.headers.value("Location") == "/");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir root;
    HTTPServer::httpServer()->setDocumentRoot(root.path());
    g_root = HTTPServer::httpServer()->documentRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        request(bytes);
    else
        target(bytes);
    return 0;
}
