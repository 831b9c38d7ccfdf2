/*
 * Declares the service object that owns the network thread, both clients and the tables for
 * dispatching what arrives. Callers set the configuration, start it, then send or register; those
 * calls run on their own threads while the network thread loops. The two lockers split the shared
 * tables, and atomic flags tell callers how far the start has come.
 */
#pragma once

#include "p2p/common/LockedCounter.h"
#include "p2p/common/Locker.h"
#include "p2p/common/Thread.h"
#include "p2p/common/WakeEvent.h"
#include "p2p/communicate/http/HttpClient.h"
#include "p2p/communicate/service/CommandBuffer.h"
#include "p2p/communicate/service/CommandSendType.h"
#include "p2p/communicate/service/HttpResponseProcessor.h"
#include "p2p/communicate/service/NetworkConfig.h"
#include "p2p/communicate/service/THttpStreamReply.h"
#include "p2p/communicate/service/TReceivePackageBuffer.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace communicate::detail {

class ServiceList;
class UdpClient;

// The network service: the network thread, the server list, the UDP client and the HTTP client
// with its local server; it dispatches everything that arrives to command observers, sync
// delegates of streamed requests and routes.
class Network {
public:
    using CommandObserver = void (*)(void* context, int commandId, const CommandBuffer& buffer);
    using SyncCallback = void (*)(void* context, const CommandBuffer& buffer);

    // A chain of redirects longer than this is reported broken instead of followed on.
    static constexpr int kMaxRedirects = 10;

    Network();
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Must come before Start: the network thread and GenerateSerial read the configuration without
    // a lock.
    void SetConfig(const NetworkConfig& config) { config_ = config; }
    // Returns once the thread is launched, not once the service is ready; IsStarted tells the
    // latter.
    bool Start();
    // Stops the network thread and the clients; the service is not used again afterwards.
    void Stop();
    bool IsStarted() const { return started_; }
    void ReinitSocket();

    bool AddCommandIDObserver(KCommandID id, CommandObserver callback, void* context);
    bool RemoveCommandIDObserver(KCommandID id, CommandObserver callback, void* context);
    bool AsyncCommunicate(int serverIndex, int serviceId, const unsigned char* data, int length);
    bool AsyncCommunicate(const TSockAddr& address, const unsigned char* data, int length, int64_t sessionId,
                          CommandSendType type);
    // A true result means only that the request was posted; the outcome reaches the reply later.
    bool NonblockingHttpRequest(const std::string& url, THttpStreamReply* reply, const HeaderList& headers);
    bool SendByTransmitProxy(const TSockAddr&, int, const unsigned char*, int) { return false; }

    bool AddHttpResponseProcessor(HttpResponseProcessor* processor);
    bool RemoveHttpResponseProcessor(HttpResponseProcessor* processor);
    std::string GetHttpServerHost();

    // This and the peer and NAT getters below answer fixed values, not measured ones.
    bool IsUsingDatagram() const { return true; }
    int GetUserID() const { return config_.userId; }
    TInAddr GetPeerIP() const { return TInAddr(); }
    int GetPeerPort() const { return 0; }
    int GetNatType() const { return 3; }
    bool IsNetworkOnline() const { return online_; }
    int GetCommandServerCount(int serviceId);
    std::string GetConfigDir() const { return config_.configDir; }
    int GetUdpPort() const;

    int64_t GenerateSerial();
    void ReceiveUdp(const TReceivePackageBuffer& buffer);
    static void ReceiveUdpCallback(void* context, const TReceivePackageBuffer& buffer);

private:
    // The state kept for one streamed request from its post to its end, found by serial.
    struct CommandSyncDelegate {
        ~CommandSyncDelegate();
        void Set(int64_t serial, THttpStreamReply* reply);
        bool IsTimeout() const;

        int64_t serial = 0;
        SyncCallback callback = nullptr;
        void* context = nullptr;
        // Holds one reference, taken in Set and released in the destructor.
        THttpStreamReply* reply = nullptr;
        uint32_t startTime = 0;
        // In milliseconds, and replaced when Set is called.
        uint32_t timeout = 5000;
        // Counts over the whole chain, as the delegate stays in place from one redirect to the
        // next.
        int redirects = 0;
    };
    // Callback and context together identify an observer, so one function can serve several
    // objects.
    struct Observer {
        KCommandID id;
        CommandObserver callback;
        void* context;
    };

    // The plain function the thread starts with; self is the Network whose Work it runs.
    static uint32_t NetworkThread(void* self);
    void Work();
    void StartUdp();
    void AddSyncDelegate(int64_t serial, THttpStreamReply* reply);
    void CancelSyncDelegate(int64_t serial);
    // Erases the delegate, so a serial can be completed only once.
    void CompleteSyncDelegate(int64_t serial, const CommandBuffer& buffer);
    void FollowRedirect(const TReceivePackageBuffer& buffer);
    void ScanSyncDelegate();
    bool ScanHttpProcessor();
    void PreprocessHttpResponse(int64_t sessionId, const std::string& host, const std::string& target);

    std::unique_ptr<common::Thread> thread_;
    // Lets GetHttpServerHost tell a service that is still starting from one never started, for
    // which waiting would be useless.
    std::atomic<bool> threadCreated_{false};
    std::atomic<bool> stop_{false};
    common::WakeEvent wake_;
    NetworkConfig config_;
    // Created on the network thread, and therefore null until Work has run its set-up; http_
    // exists from the constructor on.
    std::unique_ptr<UdpClient> udp_;
    std::unique_ptr<HttpClient> http_;
    // Guards observers_ and syncDelegates_.
    common::Locker mainLock_;
    // A multimap, because several observers may listen to one command id.
    std::multimap<int, Observer> observers_;
    std::map<int64_t, std::unique_ptr<CommandSyncDelegate>> syncDelegates_;
    // Becomes true at the end of the set-up in Work and is not reset by Stop.
    std::atomic<bool> started_{false};
    std::unique_ptr<ServiceList> serviceList_;
    common::LockedCounter serialCounter_{0};
    bool online_ = true;
    // Guards routes_ alone, so looking up a route does not hold back command dispatch.
    common::Locker routesLock_;
    std::vector<RefCounterDeleter<HttpResponseProcessor>> routes_;
    std::atomic<bool> routesWaiting_{false}; // the last pass found a route with answers under way
};

} // namespace communicate::detail
