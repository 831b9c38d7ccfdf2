#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

class QFile;

// The body of a request to the upload routes, taken in pieces of at most 8190 bytes as it
// arrives: "UploadingProgress" is posted before the first piece and after each one, with the
// fraction of the body read. Each piece is parsed as it comes. A form body gives its fields (a
// field split between two pieces is joined first). A multipart body gives the first part that
// carries a file name: its bytes go to a new temporary file, which holds exactly the part's bytes
// also when the boundary that closes it is split between two pieces. A file part that never
// closes is removed when the body ends.
class UploadBodyReader {
public:
    static constexpr int kPieceBytes = 8190;

    UploadBodyReader(const QByteArray& contentType, quint64 bodyLength);
    ~UploadBodyReader();
    UploadBodyReader(const UploadBodyReader&) = delete;
    UploadBodyReader& operator=(const UploadBodyReader&) = delete;

    // Bytes in the sizes the connection read them; false when the temporary file cannot take them.
    bool append(const char* data, qsizetype length);
    // The body has ended: its last piece is handled.
    bool finish();
    // Drops the temporary file, for a body that could not be read whole.
    void discard();

    QMap<QString, QString> formFields() const { return m_fields; }
    QString fileName() const { return m_fileName; }
    // Empty when the body held no complete file part.
    QString tempPath() const { return m_fileDone ? m_tempPath : QString(); }

private:
    enum class Stage { FirstLine, PartHeader, AfterBoundary, PartBody, Done };

    bool handlePiece(const QByteArray& piece);
    void parsePostBody(const QByteArray& piece);
    bool handleMultipart(QByteArray bytes);
    bool handleMultipartHeader(const QByteArray& header);
    bool handleMultipartBody(const QByteArray& bytes);
    void postProgress() const;

    quint64 m_bodyLength;
    quint64 m_read = 0;
    QByteArray m_unread;   // arrived, not yet a whole piece
    QByteArray m_boundary; // "--" and the boundary; empty for a form body
    Stage m_stage = Stage::FirstLine;
    QByteArray m_pending;    // a multipart line or header not yet whole
    QByteArray m_remainBody; // the tail kept while looking for the closing boundary
    QByteArray m_formTail;   // a form field not yet ended by "&"
    QMap<QString, QString> m_fields;
    QString m_fileName;
    QString m_tempPath;
    std::unique_ptr<QFile> m_file; // open while the file part is read
    bool m_fileDone = false;
};
