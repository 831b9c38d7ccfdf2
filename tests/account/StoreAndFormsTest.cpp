/*
 * Pins down what the account store keeps and what the account request builders and reply parsers
 * produce. The store tests write through UserOpBLL and read back from its shared record, its saved
 * file or the HTTP environment. The form tests build a body, decipher it where needed, split it
 * into fields and compare these with the typed values and with a key, the MD5 of the unescaped
 * values followed by a salt. The reply tests hand literal JSON to the parsers. Some state here is
 * process-wide, so tests that install a source or change the verification type reset it before
 * they end.
 */
#include "AccountFixture.h"
#include "DemoForm.h"
#include "account/AccountLogin.h"
#include "account/AccountRegister.h"
#include "account/UserImageProtocol.h"
#include "account/UserMessageInfoFactory.h"
#include "account/UserVipProtocol.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"
#include "settings/ConfigProtocol.h"

#include <QDir>

namespace {

using Fields = std::map<std::string, std::string>;

// What the service reads from an enciphered form.
Fields readCipheredForm(const QByteArray& body)
{
    // The prefix is six characters long, which is where the 6 in mid(6) comes from. EXPECT is used
    // because ASSERT macros cannot stand in a function that returns a value.
    EXPECT_TRUE(body.startsWith("crypt="));
    const QByteArray hex = body.mid(6);
    // The digits equal their own upper-case form only if none of them is a lower-case a to f.
    EXPECT_EQ(hex, hex.toUpper());
    // Deciphering gives an ordinary form whose values are still escaped; parse undoes the
    // escaping, so callers compare with the text as typed.
    return DemoForm::parse(MXCommonTools::userInfoDecrypt(hex).toStdString());
}

// Returns std::string so that an expected key can be compared directly with a value in Fields.
std::string md5(const QString& text) { return NSStringMD5::md5(text).toStdString(); }

} // namespace

using AccountStore = AccountTest;
using AccountForms = AccountTest;

TEST_F(AccountStore, StartsWithNobodyAndTheDefaultRights)
{
    // "0" is the user ID that stands for nobody, in contrast to the "nores" that a refused reply
    // carries.
    EXPECT_EQ(UserOpBLL::shareUserInfo().userID, "0");
    EXPECT_FALSE(UserOpBLL::shareUserInfo().isLogin());
    EXPECT_EQ(UserOpBLL::shareUserRightInfo(), UserRightInfo());
    // isNull is stricter than isEmpty: QString() passes and QString("") would fail, so "no name"
    // stays distinct from an empty one.
    EXPECT_TRUE(UserOpBLL::OnLoginUserName().isNull());
    // The two kinds lie on either side of what the default rights allow: 2 is granted and 3 is
    // not.
    EXPECT_FALSE(UserOpBLL::mayDownloadFileKind(3));
    EXPECT_TRUE(UserOpBLL::mayDownloadFileKind(2));
}

TEST_F(AccountStore, SavedFileHoldsTheLastUserAndStaysInItsFolder)
{
    NetUserInfo first, second;
    first.userID = "1";
    first.userName = "one";
    second.userID = "2";
    second.userName = "two";
    // Both saves use the same name, so the second has to replace the first instead of adding to
    // it.
    ASSERT_TRUE(UserOpBLL::saveUserInfo(first, "userInfo.plist"));
    ASSERT_TRUE(UserOpBLL::saveUserInfo(second, "userInfo.plist"));
    const auto read = UserOpBLL::getUserInfoFrompListFile("userInfo.plist");
    // Stops the test here when nothing was read, since the next lines dereference the result.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->userName, "two");
    // Tells a record read from disk from one built from a service reply, for which the login tests
    // expect false.
    EXPECT_TRUE(read->isInitFromLocal);

    EXPECT_FALSE(UserOpBLL::getUserInfoFrompListFile("missing.plist"));
    // A name with a separator, the parent folder itself and an empty name are refused outright;
    // none is shortened to a usable file name.
    for (const char* name : {"../userInfo.plist", "a/b.plist", "..", ""})
        EXPECT_FALSE(UserOpBLL::saveUserInfo(first, QString::fromUtf8(name))) << name;
    // A false result would not prove that nothing was written, so the disk is looked at as well.
    EXPECT_FALSE(QFile::exists(home.file("userInfo.plist")));
}

