/*
 * Checks how KernelReachability judges the network from the kernel's text files, by building a
 * small directory tree and passing its path as the root. FakeRoot writes the route table and the
 * per-interface files; each case of the table test fills a fresh one and compares the flags that
 * come back. The second test covers a root without a route table, and the local Wi-Fi answer,
 * which here rests on the interface files alone.
 */
#include "platform/KernelReachability.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::KernelReachability;

namespace {

// A fake root with /proc/net/route and /sys/class/net/<interface> entries.
class FakeRoot {
public:
    // Each call replaces the whole table, since opening with WriteOnly truncates, so a case passes
    // all its routes in one list.
    void routes(const QList<QByteArray>& lines)
    {
        QByteArray text = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        for (const QByteArray& line : lines)
            text += line + "\n";
        write("proc/net/route", text);
    }
    // kind: "" wired, "wireless", "wwan"
    void interface(const QString& name, const QByteArray& operstate, const QByteArray& kind = "",
                   const QByteArray& flags = "0x1003")
    {
        const QString base = "sys/class/net/" + name + "/";
        write(base + "operstate", operstate + "\n");
        write(base + "flags", flags + "\n");
        write(base + "uevent", "INTERFACE=" + name.toLatin1() + (kind == "wwan" ? "\nDEVTYPE=wwan\n" : "\n"));
        // Wi-Fi is marked by a directory rather than by a file's content; a later call with
        // another kind would not remove it.
        if (kind == "wireless")
            QDir().mkpath(dir.filePath(base + "wireless"));
    }
    QString path() const { return dir.path(); }

private:
    void write(const QString& relative, const QByteArray& content)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed ASSERT leaves write() alone: the test is marked failed but goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTemporaryDir dir;
};

// A row is a default route because its destination and mask are both zero; the metric is the
// seventh column.
QByteArray defaultRoute(const char* iface, int metric = 0, const char* flags = "0003")
{
    return QByteArray(iface) + "\t00000000\t010200C0\t" + flags + "\t0\t0\t" + QByteArray::number(metric)
        + "\t00000000\t0\t0\t0";
}

} // namespace

TEST(KernelReachability, DefaultRouteDecidesReachabilityAndMobileData)
{
    struct Case {
        const char* name;
        std::function<void(FakeRoot&)> build;
        bool reachable, wwan;
    };
    const Case cases[] = {
        {"wired default route",
         [](FakeRoot& r) {
             r.interface("eth0", "up");
             r.routes({defaultRoute("eth0")});
         },
         true, false},
        {"only a subnet route",
         [](FakeRoot& r) {
             r.interface("eth0", "up");
             r.routes({"eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0"});
         },
         false, false},
        {"interface down",
         [](FakeRoot& r) {
             r.interface("eth0", "down");
             r.routes({defaultRoute("eth0")});
         },
         false, false},
        {"route not up",
         [](FakeRoot& r) {
             r.interface("eth0", "up");
             // 0002 lacks the lowest bit of the usual 0003, the one that says the route is up.
             r.routes({defaultRoute("eth0", 0, "0002")});
         },
         false, false},
        {"modem",
         [](FakeRoot& r) {
             r.interface("wwan0", "up", "wwan");
             r.routes({defaultRoute("wwan0")});
         },
         true, true},
        {"tunnel with unknown state",
         [](FakeRoot& r) {
             // A state of "unknown" must not be taken for down.
             r.interface("tun0", "unknown", "", "0x1041");
             r.routes({defaultRoute("tun0")});
         },
         true, false},
        {"lowest metric wins",
         [](FakeRoot& r) {
             r.interface("wlan0", "up", "wireless");
             r.interface("mob0", "up", "wwan");
             // 600 beats 700 although it is listed second, so the order of the rows does not
             // decide; wwan stays false because wlan0 is chosen.
             r.routes({defaultRoute("mob0", 700), defaultRoute("wlan0", 600)});
         },
         true, false},
        {"down route skipped for the next",
         [](FakeRoot& r) {
             r.interface("wlan0", "dormant", "wireless");
             r.interface("mob0", "up", "wwan");
             // wlan0 has the better metric but is only dormant, so the choice falls to mob0 and
             // wwan turns true.
             r.routes({defaultRoute("wlan0", 100), defaultRoute("mob0", 700)});
         },
         true, true},
    };
    for (const Case& c : cases) {
        FakeRoot root;
        c.build(root);
        const auto flags = KernelReachability(root.path()).defaultRouteFlags();
        // Ends the test here, as the lines below dereference the optional.
        ASSERT_TRUE(flags.has_value()) << c.name;
        EXPECT_EQ(flags->reachable, c.reachable) << c.name;
        EXPECT_EQ(flags->wwan, c.wwan) << c.name;
        EXPECT_FALSE(flags->connectionRequired) << c.name;
    }
}

TEST(KernelReachability, UnreadableRoutesAndLocalWifi)
{
    FakeRoot root;
    // Nothing is written yet: an absent table gives no answer at all, which differs from an answer
    // of "not reachable".
    EXPECT_FALSE(KernelReachability(root.path()).defaultRouteFlags().has_value());

    root.interface("eth0", "up");
    root.interface("wlan0", "down", "wireless");
    EXPECT_FALSE(KernelReachability(root.path()).localWifiReachable());
    root.interface("wlan0", "up", "wireless");
    EXPECT_TRUE(KernelReachability(root.path()).localWifiReachable());
}
