/*
 * Keeps the demo accounts in memory, mirrored in a tab-separated text file, and answers the
 * client's account commands with JSON. A request enters through answer, which takes the mutex,
 * deciphers the form where needed and hands it to a private method; that method compares the
 * form's md5 key first, then looks up or changes accounts, and saves before it replies. The
 * private helpers take no lock themselves and count on the caller holding it. A sign issued at one
 * login is what a later login without a password presents, so replacing it ends the earlier one.
 */
#include "DemoAccounts.h"

#include "DemoFile.h"
#include "DemoForm.h"
#include "DemoJson.h"
#include "DemoPicture.h"
#include "DemoText.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// Sixteen hex digits each, so eight bytes after fromHex, the lengths decipher insists on.
constexpr const char* kDefaultKeyHex = "a7b19e5c38f6d2e0";
constexpr const char* kDefaultIvHex = "e94c07d2b85f61a3";

// The error codes the client tells apart.
constexpr int kLoginFailed = 100;
constexpr int kNoSuchUser = 103;
// Also the answer to a sign that is empty or no longer the stored one.
constexpr int kWrongPassword = 107;

std::string vipTypeName(int type)
{
    switch (type) {
    case 1: return "钻石VIP";
    case 3: return "黄金VIP";
    default: return "免费用户";
    }
}

} // namespace

// The demo account is made only when loading yielded none. Its uid 10001 fits the numbering of
// registration, where the next account gets 10002.
DemoAccounts::DemoAccounts(std::string path, std::string baseUrl)
    : m_path(std::move(path))
    , m_baseUrl(std::move(baseUrl))
    , m_desKey(DemoForm::fromHex(kDefaultKeyHex))
    , m_desIv(DemoForm::fromHex(kDefaultIvHex))
{
    load();
    if (m_accounts.empty()) {
        Account demo;
        demo.uid = "10001";
        demo.name = kDemoName;
        // The digest includes the uid, so the uid has to be set first.
        demo.passwordDigest = digest(demo.uid, kDemoPassword);
        demo.email = kDemoEmail;
        demo.nickname = "Demo";
        m_accounts.push_back(demo);
        save();
    }
}

std::string DemoAccounts::defaultPath()
{
    // A variable that is set but empty counts as unset. This one names the whole file, while the
    // ones below give only a base directory: HOME=/home/demo leads to
    // /home/demo/.local/share/mubix-demo-service/accounts.txt.
    if (const char* set = std::getenv("MUBIX_DEMO_ACCOUNTS"); set && *set)
        return set;
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return base + "/mubix-demo-service/accounts.txt";
}

void DemoAccounts::setBaseUrl(const std::string& baseUrl)
{
    std::lock_guard lock(m_mutex);
    m_baseUrl = baseUrl;
}

// Takes raw bytes, not hex. Lengths are not checked here: with any other than eight bytes each,
// decipher returns empty text for every request.
void DemoAccounts::setCipher(const std::string& key, const std::string& iv)
{
    std::lock_guard lock(m_mutex);
    m_desKey = key;
    m_desIv = iv;
}

// The login salt goes into the key of both kinds of login; the key salt into those of
// registration, open id and head image upload.
void DemoAccounts::setSalts(const std::string& loginSalt, const std::string& keySalt)
{
    std::lock_guard lock(m_mutex);
    m_loginSalt = loginSalt;
    m_keySalt = keySalt;
}

// Returns a copy, so the caller can go on reading it after the lock is released.
std::vector<DemoAccounts::Account> DemoAccounts::accounts() const
{
    std::lock_guard lock(m_mutex);
    return m_accounts;
}

