/*
 * Checks the DES and Base64 helpers of MXCommonTools with fixed answers, round trips and input
 * they have to refuse. User info and image URLs travel as hex, the string cipher as Base64. The
 * cipher texts proven by the first test serve as input to the decrypting and refusing tests, so
 * start with that test when several fail. Throughout, a null result means refusal and an empty one
 * a valid empty text, except in the string decryption, which answers failure with empty text.
 */
#include "foundation/MXCommonTools.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

// Expected cipher texts were computed with `openssl enc -des-cbc` under the same keys and IVs.
namespace {

const QString kUrl = QStringLiteral("http://127.0.0.1:8090/img/singer/42.jpg");
// The URL is 39 bytes long; padding fills it to 40, which is five DES blocks or 80 hex digits.
const QString kUrlCipher =
    QStringLiteral("DF80C657BF9EFF4976E4167C311558C62BDC30868A0A4DC13C85DB87C544FB4D80EDC97D0EB2EE96");
// Sixteen hex digits give the eight bytes DES needs for its key, and likewise for the IV.
const QByteArray kOtherKey = QByteArray::fromHex("0123456789abcdef");
const QByteArray kOtherIv = QByteArray::fromHex("fedcba9876543210");

// The ciphers read their key from the configuration, which is copied into the home on first use.
class DesCipher : public ::testing::Test {
    TempHome m_home;
};

} // namespace

