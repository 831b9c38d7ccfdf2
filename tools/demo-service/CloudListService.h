#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CProtocolStream;

// The cloud list service of the demo host: every command arrives as the raw body of a POST in
// the scrambled envelope and is answered the same way. It keeps, per user id, the lists (the
// default list "默认收藏" with id 1 made on first contact), their songs, the LM version of the
// whole set and the FM version of each list, and a quota of songs per user. Edits are made
// against the service's current versions and the reply names the version they were made against,
// so a client that was behind learns it from the reply. Given a file, it keeps the users' lists
// there, written whole after each change, so that they survive a restart of the service.
class CloudListService {
public:
    static constexpr uint16_t kSuccess = 144;
    static constexpr uint16_t kUnknownError = 145;
    static constexpr uint16_t kQuotaRefused = 150;
    static constexpr size_t kMaxLists = 200;
    static constexpr int kMaxNameLength = 100;
    static constexpr uint32_t kDefaultQuota = 1000;

    // The lists live in the file at path (read now, made at the first change); an empty path
    // keeps them in memory.
    explicit CloudListService(uint32_t quota = kDefaultQuota, std::string path = {});

    // The reply envelope to a request envelope; an empty array when the request is no envelope
    // (the route then answers 400).
    QByteArray answer(const QByteArray& request);
    void setQuota(uint32_t quota);
    // Songs held for a user, over all lists.
    uint32_t songCount(int32_t userID);

    // The file beside the accounts file where the demo service keeps the lists; empty for an
    // empty accounts path.
    static std::string pathBeside(const std::string& accountsPath);

private:
    struct File {
        uint32_t id = 0;
        QByteArray hash;
        uint32_t playLength = 0; // milliseconds
        uint32_t size = 0;
        uint32_t orderWeight = 0;
        uint16_t bitRate = 0;
        QString name;
    };
    struct List {
        uint32_t id = 0;
        uint32_t fmVersion = 1;
        uint32_t orderWeight = 0;
        QString name;
        std::vector<File> files;
    };
    struct User {
        uint32_t lmVersion = 1;
        uint32_t nextListID = 2;
        uint32_t nextFileID = 1;
        uint32_t nextOrder = 0x7FFFFFFF; // newer songs sort first
        std::map<uint32_t, List> lists;
    };

    QByteArray handle(CProtocolStream& in);
    User& user(int32_t userID);
    void version(CProtocolStream& out, int32_t userID);
    void listInfos(CProtocolStream& in, CProtocolStream& out, int32_t userID);
    void files(CProtocolStream& in, CProtocolStream& out, int32_t userID);
    void listOperations(CProtocolStream& in, CProtocolStream& out, int32_t userID);
    void addFiles(CProtocolStream& in, CProtocolStream& out, int32_t userID);
    void deleteFiles(CProtocolStream& in, CProtocolStream& out, int32_t userID);
    // Reads the list id, FM version and count of a file edit; the list, or nullptr after
    // answering the failure of an unknown list.
    List* fileEditTarget(CProtocolStream& in, CProtocolStream& out, User& u, quint32& count);
    static void writeFileEditHead(CProtocolStream& out, int32_t userID, const List& list, quint32 base,
                                  quint32 records);
    static void writeList(CProtocolStream& out, const List& list);
    static void writeFile(CProtocolStream& out, const File& file);
    static uint16_t failure(CProtocolStream& out, uint16_t status);
    void load();
    void save() const;

    std::mutex m_mutex;
    uint32_t m_quota;
    std::string m_path;
    std::map<int32_t, User> m_users;
    // Set by a command that changed a user's lists, so the answer writes the file.
    bool m_changed = false;
};
