#include "library/UploadBodyReader.h"

#include "library/FileResource.h"
#include "library/LibraryLog.h"
#include "platform/AppHome.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <utility>

namespace {

const QByteArray kLineEnd("\r\n");
const QByteArray kHeaderEnd("\r\n\r\n");
// A part header that has not ended by this size is no header.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

// "--" and the boundary of a multipart form body; empty for any other body.
QByteArray boundaryOf(const QByteArray& contentType)
{
    static const QRegularExpression multipart(QStringLiteral("^multipart/form-data.*boundary=\"?([^\";,]+)\"?"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto match = multipart.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? "--" + match.captured(1).toLatin1() : QByteArray();
}

// The file name of a part header; empty when the part carries none.
QString fileNameOf(const QByteArray& header)
{
    static const QRegularExpression name(
        QStringLiteral("Content-Disposition:.* filename=(?:\"((?:\\\\.|[^\"])*)\"|([^;\\r\\n]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = name.match(QString::fromUtf8(header));
    if (!match.hasMatch())
        return {};
    return match.capturedLength(1) > 0 ? match.captured(1) : match.captured(2).trimmed();
}

} // namespace

UploadBodyReader::UploadBodyReader(const QByteArray& contentType, quint64 bodyLength)
    : m_bodyLength(bodyLength)
    , m_boundary(boundaryOf(contentType))
{
    postProgress();
}

UploadBodyReader::~UploadBodyReader() = default;

bool UploadBodyReader::append(const char* data, qsizetype length)
{
    m_unread.append(data, length);
    qsizetype used = 0;
    bool stored = true;
    while (stored && m_unread.size() - used >= kPieceBytes) {
        stored = handlePiece(m_unread.mid(used, kPieceBytes));
        used += kPieceBytes;
    }
    m_unread.remove(0, used);
    return stored;
}

bool UploadBodyReader::finish()
{
    bool stored = true;
    if (!m_unread.isEmpty())
        stored = handlePiece(std::exchange(m_unread, QByteArray()));
    if (m_boundary.isEmpty())
        parsePostBody(std::exchange(m_formTail, QByteArray()) + '&');
    if (m_file) {
        qCWarning(lcLibrary) << "upload of" << m_fileName << "ended inside its part; dropped";
        discard();
    }
    return stored;
}

void UploadBodyReader::discard()
{
    m_file.reset();
    m_fileDone = false;
    if (!m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
}

bool UploadBodyReader::handlePiece(const QByteArray& piece)
{
    m_read += quint64(piece.size());
    bool stored = true;
    if (m_boundary.isEmpty())
        parsePostBody(piece);
    else
        stored = handleMultipart(piece);
    postProgress();
    return stored;
}

void UploadBodyReader::postProgress() const
{
    const double remaining = m_bodyLength > m_read ? double(m_bodyLength - m_read) : 0.0;
    const double fraction = m_bodyLength ? 1.0 - remaining / double(m_bodyLength) : 1.0;
    platform::NotificationCenter::defaultCenter()->post(
        QStringLiteral("UploadingProgress"), {{QStringLiteral("object"), QString::number(fraction, 'f', 6)}});
}

// Only fields that a "&" has ended are taken; the rest waits for the next piece.
void UploadBodyReader::parsePostBody(const QByteArray& piece)
{
    QByteArray bytes = std::exchange(m_formTail, QByteArray()) + piece;
    const qsizetype end = bytes.lastIndexOf('&');
    if (end < 0) {
        m_formTail = bytes;
        return;
    }
    m_formTail = bytes.mid(end + 1);
    bytes.truncate(end);
    const QMap<QString, QString> fields = FileResource::formFields(bytes);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        m_fields.insert(it.key(), it.value());
}

// Walks the parts up to the first one that carries a file name, and reads that one.
bool UploadBodyReader::handleMultipart(QByteArray bytes)
{
    while (!bytes.isEmpty()) {
        switch (m_stage) {
        case Stage::Done: return true;
        case Stage::PartBody: return handleMultipartBody(bytes);
        case Stage::FirstLine:
        case Stage::AfterBoundary: {
            m_pending += std::exchange(bytes, QByteArray());
            const QByteArray opening = m_stage == Stage::FirstLine ? m_boundary + kLineEnd : kLineEnd;
            if (m_pending.size() < opening.size())
                return true;
            if (!m_pending.startsWith(opening)) {
                if (m_stage == Stage::FirstLine)
                    qCWarning(lcLibrary) << "upload body does not begin with its boundary";
                m_stage = Stage::Done; // the closing boundary, or a body not in parts
                return true;
            }
            bytes = std::exchange(m_pending, QByteArray()).mid(opening.size());
            m_stage = Stage::PartHeader;
            break;
        }
        case Stage::PartHeader: {
            m_pending += std::exchange(bytes, QByteArray());
            const qsizetype end = m_pending.indexOf(kHeaderEnd);
            if (end < 0) {
                if (m_pending.size() > kMaxHeaderBytes) {
                    qCWarning(lcLibrary) << "upload part header does not end";
                    m_stage = Stage::Done;
                }
                return true;
            }
            const QByteArray header = m_pending.left(end);
            bytes = std::exchange(m_pending, QByteArray()).mid(end + kHeaderEnd.size());
            if (!handleMultipartHeader(header))
                return false;
            m_stage = Stage::PartBody;
            break;
        }
        }
    }
    return true;
}

// A part that carries a file name, the first such, opens the temporary file; other parts are
// passed over.
bool UploadBodyReader::handleMultipartHeader(const QByteArray& header)
{
    const QString name = fileNameOf(header);
    if (name.isEmpty() || !m_tempPath.isEmpty())
        return true;
    m_fileName = name;
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("UploadingSingleFileStart"),
                                                        {{QStringLiteral("object"), name}});
    QDir().mkpath(platform::AppHome::tmpPath());
    m_tempPath = platform::AppHome::tmpPath() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_file = std::make_unique<QFile>(m_tempPath);
    if (m_file->open(QIODevice::WriteOnly))
        return true;
    qCWarning(lcLibrary) << "cannot open the upload file" << m_tempPath << m_file->errorString();
    m_file.reset();
    return false;
}

// The part ends at CR LF and the boundary; the last bytes that may be the start of that marker
// are kept back until the next piece shows whether they are.
bool UploadBodyReader::handleMultipartBody(const QByteArray& bytes)
{
    const QByteArray marker = kLineEnd + m_boundary;
    const QByteArray joined = std::exchange(m_remainBody, QByteArray()) + bytes;
    const qsizetype end = joined.indexOf(marker);
    const qsizetype keep = end >= 0 ? 0 : qMin(joined.size(), marker.size() - 1);
    const qsizetype content = end >= 0 ? end : joined.size() - keep;
    if (m_file && m_file->write(joined.constData(), content) != content) {
        qCWarning(lcLibrary) << "cannot write the upload file" << m_tempPath << m_file->errorString();
        return false;
    }
    if (end < 0) {
        m_remainBody = joined.right(keep);
        return true;
    }
    if (m_file) {
        if (!m_file->flush()) {
            qCWarning(lcLibrary) << "cannot write the upload file" << m_tempPath << m_file->errorString();
            return false;
        }
        m_file.reset(); // the file part is whole; what follows is not read
        m_fileDone = true;
        m_stage = Stage::Done;
        return true;
    }
    m_stage = Stage::AfterBoundary;
    return handleMultipart(joined.mid(end + marker.size()));
}
