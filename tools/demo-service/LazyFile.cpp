#include "LazyFile.h"

LazyFile::LazyFile(Load load)
    : m_load(std::move(load))
{
}

std::shared_ptr<const LazyFile> LazyFile::held(std::string bytes)
{
    auto file = std::make_shared<LazyFile>(nullptr);
    file->m_bytes = std::make_shared<const std::string>(std::move(bytes));
    return file;
}

std::shared_ptr<const std::string> LazyFile::bytes() const
{
    // Held while loading: two first asks at once read (or make) the file once.
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_bytes && m_load) {
        std::string loaded = m_load();
        if (!loaded.empty())
            m_bytes = std::make_shared<const std::string>(std::move(loaded));
    }
    return m_bytes;
}
