#pragma once

#include <QString>
#include <QtGlobal>

// The sampling rules that pick a share of clients by their device id: the four leading
// 8-character groups read as hexadecimal and summed, the remainder of 1000 deciding.
class StatisticSampling {
public:
    StatisticSampling() = delete;

    // The sum of the groups at 0, 8, 16 and 24, each read with "%x" into one value that is kept
    // from group to group (a group without leading hexadecimal digits adds the previous value
    // again). Only meaningful for ids of at least 32 characters.
    static quint64 groupSum(const QString& id);
    // The id rotated left by k characters (k from 1 to its length).
    static QString rotateLeft(const QString& id, quint32 k);
    // The id rotated left by a random amount from 1 to its length; an empty id stays empty.
    static QString randomRotation(const QString& id);
    // A client of percentage p: (sum mod 1000) mod (100 / p) is 1; p of 100 always, p of 0 or
    // less never.
    static bool percentDecision(quint64 sum, int percent);
};
