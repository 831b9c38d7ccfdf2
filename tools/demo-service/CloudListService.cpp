/*
 * Keeps each user's song lists in memory and answers binary requests to read and change them.
 * answer checks and decodes the envelope, takes the mutex, lets handle pick the command and packs
 * what the command wrote. Commands that change something raise the list's or the user's version
 * and set m_changed, on which answer saves all users to a text file before it returns. The
 * constructor loads that file. The private methods take no lock themselves and rely on their
 * caller holding it.
 */
#include "CloudListService.h"

#include "DemoFile.h"
#include "DemoForm.h"

#include "cloud/CloudListSync.h"
#include "foundation/CProtocolStream.h"
#include "foundation/Crc32Scramble.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The envelope's head: 2 bytes that are skipped, a 4-byte body length and a 4-byte checksum.
constexpr int kHeader = 10;
// Raw bytes on the wire; the same hash takes 32 hex digits in the saved file.
constexpr int kHash = 16;
const QString kDefaultName = QStringLiteral("默认收藏");

// Does not fail: a field that does not start with a number reads as 0.
uint32_t number(const std::string& field) { return uint32_t(std::strtoul(field.c_str(), nullptr, 10)); }

QString name(const std::string& field) { return QString::fromStdString(DemoForm::unescape(field)); }

} // namespace

CloudListService::CloudListService(uint32_t quota, std::string path)
    : m_quota(quota)
    , m_path(std::move(path))
{
    load();
}

// Puts the lists in the folder of the accounts file: "data/accounts.txt" gives
// "data/cloudlists.txt". An empty path stays empty, which makes load and save do nothing, so the
// lists then live in memory only.
std::string CloudListService::pathBeside(const std::string& accountsPath)
{
    if (accountsPath.empty())
        return {};
    return std::filesystem::path(accountsPath).replace_filename("cloudlists.txt").string();
}

void CloudListService::setQuota(uint32_t quota)
{
    std::lock_guard lock(m_mutex);
    m_quota = quota;
}

uint32_t CloudListService::songCount(int32_t userID)
{
    std::lock_guard lock(m_mutex);
    uint32_t count = 0;
    // user adds an unknown user with the empty default list, so the count is 0 and not an error.
    for (const auto& [id, list] : user(userID).lists)
        count += uint32_t(list.files.size());
    return count;
}

// Returns an empty array when the envelope itself is bad: too short, a length that differs from
// the body's, or a body that Decode3 refuses. A well-formed envelope with a bad command still gets
// a packed reply carrying a failure status.
QByteArray CloudListService::answer(const QByteArray& request)
{
    if (request.size() < kHeader)
        return {};
    CProtocolStream head(request.left(kHeader), 0);
    head.SetPos(2);
    const quint32 length = head.ReadUInt32();
    const qint32 crc = head.ReadInt();
    // A copy, because Decode3 works on the bytes in place and the request is const.
    QByteArray body = request.mid(kHeader);
    if (length != quint32(body.size()) || !Decode3(body.data(), qint32(body.size()), crc))
        return {};
    CProtocolStream in(body, 0);
    // Taken only after decoding, which needs no shared state, and held through save, so the file
    // shows the lists as this request left them.
    std::lock_guard lock(m_mutex);
    const QByteArray reply = CloudListSync::CloudProtocolPack(handle(in));
    if (m_changed) {
        m_changed = false;
        save();
    }
    return reply;
}

// Drops whatever was already written, so a failed reply consists of the status alone even when a
// command gives up midway.
uint16_t CloudListService::failure(CProtocolStream& out, uint16_t status)
{
    out.GetData().clear();
    out.WriteUShort(status);
    return status;
}

QByteArray CloudListService::handle(CProtocolStream& in)
{
    CProtocolStream out;
    try {
        const quint16 command = in.ReadUShort();
        in.ReadUShort(); // the client's tag
        const qint32 userID = in.ReadInt();
        switch (command) {
        case 6: version(out, userID); break;
        case 10: listInfos(in, out, userID); break;
        case 20: files(in, out, userID); break;
        case 100: listOperations(in, out, userID); break;
        case 200: addFiles(in, out, userID); break;
        case 201: deleteFiles(in, out, userID); break;
        default: failure(out, kUnknownError); break;
        }
    } catch (const RangeException&) {
        failure(out, kUnknownError);
    }
    return out.GetData();
}

// Creates the user on first sight, with list 1 already there. The reference points into m_users
// and is good only while the caller holds the lock. m_changed is left alone, so merely asking
// about a user does not write the file.
CloudListService::User& CloudListService::user(int32_t userID)
{
    auto [found, made] = m_users.try_emplace(userID);
    if (made) {
        List defaultList;
        defaultList.id = 1;
        defaultList.name = kDefaultName;
        found->second.lists.emplace(1, defaultList);
    }
    return found->second;
}

