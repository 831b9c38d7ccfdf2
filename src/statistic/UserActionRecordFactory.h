#pragma once

#include <memory>

class UserActionRecord;

// Makes a new action record by kind: 0 the application start, 2 a page switch; no record for any
// other kind. Nothing in the application asks it yet.
class UserActionRecordFactory {
public:
    static std::shared_ptr<UserActionRecordFactory> shareInstance();

    std::unique_ptr<UserActionRecord> createUerActionRecord(int kind) const;
};
