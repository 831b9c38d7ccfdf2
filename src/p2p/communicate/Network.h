/*
 * Gives callers one object that creates and solely owns a detail::Network. It keeps no other state
 * and adds no checks or locking, so the rules on call order, threads and failures are those of the
 * implementation. There is no destructor here that calls Stop: what happens to a network still
 * started is left to the destructor of detail::Network.
 */
#pragma once

#include "p2p/communicate/service/Network.h"

#include <memory>

namespace communicate {

// The network service of the core, as the download engine and the MV proxy see it: every
// operation forwards to the implementation.
class Network {
public:
    Network()
        : impl_(std::make_unique<detail::Network>())
    {
    }

    void SetConfig(const NetworkConfig& config) { impl_->SetConfig(config); }
    bool Start() { return impl_->Start(); }
    void Stop() { impl_->Stop(); }
    bool IsStarted() const { return impl_->IsStarted(); }
    void ReinitSocket() { impl_->ReinitSocket(); }
    // Registration and removal take the same three values: command, callback and context.
    bool AddCommandIDObserver(KCommandID id, detail::Network::CommandObserver cb, void* context)
    {
        return impl_->AddCommandIDObserver(id, cb, context);
    }
    bool RemoveCommandIDObserver(KCommandID id, detail::Network::CommandObserver cb, void* context)
    {
        return impl_->RemoveCommandIDObserver(id, cb, context);
    }
    // This overload names the target by server index and service; the one below takes an explicit
    // address, a session id and a send type.
    bool AsyncCommunicate(int serverIndex, int serviceId, const unsigned char* data, int length)
    {
        return impl_->AsyncCommunicate(serverIndex, serviceId, data, length);
    }
    bool AsyncCommunicate(const TSockAddr& address, const unsigned char* data, int length, int64_t sessionId,
                          CommandSendType type)
    {
        return impl_->AsyncCommunicate(address, data, length, sessionId, type);
    }
    bool NonblockingHttpRequest(const std::string& url, THttpStreamReply* reply, const HeaderList& headers)
    {
        return impl_->NonblockingHttpRequest(url, reply, headers);
    }
    bool SendByTransmitProxy(const TSockAddr& a, int userId, const unsigned char* data, int length)
    {
        return impl_->SendByTransmitProxy(a, userId, data, length);
    }
    bool AddHttpResponseProcessor(HttpResponseProcessor* p) { return impl_->AddHttpResponseProcessor(p); }
    bool RemoveHttpResponseProcessor(HttpResponseProcessor* p) { return impl_->RemoveHttpResponseProcessor(p); }
    std::string GetHttpServerHost() { return impl_->GetHttpServerHost(); }
    bool IsUsingDatagram() const { return impl_->IsUsingDatagram(); }
    int GetUserID() const { return impl_->GetUserID(); }
    TInAddr GetPeerIP() const { return impl_->GetPeerIP(); }
    int GetPeerPort() const { return impl_->GetPeerPort(); }
    int GetNatType() const { return impl_->GetNatType(); }
    bool IsNetworkOnline() const { return impl_->IsNetworkOnline(); }
    // Not const, like GetHttpServerHost, so neither can be called through a const Network, while
    // the status getters around them can.
    int GetCommandServerCount(int serviceId) { return impl_->GetCommandServerCount(serviceId); }
    std::string GetConfigDir() const { return impl_->GetConfigDir(); }
    int GetUdpPort() const { return impl_->GetUdpPort(); }

private:
    // Set by the constructor and used without a null check. It makes the class movable but not
    // copyable, and a moved-from object must not be called.
    std::unique_ptr<detail::Network> impl_;
};

} // namespace communicate