// Sends just the version numbers, the user's and each list's, from which a client can tell what it
// needs to fetch again.
void CloudListService::version(CProtocolStream& out, int32_t userID)
{
    const User& u = user(userID);
    out.WriteUShort(kSuccess);
    out.WriteInt(userID);
    out.WriteUInt(u.lmVersion);
    out.WriteUInt(quint32(u.lists.size()));
    for (const auto& [id, list] : u.lists) {
        out.WriteUInt(id);
        out.WriteUInt(list.fmVersion);
    }
}

void CloudListService::writeList(CProtocolStream& out, const List& list)
{
    out.WriteUInt(list.id);
    out.WriteUInt(list.fmVersion);
    out.WriteUInt(list.orderWeight);
    out.WriteUInt(quint32(list.files.size()));
    out.WriteWordUnicodeString(list.name);
}

void CloudListService::listInfos(CProtocolStream& in, CProtocolStream& out, int32_t userID)
{
    in.ReadUInt32(); // the client's LM version: the whole set is sent whatever it is
    const quint32 start = in.ReadUInt32();
    const User& u = user(userID);
    out.WriteUShort(kSuccess);
    out.WriteInt(userID);
    out.WriteUInt(u.lmVersion);
    out.WriteUInt(quint32(u.lists.size()));
    out.WriteUInt(start);
    // The guard avoids an unsigned wrap: with 3 lists, start 1 gives 2 and start 5 gives 0. The
    // advance below is limited the same way, so it stops at the end.
    const quint32 count = start < u.lists.size() ? quint32(u.lists.size()) - start : 0;
    out.WriteUInt(count);
    auto it = u.lists.begin();
    std::advance(it, std::min<size_t>(start, u.lists.size()));
    for (; it != u.lists.end(); ++it)
        writeList(out, it->second);
}

void CloudListService::writeFile(CProtocolStream& out, const File& file)
{
    out.WriteUInt(file.id);
    out.WriteMem(file.hash);
    out.WriteUInt(file.playLength);
    out.WriteUInt(file.size);
    out.WriteUInt(file.orderWeight);
    out.WriteUShort(file.bitRate);
    out.WriteWordUnicodeString(file.name);
}

void CloudListService::files(CProtocolStream& in, CProtocolStream& out, int32_t userID)
{
    const quint32 listID = in.ReadUInt32();
    in.ReadUInt32(); // the client's FM version
    const quint32 start = in.ReadUInt32();
    const User& u = user(userID);
    const auto list = u.lists.find(listID);
    if (list == u.lists.end()) {
        failure(out, kUnknownError);
        return;
    }
    const auto& all = list->second.files;
    out.WriteUShort(kSuccess);
    out.WriteInt(userID);
    out.WriteUInt(listID);
    out.WriteUInt(list->second.fmVersion);
    out.WriteUInt(quint32(all.size()));
    out.WriteUInt(start);
    // As in listInfos, a start past the end gives count 0, and the loop then writes no songs, so
    // the count and the records agree.
    const quint32 count = start < all.size() ? quint32(all.size()) - start : 0;
    out.WriteUInt(count);
    for (size_t i = start; i < all.size(); ++i) {
        writeFile(out, all[i]);
        out.WriteUShort(0); // no music-video block
    }
}

void CloudListService::listOperations(CProtocolStream& in, CProtocolStream& out, int32_t userID)
{
    User& u = user(userID);
    in.ReadUInt32(); // the client's LM version: the reply tells it the version the change met
    const quint32 operations = in.ReadUInt32();
    // Taken before any change. A batch raises the version by one however many operations succeed:
    // from 4, three accepted operations give 5, and the reply carries both numbers.
    const quint32 base = u.lmVersion;
    std::vector<std::pair<quint8, List>> done;
    for (quint32 i = 0; i < operations && i < kMaxLists; ++i) {
        // All four fields are read before the operation is judged, because a refused one must
        // still be consumed for the next to be read from the right place.
        const quint8 op = in.ReadUChar();
        const quint32 listID = in.ReadUInt32();
        const quint32 orderWeight = in.ReadUInt32();
        const QString name = in.ReadWordUnicodeString().left(kMaxNameLength);
        const bool nameTaken = std::any_of(u.lists.begin(), u.lists.end(),
                                           [&](const auto& entry) { return entry.second.name == name; });
        auto target = u.lists.find(listID);
        // 1 creates, 2 deletes and 3 renames and reorders. List 1 can be neither deleted nor
        // renamed, and a name already in use is refused. Refused operations are skipped without an
        // error; the client learns of it by their absence from the reply.
        if (op == 1 && !name.isEmpty() && !nameTaken && u.lists.size() < kMaxLists) {
            List list;
            // The id comes from a counter that is also saved, so the id of a deleted list is not
            // given to a new one.
            list.id = u.nextListID++;
            list.orderWeight = orderWeight;
            list.name = name;
            u.lists.emplace(list.id, list);
            done.emplace_back(op, list);
        } else if (op == 2 && target != u.lists.end() && listID != 1) {
            // The copy is made before the erase, since the reply still describes the deleted list.
            done.emplace_back(op, target->second);
            u.lists.erase(target);
        } else if (op == 3 && target != u.lists.end() && listID != 1 && !name.isEmpty() && !nameTaken) {
            target->second.name = name;
            target->second.orderWeight = orderWeight;
            done.emplace_back(op, target->second);
        }
    }
    if (!done.empty()) {
        ++u.lmVersion;
        m_changed = true;
    }
    quint32 songs = 0;
    for (const auto& [id, list] : u.lists)
        songs += quint32(list.files.size());
    out.WriteUShort(kSuccess);
    out.WriteInt(userID);
    out.WriteUInt(base);
    out.WriteUInt(u.lmVersion);
    out.WriteUInt(songs);
    out.WriteUInt(quint32(done.size()));
    for (const auto& [op, list] : done) {
        out.WriteChar(op);
        writeList(out, list);
    }
}

