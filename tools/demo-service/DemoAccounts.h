#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

// The demo user service: accounts with registration, login by password (the DES-enciphered
// form) or by sign token, the VIP privilege list and the head-image upload. Accounts live in a
// small file of their own, one per line, so that a registered user can log in after the service
// restarts; the file starts with one demo account. Passwords are kept as salted digests.
//
// The answers are plain texts, so the demo routes and the tests' fake service give the same ones.
// Safe to call from several threads.
class DemoAccounts {
public:
    struct Account {
        std::string uid, name, passwordDigest, email, sign, nickname;
        std::string openId; // "<partner id>:<open id>" of an account made by an open-id registration
        std::string icon; // where its head image is served, filled for replies
        int vipType = 0;
        int isVip = 0;
        int grade = 1;
    };
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };

    static constexpr const char* kDemoName = "demo";
    static constexpr const char* kDemoPassword = "demo123";
    static constexpr const char* kDemoEmail = "demo@example.com";

    // Reads the file (made with the demo account when missing); an empty path keeps the accounts
    // in memory only. baseUrl is where head images are served.
    DemoAccounts(std::string path, std::string baseUrl);

    void setBaseUrl(const std::string& baseUrl);
    // The cipher and salts the client is built with, as defaults.
    void setCipher(const std::string& key, const std::string& iv);
    void setSalts(const std::string& loginSalt, const std::string& keySalt);

    // Answers a command of the user service ("404" login, "401" registration, "411" VIP list,
    // "412" open-id verification, "415" open-id registration) to a request body.
    Answer answer(const std::string& cmd, const std::string& body);
    // The upload of a head image (command 403).
    Answer uploadHeadImage(const std::string& uid, const std::string& key, const std::string& image);
    // The head image of a user: the uploaded picture, else one drawn from the id; empty when the
    // user is unknown.
    std::string headImage(const std::string& uid) const;

    std::vector<Account> accounts() const;

    // The answers themselves.
    static std::string loginReply(const Account& account);
    static std::string loginRefusal(int errorCode);
    static std::string registerReply(const std::string& uid);
    static std::string registerRefusal(const std::string& error);
    static std::string vipList();
    static std::string imageReply(const std::string& icon);
    static std::string signReply(const Account& account);
    static std::string openIdRefusal(int status, const std::string& error);

    // The path where the head images of the accounts are served: path + uid.
    static constexpr const char* kHeadImagePath = "/user/head/";
    // Where main keeps the file unless told otherwise.
    static std::string defaultPath();

private:
    // The deciphered forms, and the sign-token form.
    Answer login(const std::string& plain);
    Answer loginBySign(std::map<std::string, std::string> form);
    Answer registration(const std::string& plain);
    // The open-id requests: the key is checked, then the account bound to the open id is found
    // (412) or made (415).
    Answer openId(std::map<std::string, std::string> form, bool registering);
    std::string decipher(const std::string& hex) const;
    std::string digest(const std::string& uid, const std::string& password) const;
    Account* find(const std::string& name, bool byUid);
    std::string newSign(const Account& account) const;
    // The account as a reply shows it, with the address of its head image.
    Account shown(const Account& account) const;
    void load();
    void save() const;
    std::string imageFile(const std::string& uid) const;

    mutable std::mutex m_mutex;
    std::string m_path;
    std::string m_baseUrl;
    std::string m_desKey, m_desIv;
    std::string m_loginSalt = "pmadorfluxent";
    std::string m_keySalt = "quarntelabfix";
    std::vector<Account> m_accounts;
};