TEST_F(AccountStore, TheSignedInNameReachesTheHttpJobs)
{
    // Drops the environment in place, so the one fetched below is what instance() supplies by
    // itself, with the name coming from the installed source.
    ServiceEnvironment::setInstance(nullptr);
    UserOpBLL::installServiceSources();
    const auto appEnv = ServiceEnvironment::instance();
    EXPECT_EQ(appEnv->loginUserName(), "");
    // The name given while signing in must be visible before any user record exists. The same
    // appEnv object is asked each time, so the name is looked up per call and not copied at the
    // start.
    UserOpBLL::SetOnLoginUserName("typing");
    EXPECT_EQ(appEnv->loginUserName(), "typing");
    // Clears the typed name again; otherwise the next check could not tell whether "nine" came
    // from the shared record.
    UserOpBLL::SetOnLoginUserName(QString());
    NetUserInfo u;
    u.userID = "9";
    u.userName = "nine";
    UserOpBLL::copyToShareUserInfo(u);
    EXPECT_EQ(appEnv->loginUserName(), "nine");
    UserOpBLL::reSetShareUserInfo();
    EXPECT_EQ(appEnv->loginUserName(), "") << "a logged-out user's name is no longer judged";
    // Both sources are static and would outlive this test, so later tests would still be answered
    // from here.
    ServiceEnvironment::setLoginUserNameSource(nullptr);
    ConfigProtocol::setLoggedInUserIdSource(nullptr);
}

TEST_F(AccountForms, PasswordLoginIsCipheredEscapedAndKeyedOverTheTypedValues)
{
    // The values hold characters that have a meaning in a form: an unescaped & would start a new
    // field, and a + would decode to a space.
    const QString name = "a&b=c %d", password = "p+w/d?#", imei = "x@y.cn";
    const QByteArray body = AccountLogin::loginPostData(name, password, imei);
    const QString plain = MXCommonTools::userInfoDecrypt(body.mid(6));
    // Looks at the deciphered text before parsing, because parsing hides how a value was escaped.
    // It fixes the field order and the escapes: "a&b=c %d" becomes a%26b%3Dc%20%25d, with the
    // space as %20 and not as +.
    EXPECT_TRUE(plain.startsWith("username=a%26b%3Dc%20%25d&password=p%2Bw%2Fd%3F%23&plat=3&version="))
        << plain.toStdString();
    Fields f = readCipheredForm(body);
    EXPECT_EQ(f["username"], name.toStdString());
    EXPECT_EQ(f["password"], password.toStdString());
    EXPECT_EQ(f["imei"], imei.toStdString());
    EXPECT_EQ(f["plat"], "3");
    // The key covers name, password and imei in this order, then the salt, all unescaped. Hashing
    // the escaped name would give another digest.
    EXPECT_EQ(f["key"], md5(name + password + imei + "pmadorfluxent"));
    EXPECT_EQ(AccountLogin::loginURL(), service.url(kUserPath) + "?cmd=404");
}

TEST_F(AccountForms, KeysAndSaltsComeFromTheSettings)
{
    // Built once with the built-in values, to compare with the same call after both settings
    // change.
    const QByteArray before = AccountLogin::loginPostData("n", "p", "");
    // Sixteen hex digits give eight raw bytes; the setting holds the bytes and not their text.
    ConfigProtocol::writeConfig(QByteArray::fromHex("0123456789abcdef"), "DesUserInfoKey");
    ConfigProtocol::writeConfig(QStringLiteral("othersalt"), AccountLogin::kLoginSaltKey);
    const QByteArray after = AccountLogin::loginPostData("n", "p", "");
    EXPECT_NE(after, before);
    // The empty imei adds nothing, so the hashed text is "np" and the new salt. Reading the field
    // at all needs builder and decryption to agree on the cipher key.
    EXPECT_EQ(readCipheredForm(after)["key"], md5("np" + QString("othersalt")));
}