// Reads the part that adding and deleting have in common. On an unknown list it has already
// written the failure, so a caller that gets null just returns.
CloudListService::List* CloudListService::fileEditTarget(CProtocolStream& in, CProtocolStream& out, User& u,
                                                         quint32& count)
{
    const quint32 listID = in.ReadUInt32();
    in.ReadUInt32(); // the client's FM version: the reply tells it the version the change met
    count = in.ReadUInt32();
    const auto list = u.lists.find(listID);
    if (list == u.lists.end()) {
        failure(out, kUnknownError);
        return nullptr;
    }
    return &list->second;
}

void CloudListService::writeFileEditHead(CProtocolStream& out, int32_t userID, const List& list, quint32 base,
                                         quint32 records)
{
    out.WriteUShort(kSuccess);
    out.WriteInt(userID);
    out.WriteUInt(list.id);
    out.WriteUInt(base);
    out.WriteUInt(list.fmVersion);
    out.WriteUInt(quint32(list.files.size()));
    out.WriteUInt(records);
}

void CloudListService::addFiles(CProtocolStream& in, CProtocolStream& out, int32_t userID)
{
    User& u = user(userID);
    quint32 count = 0;
    List* list = fileEditTarget(in, out, u, count);
    if (!list)
        return;
    // The batch is read in full before the list is touched, so a record that breaks off and throws
    // leaves the songs as they were.
    std::vector<File> wanted;
    for (quint32 i = 0; i < count && in.GetPos() < quint32(in.GetLength()); ++i) {
        in.ReadUChar(); // operation: add
        File file;
        in.ReadUInt32(); // file id: the service assigns it
        file.hash = in.ReadMem(kHash);
        file.playLength = in.ReadUInt32();
        file.size = in.ReadUInt32();
        in.ReadUInt32(); // order weight
        file.bitRate = in.ReadUShort();
        file.name = in.ReadWordUnicodeString().left(kMaxNameLength);
        in.ReadMem(in.ReadUShort()); // music-video block
        wanted.push_back(file);
    }
    quint32 held = 0;
    for (const auto& [id, each] : u.lists)
        held += quint32(each.files.size());
    // The quota covers all the user's lists together and the batch is taken whole or refused
    // whole. The sum is made in 64 bits so that it cannot wrap. Songs already in the list still
    // count here, as they are dropped only below.
    if (quint64(held) + wanted.size() > m_quota) {
        failure(out, kQuotaRefused);
        return;
    }
    auto& files = list->files;
    const quint32 base = list->fmVersion;
    std::vector<File> added;
    for (File& file : wanted) {
        // A hash may occur once in a list. The second search catches repeats within the batch,
        // which are not in the list yet.
        const bool present = std::any_of(files.begin(), files.end(), [&](const File& f) { return f.hash == file.hash; })
            || std::any_of(added.begin(), added.end(), [&](const File& f) { return f.hash == file.hash; });
        if (present)
            continue;
        file.id = u.nextFileID++;
        added.push_back(file);
    }
    // The batch goes before the older songs, in the order it was sent.
    u.nextOrder -= uint32_t(added.size());
    // Orders count downwards from batch to batch and upwards within one. If nextOrder was 1000,
    // three songs leave it at 997 and get 998, 999 and 1000; the next two get 996 and 997 and so
    // come before them.
    for (size_t i = 0; i < added.size(); ++i)
        added[i].orderWeight = u.nextOrder + 1 + uint32_t(i);
    files.insert(files.begin(), added.begin(), added.end());
    if (!added.empty()) {
        ++list->fmVersion;
        m_changed = true;
    }
    writeFileEditHead(out, userID, *list, base, quint32(added.size()));
    // Returns only the songs really added, with the ids they were given. The closing zero is the
    // length of an empty music-video block.
    for (const File& file : added) {
        out.WriteChar(1);
        writeFile(out, file);
        out.WriteUShort(0);
    }
}

