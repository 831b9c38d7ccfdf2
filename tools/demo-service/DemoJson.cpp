/*
 * Appends members to the body text as they come; the add() overloads turn their value into JSON
 * text and leave comma and key to member().
 */
#include "DemoJson.h"

#include "DemoText.h"

DemoJson& DemoJson::member(const std::string& key, const std::string& raw)
{
    if (m_count++ > 0)
        m_body += ',';
    // An empty key is left out in an array, giving a bare element, but written as "" in an object.
    if (!key.empty() || m_open == "{")
        m_body += DemoText::json(key) + ':';
    m_body += raw;
    return *this;
}

DemoJson& DemoJson::add(const std::string& key, const std::string& text) { return member(key, DemoText::json(text)); }

DemoJson& DemoJson::add(const std::string& key, long long number) { return member(key, std::to_string(number)); }

DemoJson& DemoJson::add(const std::string& key, const DemoJson& value) { return member(key, value.str()); }

DemoJson& DemoJson::push(const DemoJson& value)
{
    if (m_count++ > 0)
        m_body += ',';
    m_body += value.str();
    return *this;
}