DemoAccounts::Answer DemoAccounts::answer(const std::string& cmd, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    // The form itself, or a form with the enciphered one in its field "crypt".
    const auto form = DemoForm::parse(body);
    const auto crypt = form.find("crypt");
    // An enciphered form carries name and password; a plain one carries the uid and the sign of an
    // earlier login.
    if (cmd == "404")
        return crypt != form.end() ? login(decipher(crypt->second)) : loginBySign(form);
    // Without "crypt" the empty text gives no user name, which registration refuses.
    if (cmd == "401")
        return registration(crypt != form.end() ? decipher(crypt->second) : std::string());
    if (cmd == "411")
        return {200, vipList()};
    // Both commands log in a bound open id; only 415 may make an account for an unknown one.
    if (cmd == "412" || cmd == "415")
        return openId(form, cmd == "415");
    return {404, "unknown command", "text/plain"};
}

// DES in CBC mode with PKCS7 padding over upper-case hex; empty when it does not read.
std::string DemoAccounts::decipher(const std::string& hex) const
{
    const std::string cipher = DemoForm::fromHex(hex);
    // The test for empty also protects plain.back() below, and CBC works on whole blocks only.
    if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0 || m_desKey.size() != DES_KEY_SIZE
        || m_desIv.size() != DES_BLOCK_SIZE)
        return {};
    des_ctx ctx;
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(m_desKey.data()));
    // cbc_decrypt overwrites the vector it is given, so it works on a copy; otherwise the next
    // request would start from the wrong one.
    std::string iv = m_desIv;
    std::string plain(cipher.size(), '\0');
    cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), DES_BLOCK_SIZE,
                reinterpret_cast<uint8_t*>(iv.data()), cipher.size(), reinterpret_cast<uint8_t*>(plain.data()),
                reinterpret_cast<const uint8_t*>(cipher.data()));
    // The last byte tells how many bytes of padding to drop: 16 bytes ending in 3 leave 13. As it
    // is at most 8 and the text at least 8 long, the subtraction can't go below zero.
    const unsigned pad = static_cast<unsigned char>(plain.back());
    if (pad == 0 || pad > DES_BLOCK_SIZE)
        return {};
    plain.resize(plain.size() - pad);
    return plain;
}

// Ties the password to the uid, so equal passwords of two accounts give different digests. A
// stored digest stops matching if the account's uid changes.
std::string DemoAccounts::digest(const std::string& uid, const std::string& password) const
{
    return DemoText::md5Hex(uid + ":" + password);
}

// The pointer leads into m_accounts: use it only under the lock and before the next push_back,
// which may move the accounts.
DemoAccounts::Account* DemoAccounts::find(const std::string& key, bool byUid)
{
    for (Account& a : m_accounts) {
        if ((byUid ? a.uid : a.name) == key)
            return &a;
    }
    return nullptr;
}

// The icon address is built for each reply and not saved, so a new base URL takes effect at once
// for stored accounts too.
DemoAccounts::Account DemoAccounts::shown(const Account& account) const
{
    Account copy = account;
    copy.icon = m_baseUrl + kHeadImagePath + account.uid;
    return copy;
}

std::string DemoAccounts::newSign(const Account& account) const
{
    std::random_device random;
    return DemoText::md5Hex(account.uid + std::to_string(random()) + std::to_string(random()));
}

DemoAccounts::Answer DemoAccounts::login(const std::string& plain)
{
    auto form = DemoForm::parse(plain);
    const std::string& name = form["username"];
    const std::string& password = form["password"];
    // The parts are joined without separators, so their order must match the client's. A field the
    // form lacks reads as empty.
    if (form["key"] != DemoText::md5Hex(name + password + form["imei"] + m_loginSalt))
        return {200, loginRefusal(kLoginFailed)};
    Account* account = find(name, false);
    if (!account)
        return {200, loginRefusal(kNoSuchUser)};
    if (account->passwordDigest != digest(account->uid, password))
        return {200, loginRefusal(kWrongPassword)};
    // The sign changes at each password login, and is saved before the reply so that it still
    // holds after a restart.
    account->sign = newSign(*account);
    save();
    return {200, loginReply(shown(*account))};
}