void CloudListService::deleteFiles(CProtocolStream& in, CProtocolStream& out, int32_t userID)
{
    User& u = user(userID);
    quint32 count = 0;
    List* list = fileEditTarget(in, out, u, count);
    if (!list)
        return;
    auto& files = list->files;
    std::vector<quint32> ids;
    // This count means the whole list. The ids are copied first, because the loop below erases
    // from the same vector.
    if (count == 0xFFFFFFFF) {
        for (const File& file : files)
            ids.push_back(file.id);
    } else {
        for (quint32 i = 0; i < count && in.GetPos() < quint32(in.GetLength()); ++i)
            ids.push_back(in.ReadUInt32());
    }
    const quint32 base = list->fmVersion;
    std::vector<quint32> deleted;
    for (const quint32 id : ids) {
        const auto found = std::find_if(files.begin(), files.end(), [&](const File& f) { return f.id == id; });
        // An id that is not in the list, or is repeated in the request, is passed over, so the
        // reply names each deleted song once.
        if (found == files.end())
            continue;
        files.erase(found);
        deleted.push_back(id);
    }
    if (!deleted.empty()) {
        ++list->fmVersion;
        m_changed = true;
    }
    writeFileEditHead(out, userID, *list, base, quint32(deleted.size()));
    for (const quint32 id : deleted)
        out.WriteUInt(id);
}

// One line per user, then one per list of the user, then one per song of the list:
//   user <id> <LM version> <next list id> <next file id> <next order weight>
//   list <id> <FM version> <order weight> <name>
//   file <id> <hash, hex> <play length> <size> <order weight> <bit rate> <name>
// Fields are separated by tabs; names are UTF-8, escaped (DemoFile::escape).
void CloudListService::save() const
{
    if (m_path.empty())
        return;
    // The whole text is built first and then written in one go, with every user in it, whichever
    // one changed.
    std::ostringstream out;
    for (const auto& [userID, u] : m_users) {
        out << "user\t" << userID << '\t' << u.lmVersion << '\t' << u.nextListID << '\t' << u.nextFileID << '\t'
            << u.nextOrder << '\n';
        for (const auto& [listID, list] : u.lists) {
            out << "list\t" << listID << '\t' << list.fmVersion << '\t' << list.orderWeight << '\t'
                << DemoFile::escape(list.name.toStdString()) << '\n';
            for (const File& f : list.files)
                out << "file\t" << f.id << '\t' << f.hash.toHex().toStdString() << '\t' << f.playLength << '\t' << f.size
                    << '\t' << f.orderWeight << '\t' << f.bitRate << '\t' << DemoFile::escape(f.name.toStdString())
                    << '\n';
        }
    }
    // A failed write is only reported: the client still gets its reply and the change stays in
    // memory.
    if (!DemoFile::writeWhole(m_path, out.str()))
        std::fprintf(stderr, "demo-service: the cloud lists could not be written to %s\n", m_path.c_str());
}

// Reads the lines in the order save writes them: a list belongs to the last user read, a song to
// the last list. A missing file gives no lines and so no users. It runs from the constructor,
// before anything else can use the object, and so takes no lock.
void CloudListService::load()
{
    if (m_path.empty())
        return;
    std::ifstream in(m_path);
    std::string line;
    User* u = nullptr;
    List* list = nullptr;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = DemoFile::fields(line);
        if (f.size() == 6 && f[0] == "user") {
            u = &m_users[int32_t(std::strtol(f[1].c_str(), nullptr, 10))];
            *u = User{number(f[2]), number(f[3]), number(f[4]), number(f[5]), {}};
            // Without this, a song line straight after a user line would be added to the previous
            // user's list.
            list = nullptr;
        } else if (u && f.size() == 5 && f[0] == "list") {
            list = &u->lists[number(f[1])];
            *list = List{number(f[1]), number(f[2]), number(f[3]), name(f[4]), {}};
        } else if (list && f.size() == 8 && f[0] == "file") {
            list->files.push_back(File{number(f[1]), QByteArray::fromHex(QByteArray::fromStdString(f[2])), number(f[3]),
                                       number(f[4]), number(f[5]), uint16_t(number(f[6])), name(f[7])});
        } else {
            // A line with an unknown first word, the wrong number of fields or no owner yet is
            // reported and skipped, and reading goes on.
            std::fprintf(stderr, "demo-service: a line of %s is not read: %s\n", m_path.c_str(), line.c_str());
        }
    }
}
