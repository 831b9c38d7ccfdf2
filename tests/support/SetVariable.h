#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable for the life of the object, then puts back what was there (or
// unsets it), so that no test leaves it to the next.
class SetVariable {
public:
    SetVariable(const char* name, const QByteArray& value)
        : m_name(name)
        , m_was(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~SetVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_was);
        else
            qunsetenv(m_name);
    }
    SetVariable(const SetVariable&) = delete;
    SetVariable& operator=(const SetVariable&) = delete;

private:
    const char* m_name;
    QByteArray m_was;
    bool m_wasSet;
};
