/*
 * Builds the address of the singer name list and splits its plain text reply into lines, refusing
 * by size before any decoding is done.
 */
#include "catalogue/LocalSingerProtocol.h"

#include <QStringDecoder>

QString LocalSingerProtocol::requestURL(int libraryVersion)
{
    return singerURL() + QStringLiteral("?cmd=107&libver=") + QString::number(libraryVersion);
}

std::unique_ptr<LocalSingerResponse> LocalSingerProtocol::TokenData(const QByteArray& body)
{
    if (body.isEmpty() || body.size() > CatalogueJson::kMaxReplyBytes)
        return nullptr;
    // Stateless makes a character cut off at the end of the body count as an error instead of
    // being held for a next call. The error flag is meaningful only after the conversion to
    // QString.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    if (decoder.hasError())
        return nullptr;
    auto reply = std::make_unique<LocalSingerResponse>();
    // Only the line feed is removed: "A\nB\n" gives "A", "B" and an empty entry, and a carriage
    // return would stay in the name.
    reply->singers = text.split(u'\n');
    return reply;
}