TEST_F(AccountForms, SignLoginAndRegistration)
{
    const QString device = AccountLogin::deviceCode();
    EXPECT_EQ(device, NSStringMD5::md5Decimal(StatisticInfo::udid()));
    // Unlike the password login, this form is not enciphered and is parsed as it stands.
    Fields sign = DemoForm::parse(AccountLogin::autologinPostInfo("7 7", "s&g", device).toStdString());
    EXPECT_EQ(sign["uid"], "7 7");
    EXPECT_EQ(sign["sign"], "s&g");
    // Order matters here too: user ID, sign token, device code, salt.
    EXPECT_EQ(sign["key"], md5("7 7s&g" + device + "pmadorfluxent"));
    // count is used because indexing a missing key would create it; the form must not carry even
    // an empty password.
    EXPECT_EQ(sign.count("password"), 0u);

    Fields reg = readCipheredForm(AccountRegister::registerPostData("n&m", "pw=1", "other", "e@x.cn"));
    EXPECT_EQ(reg["username"], "n&m");
    EXPECT_EQ(reg["password"], "pw=1");
    EXPECT_EQ(reg["email"], "e@x.cn");
    // The e-mail address fills both email and imei; the third argument, "other", appears in none
    // of the fields checked here.
    EXPECT_EQ(reg["imei"], "e@x.cn");
    EXPECT_EQ(reg["nickname"], "");
    // Registration hashes the user name alone, with a different salt from the login; password and
    // e-mail do not enter the key.
    EXPECT_EQ(reg["key"], md5("n&mquarntelabfix"));
    EXPECT_EQ(AccountRegister::registerURL(), service.url(kUserPath) + "?cmd=401");
}

TEST_F(AccountForms, WithoutConfigurationTheAddressesAreEmpty)
{
    // Without a configuration the result is wholly empty, not a bare "?cmd=404" that could be
    // taken for an address.
    useConfiguration(false);
    EXPECT_EQ(AccountLogin::loginURL(), "");
    EXPECT_EQ(AccountRegister::registerURL(), "");
    EXPECT_EQ(AccountLogin::phoneRegisteURL(), "");
}

// The phone registration goes to the configured login address only: unlike the login, it has no
// built-in address to fall back on.
TEST_F(AccountForms, PhoneRegistrationAddressComesFromTheConfigurationAlone)
{
    EXPECT_EQ(AccountLogin::phoneRegisteURL(), service.url(kUserPath) + "?cmd=406");
    // The first function answers true and the second gives a null string for whatever name it is
    // asked. This is not the same as useConfiguration(false): there the login address was empty,
    // here it falls back to the default one.
    CatalogueConfig::setServerConfig({[] { return true; }, [](const QString&) { return QString(); }, {}, {}});
    EXPECT_EQ(AccountLogin::phoneRegisteURL(), "");
    EXPECT_EQ(AccountLogin::loginURL(), CatalogueConfig::defaultAddress(kUserPath) + "?cmd=404");
}

