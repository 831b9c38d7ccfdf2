#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

// Ports the kernel has just found free, for a server that takes a first port to try rather than
// port 0. Nothing holds them after the call; a server that finds one taken meanwhile moves on.
inline int freeUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::Any, 0) ? probe.localPort() : 0;
}
inline int freeTcpPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}
