#pragma once

class QQShareBLL;

// The process's one QQ share service, made on first use. Main thread.
class QQShareBLLInstance {
public:
    static QQShareBLL* instance();
    // Forgets the service (tests); the next use makes one from the saved login.
    static void reset();
};