TEST_F(DesCipher, KnownAnswers)
{
    // Padding is added even when the text already fills its blocks: the empty text gives one block
    // (16 hex digits) and the eight bytes of 12345678 give two (32 digits). Lengths count UTF-8
    // bytes, not characters, so the three characters of the UTF-8 user info are nine bytes and
    // need two blocks.
    const struct {
        const char* name;
        QString actual;
        QString expected; // held by value: no pointer into a temporary outlives its line
    } cases[] = {
        {"user info, empty", QString::fromLatin1(MXCommonTools::userInfoEncryptNew(u""_qs)), "D2AF016EBB471C15"},
        {"user info, one block", QString::fromLatin1(MXCommonTools::userInfoEncryptNew(QStringLiteral("12345678"))),
         "A009997CB4B75F140FD1C9719AD3BCB8"},
        {"user info, login",
         QString::fromLatin1(MXCommonTools::userInfoEncryptNew(QStringLiteral("username=alice&password=s3cret"))),
         "F821D213542D466026607B126851D2F673AAE8C286803482AFA8C43437CCA254"},
        {"user info, UTF-8", QString::fromLatin1(MXCommonTools::userInfoEncryptNew(QStringLiteral("用户名"))),
         "5E547A8657E9E9DD26132D8CE214EBC4"},
        {"image URL", MXCommonTools::fullImageURLEncrypt(kUrl), kUrlCipher},
        {"given key", MXCommonTools::desEncrypt(QStringLiteral("abc"), kOtherKey, 8, kOtherIv), "857C6B5D504F30EF"},
        {"string, ASCII", MXCommonTools::encryptStr(QStringLiteral("hello world")), "3Nkx7ZUa0tJcPQMqUpsj1Q=="},
        // Four characters, twelve UTF-8 bytes: needs two blocks.
        {"string, UTF-8", MXCommonTools::encryptStr(QStringLiteral("中文歌曲")), "caFHCRvCD7fsoqQmqWW71A=="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;

    EXPECT_EQ(MXCommonTools::userInfoEncrypt(QStringLiteral("12345678")), "crypt=A009997CB4B75F140FD1C9719AD3BCB8");
    EXPECT_EQ(MXCommonTools::userInfoEncrypt(u""_qs), "crypt=D2AF016EBB471C15");
}

TEST_F(DesCipher, DecryptsHexOfEitherCaseAndBase64)
{
    EXPECT_EQ(MXCommonTools::fullImageURLDecrypt(kUrlCipher), kUrl);
    EXPECT_EQ(MXCommonTools::fullImageURLDecrypt(kUrlCipher.toLower()), kUrl);
    // An odd last digit is ignored; a character that is no digit counts as 0.
    EXPECT_EQ(MXCommonTools::fullImageURLDecrypt(kUrlCipher + u'7'), kUrl);
    // The cipher starts with DF80, so the replaced fourth digit was a 0 already; x counts as 0 and
    // the bytes stay the same.
    EXPECT_EQ(MXCommonTools::fullImageURLDecrypt(QString(kUrlCipher).replace(3, 1, u'x')), kUrl);

    // This cipher holds only padding. The text must come back empty but not null, or callers could
    // not tell it from a refusal.
    const QString empty = MXCommonTools::userInfoDecrypt("D2AF016EBB471C15");
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(MXCommonTools::userInfoDecrypt("5e547a8657e9e9dd26132d8ce214ebc4"), u"用户名"_qs);
    EXPECT_EQ(MXCommonTools::desDecrypt("857C6B5D504F30EF", kOtherKey, 8, kOtherIv), u"abc"_qs);
    EXPECT_EQ(MXCommonTools::decryptStr(QStringLiteral("caFH CRvC\nD7fsoqQmqWW71A==")), u"中文歌曲"_qs);
}

TEST_F(DesCipher, RoundTripsPastAnyFixedBuffer)
{
    // In UTF-8 this URL takes 6,042 bytes (39 + 3 + 3000 × 2), and the payload below takes 15,000.
    const QString longUrl = kUrl + QStringLiteral("?q=") + QString(3000, u'é');
    EXPECT_EQ(MXCommonTools::fullImageURLDecrypt(MXCommonTools::fullImageURLEncrypt(longUrl)), longUrl);
    const QString payload = QString(5000, u'中');
    EXPECT_EQ(MXCommonTools::userInfoDecrypt(MXCommonTools::userInfoEncryptNew(payload)), payload);
    EXPECT_EQ(MXCommonTools::decryptStr(MXCommonTools::encryptStr(payload)), payload);
}

TEST_F(DesCipher, RefusedInputGivesNull)
{
    const QByteArray userCipher = MXCommonTools::userInfoEncryptNew(QStringLiteral("secret"));
    // The refusals fall into four groups: cipher text that is not at least one whole block (14 hex
    // digits are 7 bytes), text encrypted for another key, a key or IV of the wrong size, and a
    // context number that doCipher does not know. CBC itself carries no check of the key, so a
    // wrong key shows only in what comes out.
    const struct {
        const char* name;
        QString result;
    } cases[] = {
        {"seven cipher bytes", MXCommonTools::fullImageURLDecrypt(kUrlCipher.left(14))},
        {"no cipher bytes", MXCommonTools::fullImageURLDecrypt(u""_qs)},
        {"cipher of the other key", MXCommonTools::fullImageURLDecrypt(QString::fromLatin1(userCipher))},
        {"image cipher as user info", MXCommonTools::userInfoDecrypt(kUrlCipher.toLatin1())},
        {"key size not 8", MXCommonTools::desEncrypt(u"abc"_qs, kOtherKey + kOtherKey, 16, kOtherIv)},
        {"key shorter than its size", MXCommonTools::desEncrypt(u"abc"_qs, kOtherKey.left(7), 8, kOtherIv)},
        {"short IV", MXCommonTools::desDecrypt("857C6B5D504F30EF", kOtherKey, 8, kOtherIv.left(4))},
        {"unknown context", MXCommonTools::doCipher(u"abc"_qs, u""_qs, 2)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.result.isNull()) << c.name << ": " << c.result.toStdString();
}

TEST_F(DesCipher, StringCipherIgnoresItsKeyTextAndGivesEmptyTextOnFailure)
{
    const QString text = QStringLiteral("plain ascii text");
    const QString cipher = MXCommonTools::encryptStr(text);
    // Context 0 encrypts. The key texts differ in length and content, yet each gives the cipher
    // that encryptStr gives.
    for (const QString& anyKey : {u""_qs, u"12345678"_qs, u"another"_qs})
        EXPECT_EQ(MXCommonTools::doCipher(text, anyKey, 0), cipher);
    EXPECT_EQ(MXCommonTools::decryptStr(cipher), text);

    // AAAA is valid Base64 but decodes to three bytes, less than one block; the second text holds
    // a character outside the alphabet, and the third is empty.
    for (const QString& bad : {u"AAAA"_qs, u"not*base64"_qs, u""_qs}) {
        const QString out = MXCommonTools::decryptStr(bad);
        EXPECT_FALSE(out.isNull()) << bad.toStdString();
        EXPECT_TRUE(out.isEmpty()) << bad.toStdString();
    }
}

TEST(Base64, EncodesRfc4648Vectors)
{
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& c : cases)
        EXPECT_EQ(MXCommonTools::encodeBase64WithData(c.plain), QLatin1String(c.encoded));
    EXPECT_EQ(MXCommonTools::encodeBase64WithString(u"中"_qs), u"5Lit"_qs);
    // Encoding nothing gives null, whereas decoding an empty text gives an empty array that is not
    // null.
    EXPECT_TRUE(MXCommonTools::encodeBase64WithData(QByteArray("")).isNull());
    EXPECT_TRUE(MXCommonTools::encodeBase64WithString(u""_qs).isNull());
}

TEST(Base64, DecoderSkipsSpacesAndRefusesStrangers)
{
    // Missing padding is accepted and decoding ends at the first padding, so Zg==Zm9v gives just
    // f. A single digit left over is refused, because its 6 bits cannot fill a byte. The URL-safe
    // digits - and _ count as strangers.
    const struct {
        QString encoded;
        const char* plain; // nullptr: refused
    } cases[] = {
        {u"Zm9vYmFy"_qs, "foobar"}, {u" Zm9v\tYm\r\nFy\f"_qs, "foobar"},
        {u"Zg=="_qs, "f"},          {u"Zm8="_qs, "fo"},
        {u"Zm8"_qs, "fo"},          {u"Zg==Zm9v"_qs, "f"},
        {u"//4="_qs, "\xff\xfe"},   {u""_qs, ""},
        {u"Z==="_qs, nullptr},      {u"Zm9vY="_qs, nullptr},
        {u"Zm9v*"_qs, nullptr},     {u"Zm9v-_"_qs, nullptr},
        {u"Zm9vé"_qs, nullptr},
    };
    for (const auto& c : cases) {
        const QByteArray out = MXCommonTools::decodeBase64WithString(c.encoded);
        if (c.plain == nullptr) {
            EXPECT_TRUE(out.isNull()) << c.encoded.toStdString();
        } else {
            EXPECT_FALSE(out.isNull()) << c.encoded.toStdString();
            // QByteArray compares null and empty as equal, so the isNull check above is what tells
            // a refusal from an empty text.
            EXPECT_EQ(out, QByteArray(c.plain)) << c.encoded.toStdString();
        }
    }
}
