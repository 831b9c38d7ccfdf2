/*
 * Turns texts into DES-CBC ciphertext written as uppercase hex or Base64, and back again. The hex
 * methods pair a text with a key and vector, either read from CipherKeys or handed in by the
 * caller, and go through encryptToHex and decryptHex; doCipher does the same work over Base64. A
 * failed encryption travels as a null byte array, so each step must keep null apart from empty.
 * The hex and Base64 readers are written by hand and differ in strictness: hex takes a wrong digit
 * as 0, Base64 rejects the text.
 */
#include "foundation/MXCommonTools.h"

#include "foundation/DesCbc.h"
#include "foundation/StrictUtf8.h"
#include "settings/CipherKeys.h"

namespace {

enum CipherContext { kEncrypt = 0, kDecrypt = 1 };

struct Material {
    QByteArray key;
    QByteArray iv;
};

Material userInfo() { return {CipherKeys::value(u"DesUserInfoKey"_qs), CipherKeys::value(u"DesUserInfoIv"_qs)}; }

Material imageUrl() { return {CipherKeys::value(u"DesImageUrlKey"_qs), CipherKeys::value(u"DesImageUrlIv"_qs)}; }

QByteArray upperHex(const QByteArray& bytes) { return bytes.toHex().toUpper(); }

// Pairs of digits to bytes; an odd last digit is ignored.
QByteArray fromHexDigits(const QByteArray& digits)
{
    // Five digits give 5 / 2 = 2 bytes, so the loop never reads past the end of the digits.
    QByteArray bytes(digits.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // "4A" becomes 4 * 16 + 10 = 74. A character that is no hex digit counts as 0, so "G1"
        // becomes 1 instead of failing.
        bytes[i] = char(MXCommonTools::numberValueForHex(QLatin1Char(digits[2 * i])) * 16
                        + MXCommonTools::numberValueForHex(QLatin1Char(digits[2 * i + 1])));
    }
    return bytes;
}

// Plain bytes read as a C string of UTF-8: up to the first zero byte.
QString plainText(QByteArray plain)
{
    // Null is the failed decryption; it gives a null text before any decoding is tried.
    if (plain.isNull())
        return {};
    // The cut comes before the decoding, so bytes behind the zero cannot spoil the text: 'a', 'b',
    // 0, 0xFF reads as "ab".
    const auto zero = plain.indexOf('\0');
    if (zero >= 0)
        plain.truncate(zero);
    return StrictUtf8::decode(plain);
}

QByteArray encryptToHex(const QString& text, const Material& m)
{
    const QByteArray cipher = DesCbc::encrypt(text.toUtf8(), m.key, m.iv);
    // Null is passed on as null, which lets userInfoEncrypt leave off its prefix after a failure.
    return cipher.isNull() ? QByteArray() : upperHex(cipher);
}

QString decryptHex(const QByteArray& digits, const Material& m)
{
    return plainText(DesCbc::decrypt(fromHexDigits(digits), m.key, m.iv));
}

bool isBase64Space(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' '; }

// The value 0 to 63 of a character in the standard alphabet, or -1 outside it: 'b' is 27 and '0'
// is 52. The URL variant's '-' and '_' are outside.
int base64Value(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

} // namespace

QByteArray MXCommonTools::userInfoEncrypt(const QString& text)
{
    const QByteArray hex = userInfoEncryptNew(text);
    return hex.isNull() ? QByteArray() : QByteArrayLiteral("crypt=") + hex;
}

QByteArray MXCommonTools::userInfoEncryptNew(const QString& text) { return encryptToHex(text, userInfo()); }

QString MXCommonTools::userInfoDecrypt(const QByteArray& hexData) { return decryptHex(hexData, userInfo()); }

QString MXCommonTools::fullImageURLDecrypt(const QString& hexText)
{
    // Only as many bytes as the text has characters are read as digits.
    return decryptHex(hexText.toUtf8().left(hexText.size()), imageUrl());
}

QString MXCommonTools::fullImageURLEncrypt(const QString& text)
{
    return QString::fromLatin1(encryptToHex(text, imageUrl()));
}

QString MXCommonTools::doCipher(const QString& text, const QString& /*key*/, int context)
{
    const Material m = imageUrl();
    if (context == kEncrypt)
        return encodeBase64WithData(DesCbc::encrypt(text.toUtf8(), m.key, m.iv));
    if (context != kDecrypt)
        return {};
    // A failed decryption produces no bytes: an empty text.
    return StrictUtf8::decode(DesCbc::decrypt(decodeBase64WithString(text), m.key, m.iv));
}

QString MXCommonTools::encryptStr(const QString& text)
{
    return doCipher(text, QString::fromUtf8(CipherKeys::value(u"DesStringKey"_qs)), kEncrypt);
}

QString MXCommonTools::decryptStr(const QString& text)
{
    return doCipher(text, QString::fromUtf8(CipherKeys::value(u"DesStringKey"_qs)), kDecrypt);
}

QString MXCommonTools::desEncrypt(const QString& text, const QByteArray& key, int keySize, const QByteArray& vector)
{
    // A key longer than keySize is cut to its first keySize bytes below; a shorter one is refused,
    // as is a size other than the block size.
    if (keySize != DesCbc::kBlockSize || key.size() < keySize)
        return {};
    return QString::fromLatin1(encryptToHex(text, {key.left(keySize), vector}));
}

QString MXCommonTools::desDecrypt(const QByteArray& hexData, const QByteArray& key, int keySize,
                                  const QByteArray& vector)
{
    if (keySize != DesCbc::kBlockSize || key.size() < keySize)
        return {};
    return decryptHex(hexData, {key.left(keySize), vector});
}

int MXCommonTools::numberValueForHex(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return 0;
}

QString MXCommonTools::encodeBase64WithData(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    return QString::fromLatin1(data.toBase64());
}

QString MXCommonTools::encodeBase64WithString(const QString& text) { return encodeBase64WithData(text.toUtf8()); }

QByteArray MXCommonTools::decodeBase64WithString(const QString& text)
{
    // Empty but not null: a text without data decodes to this, while a malformed one returns null.
    QByteArray out("");
    out.reserve(text.size() * 3 / 4);
    quint32 bits = 0;
    int inGroup = 0;
    bool padded = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isBase64Space(c))
            continue;
        if (c == u'=') {
            // One character carries only 6 bits, too few for a byte, so padding right after it
            // makes the text malformed.
            if (!padded && inGroup == 1)
                return {};
            padded = true;
            continue;
        }
        // The alphabet check runs before the padding check, so a wrong character fails the text
        // even behind the padding.
        const int value = base64Value(c);
        if (value < 0)
            return {};
        if (padded)
            continue; // nothing after the padding is data
        bits = (bits << 6) | quint32(value);
        if (++inGroup == 4) {
            // Four characters of 6 bits make three bytes, and each cast keeps the low 8 bits:
            // "TWFu" gives 19, 22, 5, 46, which is 0x4D616E, "Man".
            out.append(char(bits >> 16)).append(char(bits >> 8)).append(char(bits));
            bits = 0;
            inGroup = 0;
        }
    }
    // A trailing group of two or three characters still carries one or two whole bytes.
    if (inGroup == 2)
        out.append(char(bits >> 4));
    else if (inGroup == 3)
        out.append(char(bits >> 10)).append(char(bits >> 2));
    return out;
}
