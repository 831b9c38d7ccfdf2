#pragma once

#include <QString>

// What the upload routes ask of the owner of the uploaded files. Every operation is optional:
// the defaults stand for "not implemented".
class WebFileResourceDelegate {
public:
    virtual ~WebFileResourceDelegate() = default;

    virtual bool implementsListing() const { return false; }
    virtual int numberOfFiles() { return 0; }
    virtual QString fileNameAtIndex(int) { return QString(); }
    virtual QString filePathForFileName(const QString&) { return QString(); }
    virtual bool implementsUpload() const { return false; }
    // An upload of the named file finished into tempPath; the delegate takes the file over.
    virtual void newFileDidUpload(const QString&, const QString&) {}
    virtual bool implementsDelete() const { return false; }
    virtual void fileShouldDelete(const QString&) {}
};