TEST(AccountReplies, LoginReplyParsing)
{
    // Adjacent raw literals are joined by the compiler, so the parser sees one JSON object. The
    // second argument comes back as isAutoLogin.
    const NetUserInfo ok = AccountLogin::parseLoginReply(
        R"({"status":1,"uid":"5","username":"u","grade":2,"email":"e","icon":"i","sign":"s","viptype":3,)"
        R"("isvip":1,"nickname":"n","musicage":4,"vipexpire":"2030-01-01 00:00:00"})",
        true);
    EXPECT_EQ(ok.userID, "5");
    EXPECT_EQ(ok.userName, "u");
    EXPECT_EQ(ok.userVIPType, 3u);
    EXPECT_EQ(ok.userVIPexpireData, "2030-01-01 00:00:00");
    // The offset is 8 * 3600 = 28800. A value above it shows that the expiry date was really
    // converted, while vipbegin, absent from the reply, counts as zero plus the offset.
    EXPECT_GT(ok.vipexpire, 28800);
    EXPECT_EQ(ok.vipbegin, 28800) << "a missing date is the offset alone";
    EXPECT_TRUE(ok.isAutoLogin);

    const NetUserInfo refused = AccountLogin::parseLoginReply(R"({"status":0,"errorcode":107})", false);
    // "nores" in userID marks a refusal; the reason is in errorCode.
    EXPECT_EQ(refused.userID, "nores");
    EXPECT_EQ(refused.errorCode, 107);
    // Text that is no JSON gives code 0, which the table below turns into the same "busy" message
    // as 104.
    EXPECT_EQ(AccountLogin::parseLoginReply("not json", false).errorCode, 0);

    // Three codes share the "no such user" text, so the wording does not tell them apart.
    const QList<QPair<int, QString>> texts{
        {107, "密码错误"}, {103, "用户名不存在"}, {105, "用户名不存在"}, {106, "用户名不存在"},
        {100, "登录失败"}, {104, "服务繁忙"},   {0, "服务繁忙"}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(AccountLogin::failureText(code), text) << code;
}

TEST(AccountReplies, RegistrationVipListAndHeadImage)
{
    EXPECT_TRUE(AccountRegister::tokenLoginRespose(R"({"status":1,"uid":"123"})").bSuccess);
    const auto refused = AccountRegister::tokenLoginRespose(R"({"status":0})");
    EXPECT_FALSE(refused.bSuccess);
    // A refusal without a reason leaves the text empty, whereas an unreadable reply gets the
    // built-in "busy" text.
    EXPECT_TRUE(refused.errInfo.isEmpty());
    EXPECT_EQ(AccountRegister::tokenLoginRespose("garbage").errInfo, "服务繁忙，请稍候");

    const auto list = UserVipProtocol::tokenVipDetailList(
        R"({"status":1,"description":"d","privilege":[{"summary":"a"},{"summary":"b"}]})");
    ASSERT_TRUE(list);
    // The summaries are gathered from the privilege objects in the order of the reply.
    EXPECT_EQ(list->detailLists, QStringList({"a", "b"}));
    EXPECT_EQ(list->description, "d");
    // A status of 0 still yields a value, carrying the service's error. Only the empty body and
    // the object without fields below yield none.
    EXPECT_EQ(UserVipProtocol::tokenVipDetailList(R"({"status":0,"error":"e"})")->error, "e");
    EXPECT_FALSE(UserVipProtocol::tokenVipDetailList(""));
    EXPECT_FALSE(UserVipProtocol::tokenVipDetailList("{}"));

    EXPECT_EQ(UserImageProtocol::imageURLFromResponse(R"({"status":1,"icon":"u"})"), "u");
    EXPECT_TRUE(UserImageProtocol::imageURLFromResponse(R"({"status":2})").isNull());
    // A JSON null must end as a null string, not as the text "null".
    EXPECT_TRUE(UserImageProtocol::imageURLFromResponse(R"({"status":1,"icon":null})").isNull());
}

// The forms of the further account services: each field as typed, each key over the values
// unescaped, and no typed value that can add a field of its own.
TEST_F(AccountForms, FurtherAccountServiceForms)
{
    const QString imei = "IMEI";
    const std::string version = StatisticInfo::appVersion().toStdString();
    const std::string net = StatisticInfo::networkType().toStdString();
    // Sent unescaped, this value would split in two and bring its own uid field into the form.
    const QString sly = "x&uid=9";
    // Must come before the table: the forms are built while the array is initialised, and the
    // phone verification takes its type from this setting.
    AccountLogin::setVerificationNumberType(0);
    const struct {
        const char* name;
        QString form;
        // Holds the complete form, since the comparison is on whole maps. The keys differ in what
        // they cover: the phone verification hashes phone, type and imei ("138", "0", "IMEI") but
        // no uid, and the e-mail binding leaves out the nickname.
        Fields expected;
    } cases[] = {
        {"short login", AccountLogin::loginPostInfo("n&m", "p w"),
         {{"key", md5("n&mquarntelabfix")}, {"username", "n&m"}, {"password", "p w"}, {"plat", "3"}}},
        {"login with the network type", AccountLogin::loginPostInfoWithNetType("n", "p", imei),
         {{"key", md5("npIMEIpmadorfluxent")}, {"username", "n"}, {"password", "p"}, {"version", version},
          {"imei", "IMEI"}, {"plat", "3"}, {"ver", version}, {"nettype", net}}},
        {"user information", AccountLogin::getUserMessagePostInfo("77", imei),
         {{"key", md5("77IMEIpmadorfluxent")}, {"uid", "77"}, {"version", version}, {"imei", "IMEI"}, {"plat", "3"},
          {"cmd", "405"}, {"nettype", net}}},
        {"e-mail binding", AccountLogin::getBindingEmailPostInfo("77", imei, "e@x.cn", sly),
         {{"key", md5("77e@x.cnIMEIpmadorfluxent")}, {"uid", "77"}, {"version", version}, {"imei", "IMEI"},
          {"plat", "3"}, {"cmd", "407"}, {"nettype", net}, {"nickname", sly.toStdString()}, {"email", "e@x.cn"}}},
        {"phone verification", AccountLogin::getSendPhoneVerificationPostInfo("77", imei, "138"),
         {{"key", md5("1380IMEIpmadorfluxent")}, {"uid", "77"}, {"version", version}, {"imei", "IMEI"},
          {"plat", "3"}, {"cmd", "409"}, {"nettype", net}, {"type", "0"}, {"phone", "138"}}},
        {"account exists", AccountLogin::getAccountIsHavePostInfo(sly, imei),
         {{"key", md5(sly + "IMEIquarntelabfix")}, {"account", sly.toStdString()}, {"version", version},
          {"imei", "IMEI"}, {"plat", "3"}, {"cmd", "414"}, {"nettype", net}}},
        {"nickname", AccountLogin::getModifyNickNamePostInfo("新 名", imei, "77"),
         {{"key", md5("77新 名IMEIpmadorfluxent")}, {"nickname", "新 名"}, {"version", version}, {"imei", "IMEI"},
          {"plat", "3"}, {"cmd", "410"}, {"nettype", net}, {"uid", "77"}}},
        {"phone binding", AccountLogin::getPhoneBindingPostInfo("77", imei, "138", "12&34"),
         {{"key", md5("7713812&34IMEIpmadorfluxent")}, {"uid", "77"}, {"version", version}, {"imei", "IMEI"},
          {"plat", "3"}, {"cmd", "408"}, {"nettype", net}, {"phone", "138"}, {"captcha", "12&34"}}},
        {"registration with the confirmation", AccountRegister::registerPostInfo("n&m", "pw", "pw=", sly),
         {{"username", "n&m"}, {"password", "pw"}, {"confirm", "pw="}, {"email", sly.toStdString()}, {"plat", "3"},
          {"key", md5("n&mquarntelabfix")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the whole map also catches a field too many or one missing, which checks on
        // single fields would let through.
        EXPECT_EQ(DemoForm::parse(c.form.toStdString()), c.expected) << c.form.toStdString();
    }
    // Shows that the type is read when the form is built: phone "5", type 2 and imei "i" hash as
    // "52i" plus the salt.
    AccountLogin::setVerificationNumberType(2);
    EXPECT_EQ(DemoForm::parse(AccountLogin::getSendPhoneVerificationPostInfo("1", "i", "5").toStdString())["key"],
              md5("52ipmadorfluxent"));
    AccountLogin::setVerificationNumberType(0);
}

TEST(AccountReplies, UserInformationReplyFillsTheProcessWideRecord)
{
    // The second literal needs the x delimiter because "(null)" contains )" and would end a plain
    // raw string early.
    const UserMessageInfo info = AccountLogin::tokenUserMessageRespose(
        R"({"status":1,"uid":"5","username":"u","musicage":4,"phone":"138","loginemail":"l@x.cn",)"
        R"x("secureemail":"(null)"})x");
    EXPECT_EQ(info.userID, "5");
    EXPECT_EQ(info.userPhone, "138");
    EXPECT_EQ(info.userloginemail, "l@x.cn");
    // The text "(null)" in a reply stands for no value and is replaced by an empty string.
    EXPECT_TRUE(info.usersecureemail.isEmpty());
    EXPECT_FALSE(info.usersecureemail.isNull()) << "the empty text, not none";
    EXPECT_EQ(info.musicCage, 0) << "not read from this reply";
    // Parsing has a side effect: an accepted reply also becomes the shared record, besides being
    // returned.
    EXPECT_EQ(UserMessageInfoFactory::snapshot().userPhone, "138");

    const UserMessageInfo refused = AccountLogin::tokenUserMessageRespose(R"({"status":0,"errorcode":106})");
    EXPECT_EQ(refused.userID, "nores");
    EXPECT_EQ(refused.errorCode, 106);
    EXPECT_EQ(AccountLogin::tokenUserMessageRespose("garbage").userID, "nores");
    // Checked after both the refusal and the garbage, so neither may have overwritten user 5.
    EXPECT_EQ(UserMessageInfoFactory::snapshot().userID, "5") << "a refusal leaves the record";
}
