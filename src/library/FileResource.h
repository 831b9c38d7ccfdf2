#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class WebFileResourceDelegate;

// The routes of the upload service on one request: the listing of the shared files, the
// device's name, an upload and a delete. Built by the embedded server for each request it can
// handle; the reply is collected here and written by the server.
class FileResource {
public:
    struct Reply {
        int status = 404;
        QByteArray body;
        QMap<QByteArray, QByteArray> headers;
        bool answered = false;
    };

    // The request as the server read it. uploadName and uploadTempPath come only from the
    // multipart parser, never from a form field.
    struct Request {
        QString method;
        QString path;
        QMap<QString, QString> params; // form fields, keys lower-cased
        QString uploadName;
        QString uploadTempPath;
    };

    explicit FileResource(WebFileResourceDelegate* delegate)
        : m_delegate(delegate)
    {
    }

    // True when the first path segment, cut at its first ".", is "files" or "deviceName".
    static bool canHandle(const QString& path);
    // The form fields of an urlencoded body: keys lower-cased, values as sent.
    static QMap<QString, QString> formFields(const QByteArray& body);

    Reply handleRequest(const Request& request);

    void actionList();
    void actionDeviceName();
    void actionNew(const Request& request);
    void actionDelete(const QString& name);
    // The file the delegate keeps under the name (percent-escapes undone), as the reply to a GET;
    // not found without a delegate or a readable file.
    void actionShow(const QString& name);
    // The reply the last action collected.
    const Reply& reply() const { return m_reply; }

    // Size and free space of the home's file system, in gigabytes.
    static double totalDiskSpace();
    static double freeDiskSpace();

private:
    void sendString(const QString& text, const QByteArray& mimeType = QByteArray());
    void redirectoTo(const QString& location);
    // False when there is no file to read at the path.
    bool sendFile(const QString& path);

    WebFileResourceDelegate* m_delegate;
    Reply m_reply;
};
