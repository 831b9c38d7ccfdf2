#pragma once

#include <QString>

namespace platform {

// The files the web engine ends the whole process without, looked for where the engine looks:
// its helper process (QtWebEngineProcess) and its resources (qtwebengine_resources.pak), each in
// the folder its variable names (QTWEBENGINEPROCESS_PATH, QTWEBENGINE_RESOURCES_PATH) or else in
// Qt's folders, beside the executable or, for the resources, in the home's ".<application>".
class WebEngineFiles {
public:
    // The first file missing, with the places looked in said in the log; empty when both are there.
    static QString missing();
};

} // namespace platform
