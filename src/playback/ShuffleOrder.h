#pragma once

#include <QList>
#include <QRandomGenerator>

// Sattolo's shuffle: every draw r < k, so the new order is one cycle in which every entry has
// left its place.
template <typename T> void shuffleIntoOneCycle(QList<T>& order)
{
    for (qsizetype k = order.size() - 1; k >= 1; --k)
        order.swapItemsAt(k, qsizetype(QRandomGenerator::global()->generate() % quint32(k)));
}
