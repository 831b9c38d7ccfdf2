/*
 * Turns a device id into a repeatable yes-or-no answer for a sampling percentage: groupSum reduces
 * the id to a number and percentDecision tests it.
 */
#include "statistic/StatisticSampling.h"

#include <QRandomGenerator>

#include <cstdio>
#include <cstring>

quint64 StatisticSampling::groupSum(const QString& id)
{
    quint64 sum = 0;
    unsigned int value = 0;
    for (int start = 0; start < 32; start += 8) {
        char buffer[32] = {};
        const QByteArray group = id.mid(start, 8).toUtf8();
        // Copies at most 31 bytes, so the zeroed buffer keeps a terminator for sscanf.
        std::memcpy(buffer, group.constData(), size_t(qMin<qsizetype>(group.size(), sizeof(buffer) - 1)));
        std::sscanf(buffer, "%x", &value);
        sum += value;
    }
    return sum;
}

QString StatisticSampling::rotateLeft(const QString& id, quint32 k)
{
    if (id.isEmpty())
        return id;
    const qsizetype shift = qsizetype(k) % id.size();
    return id.mid(shift) + id.left(shift);
}

QString StatisticSampling::randomRotation(const QString& id)
{
    if (id.isEmpty())
        return id;
    const quint32 k = QRandomGenerator::global()->generate() % quint32(id.size()) + 1;
    return rotateLeft(id, k);
}

bool StatisticSampling::percentDecision(quint64 sum, int percent)
{
    if (percent >= 100)
        return true;
    if (percent <= 0)
        return false;
    const quint64 step = quint64(100 / percent);
    // With percent 10 the step is 10: a sum of 4321 leaves 321, then 1, and is picked.
    return (sum % 1000) % step == 1;
}
