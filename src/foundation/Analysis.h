#pragma once

#include <QVariantList>

#include <memory>

// Points at a list that someone else owns, without keeping it alive: once its owner lets go
// of the list, muArray() answers nullptr.
class Analysis {
public:
    std::shared_ptr<QVariantList> muArray() const { return m_muArray.lock(); }
    void setMuArray(const std::shared_ptr<QVariantList>& list) { m_muArray = list; }

private:
    std::weak_ptr<QVariantList> m_muArray;
};