DemoAccounts::Answer DemoAccounts::loginBySign(std::map<std::string, std::string> form)
{
    // The form is taken by value because operator[] adds missing fields; adding to a std::map
    // leaves these references valid.
    const std::string& uid = form["uid"];
    const std::string& sign = form["sign"];
    if (form["key"] != DemoText::md5Hex(uid + sign + form["imei"] + m_loginSalt))
        return {200, loginRefusal(kLoginFailed)};
    const Account* account = find(uid, true);
    if (!account)
        return {200, loginRefusal(kNoSuchUser)};
    // A freshly registered account has no sign yet; without the first test, a request with an
    // empty sign would match it.
    if (account->sign.empty() || account->sign != sign)
        return {200, loginRefusal(kWrongPassword)};
    return {200, loginReply(shown(*account))};
}

DemoAccounts::Answer DemoAccounts::registration(const std::string& plain)
{
    auto form = DemoForm::parse(plain);
    const std::string& name = form["username"];
    if (name.empty() || form["key"] != DemoText::md5Hex(name + m_keySalt))
        return {200, registerRefusal("注册信息有误")};
    if (find(name, false))
        return {200, registerRefusal("用户名已存在")};
    Account account;
    // Counts on accounts never being removed: with one account the next uid is 10002, but after a
    // removal a uid could be given twice.
    account.uid = std::to_string(10001 + m_accounts.size());
    account.name = name;
    account.passwordDigest = digest(account.uid, form["password"]);
    account.email = form["email"];
    account.nickname = name;
    m_accounts.push_back(account);
    save();
    return {200, registerReply(account.uid)};
}

DemoAccounts::Answer DemoAccounts::openId(std::map<std::string, std::string> form, bool registering)
{
    const std::string& id = form["openid"];
    const std::string& partner = form["partnerid"];
    if (id.empty() || form["key"] != DemoText::md5Hex(id + partner + m_keySalt))
        return {200, openIdRefusal(2, "校验失败")};
    // The partner is part of the binding, so the same id at two partners means two accounts:
    // partner 1 and id abc are kept as "1:abc".
    const std::string bound = partner + ":" + id;
    Account* account = nullptr;
    for (Account& a : m_accounts) {
        if (a.openId == bound)
            account = &a;
    }
    if (!account && !registering)
        return {200, openIdRefusal(3, "帐号未绑定")};
    if (!account) {
        // No password digest is set, and an md5 text is never empty, so this account can't be
        // entered by name and password.
        Account made;
        made.uid = std::to_string(10001 + m_accounts.size());
        made.name = "open" + made.uid;
        made.nickname = form["nickname"].empty() ? made.name : form["nickname"];
        made.openId = bound;
        m_accounts.push_back(made);
        // Taken only after push_back, which may move the vector's contents.
        account = &m_accounts.back();
    }
    account->sign = newSign(*account);
    save();
    return {200, signReply(*account)};
}

DemoAccounts::Answer DemoAccounts::uploadHeadImage(const std::string& uid, const std::string& key,
                                                   const std::string& image)
{
    std::lock_guard lock(m_mutex);
    Account* account = find(uid, true);
    // Only a uid found among the accounts goes on to imageFile. Without an accounts path there is
    // no directory to keep the picture in.
    if (!account || key != DemoText::md5Hex(uid + m_keySalt) || image.empty() || m_path.empty())
        return {200, "{\"status\":0,\"error\":\"上传失败\"}"};
    std::ofstream(imageFile(uid), std::ios::binary | std::ios::trunc) << image;
    return {200, imageReply(shown(*account).icon)};
}

