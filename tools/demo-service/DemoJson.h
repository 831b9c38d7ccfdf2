/*
 * Builds JSON text by appending: object() or array() sets the brackets, add() and push() extend
 * the body and return the same object for chaining, and str() puts the brackets around it.
 */
#pragma once

#include <string>

// One JSON object or array written by hand, members in the order they are added.
class DemoJson {
public:
    static DemoJson object() { return DemoJson('{', '}'); }
    static DemoJson array() { return DemoJson('[', ']'); }

    DemoJson& add(const std::string& key, const std::string& text);
    DemoJson& add(const std::string& key, const char* text) { return add(key, std::string(text)); }
    DemoJson& add(const std::string& key, long long number);
    // Without this overload a literal 0 would be ambiguous between long long and const char*.
    DemoJson& add(const std::string& key, int number) { return add(key, static_cast<long long>(number)); }
    DemoJson& add(const std::string& key, const DemoJson& value);
    DemoJson& push(const DemoJson& value);
    bool empty() const { return m_count == 0; }

    // Changes nothing, so members can still be added afterwards.
    std::string str() const { return m_open + m_body + m_close; }

private:
    DemoJson(char open, char close)
        : m_open(1, open)
        , m_close(1, close)
    {
    }
    DemoJson& member(const std::string& key, const std::string& raw);

    std::string m_open, m_close, m_body;
    int m_count = 0;
};