std::string DemoAccounts::headImage(const std::string& uid) const
{
    std::lock_guard lock(m_mutex);
    bool known = false;
    for (const Account& a : m_accounts)
        known = known || a.uid == uid;
    if (!known)
        return {};
    if (!m_path.empty()) {
        std::ifstream in(imageFile(uid), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // A missing file reads as empty too, so a user who never uploaded a picture gets the
        // generated one.
        if (!bytes.str().empty())
            return bytes.str();
    }
    return DemoPicture::bmp("user-" + uid, 100);
}

std::string DemoAccounts::imageFile(const std::string& uid) const
{
    // The id is one the service made (digits only), never text from a request.
    return std::filesystem::path(m_path).replace_filename("head-" + uid + ".img").string();
}

std::string DemoAccounts::loginReply(const Account& a)
{
    return DemoJson::object()
        .add("status", 1)
        .add("uid", a.uid)
        .add("username", a.name)
        .add("grade", a.grade)
        .add("email", a.email)
        .add("errorcode", 0)
        .add("icon", a.icon)
        .add("sign", a.sign)
        .add("vipexpire", a.isVip ? "2030-01-01 00:00:00" : "")
        .add("viptype", a.vipType)
        .add("vipcheckout", 0)
        .add("vipbegin", a.isVip ? "2026-01-01 00:00:00" : "")
        .add("viptypename", vipTypeName(a.vipType))
        .add("isvip", a.isVip)
        .add("nickname", a.nickname)
        .add("musicage", 1)
        .str();
}

std::string DemoAccounts::loginRefusal(int errorCode)
{
    return DemoJson::object().add("status", 0).add("errorcode", errorCode).str();
}

std::string DemoAccounts::registerReply(const std::string& uid)
{
    return DemoJson::object().add("status", 1).add("uid", uid).str();
}

std::string DemoAccounts::registerRefusal(const std::string& error)
{
    return DemoJson::object().add("status", 0).add("error", error).str();
}

std::string DemoAccounts::signReply(const Account& account)
{
    return DemoJson::object().add("status", 1).add("uid", account.uid).add("sign", account.sign).str();
}

std::string DemoAccounts::openIdRefusal(int status, const std::string& error)
{
    return DemoJson::object().add("status", status).add("error", error).str();
}

std::string DemoAccounts::vipList()
{
    return DemoJson::object()
        .add("status", 1)
        .add("description", "VIP privileges of the demo service")
        .add("privilege", DemoJson::array()
                              .push(DemoJson::object().add("summary", "High-quality downloads"))
                              .push(DemoJson::object().add("summary", "Unlimited cloud lists")))
        .str();
}

std::string DemoAccounts::imageReply(const std::string& icon)
{
    return DemoJson::object().add("status", 1).add("icon", icon).str();
}

// Reads the fields in the order save writes them, so the two must change together. Lines with
// fewer than ten fields are skipped, extra fields are ignored, and a number that doesn't read
// becomes 0.
void DemoAccounts::load()
{
    if (m_path.empty())
        return;
    std::ifstream in(m_path);
    std::string line;
    while (std::getline(in, line)) {
        const auto f = DemoFile::fields(line);
        if (f.size() < 10)
            continue;
        Account a;
        a.uid = DemoForm::unescape(f[0]);
        a.name = DemoForm::unescape(f[1]);
        a.passwordDigest = f[2];
        a.email = DemoForm::unescape(f[3]);
        a.sign = f[4];
        a.openId = DemoForm::unescape(f[5]);
        a.nickname = DemoForm::unescape(f[6]);
        a.vipType = std::atoi(f[7].c_str());
        a.isVip = std::atoi(f[8].c_str());
        a.grade = std::atoi(f[9].c_str());
        m_accounts.push_back(a);
    }
}

void DemoAccounts::save() const
{
    if (m_path.empty())
        return;
    std::ostringstream out;
    for (const Account& a : m_accounts) {
        // The digest and the sign are hex text without tabs or line breaks, so they go in
        // unescaped and load takes them as they are.
        out << DemoFile::escape(a.uid) << '\t' << DemoFile::escape(a.name) << '\t' << a.passwordDigest << '\t'
            << DemoFile::escape(a.email) << '\t' << a.sign << '\t' << DemoFile::escape(a.openId) << '\t'
            << DemoFile::escape(a.nickname) << '\t' << a.vipType << '\t' << a.isVip << '\t' << a.grade << '\n';
    }
    // A failed write is only reported: the change stays in memory and the request is still
    // answered as a success.
    if (!DemoFile::writeWhole(m_path, out.str()))
        std::fprintf(stderr, "demo-service: the accounts could not be written to %s\n", m_path.c_str());
}
